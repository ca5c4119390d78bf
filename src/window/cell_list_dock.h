// SPDX-License-Identifier: GPL-3.0-or-later
// A dock that lists cells of one table page (the find bar's matches, a compare's
// differences), one row each; a click or Enter on a row asks for its cell to be shown.
#pragma once

#include <QDockWidget>
#include <QStringList>
#include <vector>

#include "frame/grid_search.h"

class QTableWidget;

// One listed cell: its core position and the texts of the list's columns.
struct ListedCell {
  ot::CellPos at;
  QStringList texts;
  int page = -1;  // the cell's page when the list spans pages; -1: the list's page
};

class CellListDock : public QDockWidget {
  Q_OBJECT

 public:
  // NAME and LIST_NAME name the dock and its list; HEADERS title the list's columns. TOP, when
  // given, stands above the list (the dock takes it).
  CellListDock(const char* name, const char* listName, const QStringList& headers, QWidget* parent,
               QWidget* top = nullptr);
  // Lists CELLS of page PAGE (or each of its own page), and titles the dock.
  void setCells(int page, const std::vector<ListedCell>& cells, const QString& title);
  int page() const { return page_; }

 signals:
  void cellChosen(int page, int col, int row);

 private:
  QTableWidget* list_ = nullptr;
  std::vector<ListedCell> cells_;  // their positions and pages (texts dropped)
  int page_ = -1;
};
