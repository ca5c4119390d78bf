// SPDX-License-Identifier: GPL-3.0-or-later
// The record inspector (Ctrl+R): the fields of the current row's record beside its bytes.
// One line per field: title, offset, width, the bytes stored (as last opened or saved) and
// the value the cell would store now, marked when it differs from them; then the bytes no
// field covers. Below, the record's hex dump with the current cell's field highlighted, and
// the bytes of the file outside every record (the check value, count words).
#pragma once

#include <QWidget>

#include "frame/grid_search.h"

namespace ot {
class StringGrid;
class TEditorState;
}
class QLabel;
class QPlainTextEdit;
class QTableWidget;

// The record the inspector shows: a page of the state, its current cell (core numbers; the
// row is a data row, the column -1 when no cell is current) and the record of the file last
// opened or saved that the row shows (0: an entry added since).
struct InspectedRecord {
  const ot::TEditorState& state;
  int page;
  ot::CellPos cell;
  int record;
};

// The grid of the file a page is compared with, and its row paired with the current one
// (below 1: none).
struct ComparedRecord {
  const ot::StringGrid* grid = nullptr;
  int row = 0;
};

class RecordPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RecordPanel(QWidget* parent = nullptr);

  using Compared = ComparedRecord;
  // Shows the record; the appendix follows the dump (the compared file's record). With a
  // compared grid, each field's line shows the other file's value beside this one's.
  void showRecord(const InspectedRecord& shown, const QString& appendix = {}, Compared compared = {});
  // Shows only why there is no record to show.
  void showNothing(const QString& why);
  // The hex dump and the bytes outside the records, as shown.
  QString hexText() const;
  QTableWidget* fieldTable() const { return fields_; }

  // The columns of the field table: the values first, the stored bytes (the widest) last.
  enum Column { kTitle, kValue, kOther, kState, kOffset, kWidth, kBytes, kColumns };

 private:
  QLabel* caption_;
  QTableWidget* fields_;
  QPlainTextEdit* hex_;
};
