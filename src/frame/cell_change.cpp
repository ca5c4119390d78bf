// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/cell_change.h"

#include <algorithm>
#include <string>

namespace ot {

void ApplyCellChanges(StringGrid& grid, const std::vector<CellChange>& changes, bool undo) {
  if (undo) {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
      if (grid.Contains(it->Col, it->Row)) grid.Cells(it->Col, it->Row) = it->Before;
    return;
  }
  for (const CellChange& c : changes)
    if (grid.Contains(c.Col, c.Row)) grid.Cells(c.Col, c.Row) = c.After;
}

void ApplyRowsChange(StringGrid& grid, const RowsChange& change, bool undo) {
  // Undo flips the kind of change: undoing a removal inserts its rows back and undoing an insert
  // removes them, so insert is Insert XOR undo.
  const bool insert = change.Insert != undo;
  if (insert) {
    // Rows ascend, so inserting them in order puts each at its recorded index, because every
    // earlier insert has already shifted the rows below it.
    for (size_t i = 0; i < change.Rows.size(); ++i) {
      const int row = change.Rows[i];
      grid.InsertRows(row, 1);
      const auto& cells = change.Cells[i];
      for (int c = 0; c < grid.ColCount() && static_cast<size_t>(c) < cells.size(); ++c)
        grid.Cells(c, row) = cells[static_cast<size_t>(c)];
    }
  } else {
    // Removal runs from the highest row down, so that each lower index still names the same row:
    // for rows {2, 5}, removing 2 first would move row 5 up to 4.
    for (size_t i = change.Rows.size(); i-- > 0;) grid.RemoveRows(change.Rows[i], 1);
  }
  if (grid.ColCount() > 0)
    for (int r = 1; r < grid.RowCount(); ++r) grid.Cells(0, r) = std::to_string(r);
}

RowsChange RemovalOf(const StringGrid& grid, std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  RowsChange change;
  change.Insert = false;
  for (int r : rows) {
    // The title row and rows past the end are dropped.
    if (r < 1 || r >= grid.RowCount()) continue;
    change.Rows.push_back(r);
    std::vector<std::string> cells;
    for (int c = 0; c < grid.ColCount(); ++c) cells.emplace_back(grid.Cells(c, r));
    change.Cells.push_back(std::move(cells));
  }
  return change;
}

}  // namespace ot
