// SPDX-License-Identifier: GPL-3.0-or-later
// The record inspector (Ctrl+R): the fields of the current row's record beside its bytes.
// One line per field: title, offset, width, the bytes stored (as last opened or saved) and
// the value the cell would store now, marked when it differs from them; then the bytes no
// field covers. Below, the record's hex dump with the current cell's field highlighted, and
// the bytes of the file outside every record (the check value, count words).
#pragma once

#include <QWidget>

namespace ot {
class TEditorState;
}
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class TablePage;

class RecordPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RecordPanel(QWidget* parent = nullptr);

  // Shows the record of the page's current row; a page of nullptr: no table page in front.
  // The appendix follows the dump (the compared file's record).
  void showRecord(const ot::TEditorState& state, const TablePage* page,
                  const QString& appendix = {});
  // The hex dump and the bytes outside the records, as shown.
  QString hexText() const;
  QTableWidget* fieldTable() const { return fields_; }

  // The columns of the field table.
  enum Column { kTitle, kOffset, kWidth, kBytes, kValue, kState, kColumns };

 private:
  void showNothing(const QString& why);

  QLabel* caption_;
  QTableWidget* fields_;
  QPlainTextEdit* hex_;
};
