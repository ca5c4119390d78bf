// SPDX-License-Identifier: GPL-3.0-or-later
// The table model of one page's grid: reads the core's string grid directly, decodes code
// page 936 only for the cells a view asks for, and encodes what the user types. Row 0 of the
// core grid is the title row (the horizontal header). The model shows the data rows the
// user's sort and column filters leave, in the sort's order: model row r is core row
// gridRow(r); the core grid itself keeps the file's order. Model column c is core column c:
// column 0 is the number column (each record's own number), shown frozen by GridView.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/cell_change.h"
#include "frame/grid.h"
#include "frame/grid_search.h"
#include "frame/row_alignment.h"
#include "frame/row_view.h"
#include "frame/stored_values.h"

class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  GridModel(ot::StringGrid* grid, bool editable, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Encodes the text in code page 936; text that cannot be encoded is refused (refused() is
  // emitted) and the cell keeps its bytes. Setting the text the cell already shows changes
  // nothing, so an unedited cell keeps bytes that do not decode. The change goes to the edit
  // sink (the page's undo history), whose command writes it: the model never writes a cell
  // itself, and refuses every edit until it has a sink.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  using EditSink = std::function<void(std::vector<ot::CellChange>)>;
  void setEditSink(EditSink sink) { sink_ = std::move(sink); }
  // Repaints the cells the changes touched (after they were written to the grid).
  void cellsChanged(const std::vector<ot::CellChange>& changes);

  // The fields behind columns 1 and up, for the layout the page shows (none: nothing is
  // marked). A cell Save would refuse (a number the integer conversion rejects) is drawn red
  // with the reason as tooltip; a cell Save would store other than typed (a number outside
  // its field's range, a text longer than its field) is drawn amber with what it will be.
  // A column title's tooltip tells its field: offset, width, kind and the values stored as
  // they are. cutsLongTexts: whether Save cuts a long text (else it refuses it).
  void setFields(std::vector<ot::Field> fields, bool cutsLongTexts);
  // The field behind a column, or nullptr.
  const ot::Field* fieldOf(int col) const;
  // The column that shows the length of another column's text (the message length, which
  // Save computes), and that text's column; -1 when the fields have none.
  int lengthColumn() const { return lengthColumn_; }
  int lengthSource() const { return lengthSource_; }
  // Whether column COL is one the layout shown does not have.
  bool isAbsentColumn(int col) const;
  // Whether nothing may be typed into column COL (it follows another, or the layout lacks it),
  // and why, for the status bar.
  bool isFixedColumn(int col) const { return col == lengthColumn_ || isAbsentColumn(col); }
  QString fixedReason(int col) const;
  // How Save stores core cell (col, row); AsTyped outside the fields' cells.
  ot::CellStore storeOf(int col, int row) const;
  // Whether core cell (col, row) is drawn marked (refused, stored differently, or naming a
  // record the open table it names does not hold).
  bool isMarked(int col, int row) const {
    return storeOf(col, row).Kind != ot::StoreKind::AsTyped || referenceOf(col, row).dangling;
  }

  // What a cell whose field names a record of another table says: the record named, or that
  // there is none (dangling: it is marked); an empty tip for other cells.
  struct ReferenceNote {
    QString tip;
    bool dangling = false;
  };
  using ReferenceSource = std::function<ReferenceNote(int col, int row)>;
  void setReferenceSource(ReferenceSource source) { references_ = std::move(source); }
  ReferenceNote referenceOf(int col, int row) const;

  // Shows the core grid as it stands after a command: resets the model when the grid's size
  // changed (reshaped() follows), else repaints every cell, and the titles if they changed.
  void refresh();

  // The sort and the column filters of the view; the rows shown are chosen anew (the views
  // are reset). Number columns compare and filter by value.
  void setSort(ot::SortKey sort);
  ot::SortKey sort() const { return sort_; }
  void setFilters(std::vector<ot::ColumnFilter> filters);
  const std::vector<ot::ColumnFilter>& filters() const { return filters_; }
  void setNumberColumns(std::vector<int> cols) { numberColumns_ = std::move(cols); }
  bool isNumberColumn(int col) const;
  // The core row shown in model row `row`, or -1; the model row that shows core row `row`,
  // or -1 when the filter hides it; the index of core cell (col, row), invalid when hidden.
  int gridRow(int row) const;
  int modelRow(int row) const;
  QModelIndex cellIndex(int col, int row) const;
  // The first cell `next` finds from FROM on (next: CellPos -> optional<CellPos>, a search of
  // the core grid) in a row the filters leave: found cells in hidden rows are passed over, and
  // the search ends where it began.
  template <class Next>
  std::optional<ot::CellPos> nextShown(ot::CellPos from, Next next) const {
    std::optional<ot::CellPos> found = next(from);
    const std::optional<ot::CellPos> first = found;
    while (found && modelRow(found->Row) < 0) {
      found = next(*found);
      if (found && *found == *first) found.reset();
    }
    return found;
  }
  // Where core cell AT stands among the data cells MARKED picks (col, row) in the rows shown:
  // {k, n}, the k-th (from 1) of n, counted row by row in the view's order (viewOrder) or in
  // the file's. k counts AT itself when it is one of them.
  std::pair<int, int> placeAmongShown(ot::CellPos at, bool viewOrder,
                                      const std::function<bool(int, int)>& marked) const;
  // Number column COL shown in hexadecimal (0x1F): the user may type either form; the grid
  // keeps the decimal text, so Save stores what the value says.
  void setHexColumn(int col, bool hex);
  bool isHexColumn(int col) const;
  // The number of data rows of the core grid, shown or not.
  int recordCount() const { return std::max(0, grid_->RowCount() - 1); }

  ot::StringGrid& grid() const { return *grid_; }
  bool editable() const { return editable_; }
  // A tooltip shown over every cell (the item grid's "About").
  void setCellToolTip(const QString& tip) { toolTip_ = tip; }
  // The grid of another file the page is compared with (not owned), or nullptr: a cell that
  // differs from it is drawn marked, with the other file's text as its tooltip. Rows are
  // paired by position, or, with align (the message file, whose entries may be added and
  // removed), aligned as diff(1) aligns lines; the alignment is made anew whenever the
  // number of rows changes.
  void setCompareGrid(const ot::StringGrid* other, bool align = false);
  // The compared grid, or nullptr.
  const ot::StringGrid* compareGrid() const { return compare_; }
  // The rows of the compared grid paired with this grid's rows.
  const ot::RowAlignment& compareRows() const { return compareRows_; }
  // Whether core data cell (col, row) differs from the compared file's (false without one).
  bool differsFromCompared(int col, int row) const;
  // The text core cell (col, row) shows (decoded; in hexadecimal in a hexadecimal column).
  QString displayText(int col, int row) const;
  // A decimal number as a hexadecimal column shows it ("0x1F", "-0x1F"); other texts as they are.
  static QString hexText(const QString& decimal);

 signals:
  void refused(const QString& text);
  void reshaped();
  // Cells were written by a step of the history (done or undone): they hold their new texts.
  void cellsWritten(const std::vector<ot::CellChange>& changes);

 private:
  ot::StringGrid* grid_;
  bool editable_;
  QString toolTip_;
  const ot::StringGrid* compare_ = nullptr;
  bool alignCompare_ = false;
  ot::RowAlignment compareRows_;
  void alignCompare();
  EditSink sink_;
  std::vector<ot::Field> fields_;
  bool cutsLongTexts_ = true;
  int lengthColumn_ = -1;
  int lengthSource_ = -1;
  // Chooses the rows shown from the core grid as it stands; resetRows does so as a reset of
  // the views (after a new sort or new filters).
  void chooseRows();
  void resetRows();

  ot::SortKey sort_;
  std::vector<ot::ColumnFilter> filters_;
  std::vector<int> numberColumns_;
  std::vector<int> hexColumns_;
  // The shape the views know; the core grid may change behind them until refresh().
  std::vector<int> shown_;    // model row -> core row
  std::vector<int> modelOf_;  // core row -> model row, -1 when hidden (index 0 unused)
  int rows_ = 0;
  int cols_;
  // The title row the views were last told of: a refresh that leaves it as it was does not
  // make the headers measure their titles again. Each is decoded once for the headers, which
  // ask for every shown title whenever they paint.
  struct Title {
    std::string bytes;
    QString text;
  };
  std::vector<Title> titles_;
  bool titlesChanged();
  ReferenceSource references_;
};
