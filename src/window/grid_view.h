// SPDX-License-Identifier: GPL-3.0-or-later
// The view of a page's grid: a table view whose number column (column 0) stays in place
// while the other columns scroll, like the fixed column of the original grids. The title row
// is the horizontal header; the number column's title shows in the frozen column's header.
// Mouse presses are reported as core grid cells (column, row), (-1, -1) for no cell. Columns
// are resized by dragging in the title row, rows by dragging in the number column.
// Both views draw their grid lines themselves, one line per row and per column of the area
// painted, rather than two short lines per cell; a cell is drawn one pixel short of its
// right and bottom edges, as with the table view's own grid.
#pragma once

#include <QTableView>
#include <vector>

class GridModel;

// Column widths of a grid in pixels: the listed ones first, then `rest` for every other.
struct ColumnWidths {
  std::vector<int> first;
  int rest;
  int operator()(int col) const {
    return col >= 0 && col < static_cast<int>(first.size()) ? first[static_cast<size_t>(col)]
                                                             : rest;
  }
};

class GridView : public QTableView {
  Q_OBJECT

 public:
  GridView(GridModel* model, ColumnWidths widths, QWidget* parent = nullptr);

  GridModel* gridModel() const { return model_; }
  QTableView* frozenView() const { return frozen_; }
  // The grid line's width that each cell leaves free at its right and bottom edges.
  static constexpr int kGridLine = 1;
  const ColumnWidths& columnWidths() const { return widths_; }
  // The rectangle of core cell (col, row) in the coordinates of the view that shows it
  // (the frozen view for column 0), and that view's viewport.
  QRect cellRect(int col, int row) const;
  QWidget* viewportOf(int col) const;
  // Ends an edit in place, keeping what was typed, so that a command sees it.
  void commitEdit();
  // Makes core cell (col, row) current and scrolls it into view.
  void showCell(int col, int row);
  // The columns that stay in place while the others scroll: 0 through LAST (0: the number
  // column alone). The frozen view shows them, edits them and follows their widths and
  // hidden state.
  void setFrozenColumns(int last);
  int frozenColumns() const { return frozenLast_; }
  // Whether column COL is shown by the frozen view.
  bool isFrozen(int col) const { return col >= 0 && col <= frozenLast_; }
  // The width the frozen view covers at the grid's left.
  int frozenWidth() const;
  using QTableView::edit;

 signals:
  void cellPressed(int col, int row);
  // A left press with Ctrl held on a data cell (a reference followed, as in a browser).
  void cellCtrlClicked(int col, int row);
  // The user tried to type into a cell of column COL that takes no typing.
  void editRefused(int col);
  // A left press on a column's title (not on the grip between two titles).
  void titlePressed(int col);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QRect visualRect(const QModelIndex& index) const override;
  void resizeEvent(QResizeEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  void applyShape();
  void updateFrozenGeometry();
  // The frozen view's columns: widths and hidden state as the grid's, the rest hidden.
  void syncFrozenColumns();
  // The row whose lower border lies at y in the frozen column (within a few pixels), or -1.
  int rowBorderAt(int y) const;
  bool resizeRows(QEvent* event);

  GridModel* model_;
  ColumnWidths widths_;
  QTableView* frozen_;
  bool following_ = false;  // the number column is being moved to the grid's rows
  int frozenLast_ = 0;
  int resizingRow_ = -1;
  int resizeStartY_ = 0;
  int resizeStartHeight_ = 0;
};
