// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of the grids: each page has its own QUndoStack, and every change of a
// grid's cells by the user is one of these commands. Pushing a command applies it.
#pragma once

#include <QUndoCommand>
#include <vector>

#include "frame/cell_change.h"
#include "frame/grid.h"

class GridModel;

// Which record of the file last opened or saved each data row of a table with entries shows,
// while entries are inserted and deleted: an inserted row shows none. Each Open and Save starts
// a new generation, in which row r shows record r; a row carried from an older generation (a
// deleted entry brought back by an undo after a save) shows none.
class RowRecords {
 public:
  // Where a row's record comes from.
  struct Origin {
    int generation = -1;
    int record = 0;  // from 1; 0: none
  };
  // A new file opened or saved: row r shows its record r.
  void reset(int rows);
  // The rows replaced whole (an import): row r is taken for record r of the same file.
  void takeByPosition(int rows);
  // The record data row ROW shows, from 1; 0 when it shows none (an entry added since).
  int recordOf(int row) const;
  Origin originOf(int row) const;
  // Rows inserted before the rows given (ascending, where they stand once inserted), and
  // removed (ascending), with their origins.
  void insert(const std::vector<int>& rows, const std::vector<Origin>& origins);
  void remove(const std::vector<int>& rows);

 private:
  // Row r showing record r of the file, as after a reset, is said by the count alone, so that
  // a file opened holds no list of its rows (two million entries of the largest message file)
  // until rows are inserted or removed.
  void spell();
  int generation_ = 0;
  bool plain_ = true;  // rows_ is unused: row r (1..plainRows_) shows {generation_, r}
  int plainRows_ = 0;
  std::vector<Origin> rows_;
};

// Cells set to new texts: an edit in place, "修正", a paste, a replace, clearing cells.
class CellChangeCommand : public QUndoCommand {
 public:
  CellChangeCommand(GridModel* model, std::vector<ot::CellChange> changes, const QString& text);
  void redo() override;
  void undo() override;
  const std::vector<ot::CellChange>& changes() const { return changes_; }

 private:
  GridModel* model_;
  std::vector<ot::CellChange> changes_;
};

// Whole entries inserted or removed (the message file); column 0 numbers them anew. The rows'
// records follow them.
class RowsChangeCommand : public QUndoCommand {
 public:
  RowsChangeCommand(GridModel* model, ot::RowsChange change, const QString& text,
                    RowRecords* records);
  void redo() override;
  void undo() override;

 private:
  void apply(bool insert);

  GridModel* model_;
  ot::RowsChange change_;
  RowRecords* records_;
  std::vector<RowRecords::Origin> origins_;  // of the rows inserted or removed
};

// The whole grid replaced, its shape included: importing a CSV file. Row r of the new grid
// is taken for record r.
class GridReplaceCommand : public QUndoCommand {
 public:
  GridReplaceCommand(GridModel* model, ot::StringGrid before, ot::StringGrid after,
                     const QString& text, RowRecords* records);
  void redo() override;
  void undo() override;

 private:
  GridModel* model_;
  ot::StringGrid before_;
  ot::StringGrid after_;
  RowRecords* records_;
  RowRecords recordsBefore_;
};
