// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cell_list_dock.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "window/named.h"

// The list is read-only and selects one whole row at a time. When TOP is given, a panel stacks it
// above the list, and the list's stretch of 1 gives it all the spare height.
CellListDock::CellListDock(const char* name, const char* listName, const QStringList& headers,
                           QWidget* parent, QWidget* top)
    : QDockWidget(parent) {
  Named(this, name);
  setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
  list_ = Named(new QTableWidget, listName);
  list_->setColumnCount(static_cast<int>(headers.size()));
  list_->setHorizontalHeaderLabels(headers);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->horizontalHeader()->setStretchLastSection(true);
  if (top) {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(top);
    column->addWidget(list_, 1);
    setWidget(panel);
  } else {
    setWidget(list_);
  }
  // Rows outside cells_ are ignored. A cell's own page is used when it has one (0 or more);
  // otherwise the page given to the last setCells is used.
  auto go = [this](int row) {
    if (row < 0 || row >= static_cast<int>(cells_.size())) return;
    const ListedCell& cell = cells_[static_cast<size_t>(row)];
    emit cellChosen(cell.page >= 0 ? cell.page : page_, cell.at.Col, cell.at.Row);
  };
  connect(list_, &QTableWidget::cellClicked, this, [go](int row, int) { go(row); });
  connect(list_, &QTableWidget::cellActivated, this, [go](int row, int) { go(row); });
}

// Updates stay off while the table is refilled and are turned back on at the end, so the list is
// redrawn once rather than for each item.
void CellListDock::setCells(int page, const std::vector<ListedCell>& cells, const QString& title) {
  page_ = page;
  cells_.clear();
  cells_.reserve(cells.size());
  list_->setUpdatesEnabled(false);
  list_->clearContents();
  list_->setRowCount(static_cast<int>(cells.size()));
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    const ListedCell& cell = cells[static_cast<size_t>(i)];
    // Only the position and page are kept; the texts go into the table's items.
    cells_.push_back({cell.at, {}, cell.page});
    // Texts beyond the list's column count are dropped, and columns a cell has no text for stay
    // empty.
    for (int c = 0; c < cell.texts.size() && c < list_->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(cell.texts[c]);
      // The record's row of the grid, wherever the sort shows it.
      if (c == 0 && cell.page < 0) item->setToolTip(QStringLiteral("表格第 %1 行").arg(cell.at.Row));
      list_->setItem(i, c, item);
    }
  }
  // Columns are sized after all rows are filled; the last column still stretches to the dock's
  // width.
  list_->resizeColumnsToContents();
  list_->setUpdatesEnabled(true);
  setWindowTitle(title);
}
