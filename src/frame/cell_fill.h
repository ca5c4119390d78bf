// SPDX-License-Identifier: GPL-3.0-or-later
// Filling many cells at once, as a spreadsheet fills: the first cell of a block copied down
// or to the right, a number column filled with a series, or another file's values taken
// for the cells of a compare. A block is given as the view
// shows it, so that a fill over a sorted or filtered view reaches the records under the
// cells the user selected; the result is a list of changes for one step of the history.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "frame/cell_change.h"
#include "frame/grid.h"
#include "frame/grid_search.h"
#include "frame/row_alignment.h"

namespace ot {

// Cells selected in a view: grid rows in the order the view shows them, grid columns in
// the order shown. Every cell of rows x columns belongs to the block.
struct CellBlock {
  std::vector<int> Rows;
  std::vector<int> Cols;
};

// Each column's cell in the block's first row copied into the column's other rows.
std::vector<CellChange> FillDown(const StringGrid& grid, const CellBlock& block);
// Each row's cell in the block's first column copied into the row's other columns.
std::vector<CellChange> FillRight(const StringGrid& grid, const CellBlock& block);

// A start or step of a series as the user types it: decimal, or hexadecimal after "0x" or
// "$", with an optional minus sign and blanks around; nullopt for anything else or a value
// beyond 32 bits.
std::optional<int64_t> ParseSeriesNumber(std::string_view text);

// Every column of the block filled down its rows with start, start + step, ... in decimal,
// the form the grid keeps numbers in. Throws DataError (before any change) when a value
// would leave the signed 32-bit range that a number cell holds.
std::vector<CellChange> FillSeries(const StringGrid& grid, const CellBlock& block, int64_t start,
                                   int64_t step);

// The other file's values taken for cells of a compare (a merge by hand): each cell given
// that differs from the cell of the row the alignment pairs its row with gets that cell's
// text. Cells of rows paired with none, and columns the other grid lacks, are left alone.
std::vector<CellChange> TakeOtherCells(const StringGrid& grid, const StringGrid& other,
                                       const RowAlignment& rows, std::span<const CellPos> cells);

}  // namespace ot
