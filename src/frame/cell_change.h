// SPDX-License-Identifier: GPL-3.0-or-later
// A change of one cell's text, kept so that a step of the window's undo stack can be done
// and undone.
#pragma once

#include <string>
#include <vector>

#include "frame/grid.h"

namespace ot {

// The cell at (Col, Row) holding Before and to hold After (both code page 936 bytes).
struct CellChange {
  int Col;
  int Row;
  std::string Before;
  std::string After;
  bool operator==(const CellChange&) const = default;
};

// Writes every change's After in order, or with undo every change's Before in reverse order,
// so that undoing a list that touches one cell twice restores its first text. Changes of
// cells outside the grid are skipped.
void ApplyCellChanges(StringGrid& grid, const std::vector<CellChange>& changes, bool undo);

// Whole data rows of a table whose rows may be added and removed (the message file), kept for
// undo. Rows are grid rows in ascending order: where the rows stand when they are in the grid
// (after an insert, before a removal). Cells holds each row's cells, column 0 included.
struct RowsChange {
  bool Insert = true;
  std::vector<int> Rows;
  std::vector<std::vector<std::string>> Cells;
};

// Inserts or removes the rows (with undo the reverse), then numbers column 0 of every data
// row from 1, as Open numbers the entries.
void ApplyRowsChange(StringGrid& grid, const RowsChange& change, bool undo);

// The change that removes the given data rows (any order, duplicates ignored), with their cells.
RowsChange RemovalOf(const StringGrid& grid, std::vector<int> rows);

}  // namespace ot
