// SPDX-License-Identifier: GPL-3.0-or-later
// The row of filter boxes above a grid: one box per column, each where its page places it
// (under the column's title). The row draws the boxes itself, and one line edit opens over
// the box pressed, or over the first (last) box when Tab (Shift+Tab) reaches the row, and
// closes when the focus leaves it; Tab and Shift+Tab take it to the next and previous box.
// A grid of 46 columns costs one widget to show and paint instead of 46.
#pragma once

#include <QRect>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <vector>

class QLineEdit;

class FilterRow : public QWidget {
  Q_OBJECT

 public:
  explicit FilterRow(QWidget* parent = nullptr);

  // One box per column; a new column's box is empty and not placed.
  void setColumnCount(int count);
  int columnCount() const { return static_cast<int>(boxes_.size()); }
  // Where the box of column COL lies in the row; a null rectangle hides it (an open editor on
  // it closes).
  void setPlace(int col, const QRect& place);
  QRect place(int col) const;
  void setBoxToolTip(int col, const QString& tip);
  QString boxToolTip(int col) const;

  // The filter text of column COL; setting it emits textChanged when it changes.
  QString text(int col) const;
  void setText(int col, const QString& text);
  // Empties every box and closes the editor, without textChanged.
  void clearTexts();

  // Opens the editor over the box of column COL, its text selected; false when the box is
  // not shown. The editor is the row's one line edit; editedColumn() is -1 while it is closed.
  bool edit(int col);
  QLineEdit* editor() const { return editor_; }
  int editedColumn() const { return edited_; }

 signals:
  void textChanged(int col);
  // The button at the right end of column COL's box was pressed: its list of values is asked.
  void valuesRequested(int col);
  // Return, Escape, or Tab past the last box (Shift+Tab before the first): the editor is done
  // and the focus may go back to the grid.
  void done();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Box {
    QRect place;
    QString text;
    QString tip;
  };

  int boxAt(const QPoint& at) const;
  // The values button of a box (the right end of a box wide enough), or a null rectangle.
  static QRect buttonOf(const QRect& box);
  // The next shown box after (step 1) or before (step -1) column FROM; -1 when none.
  int nextShown(int from, int step) const;
  void closeEditor();

  std::vector<Box> boxes_;
  QLineEdit* editor_;
  int edited_ = -1;
  QStaticText placeholder_;  // laid out again when drawn in another font
};
