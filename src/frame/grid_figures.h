// SPDX-License-Identifier: GPL-3.0-or-later
// What a spreadsheet tells about cells beside editing them: every cell that matches a
// search, the distinct values of a column with how often each occurs, and the count, sum,
// smallest and largest of the numbers selected.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/grid.h"
#include "frame/grid_search.h"

namespace ot {

// Whether a cell's text (code page 936) matches; the window supplies its own for regular
// expressions, which it matches on decoded text as the user's other searches are.
using CellPredicate = std::function<bool(std::string_view cellCp936)>;

// Every cell of rows x cols that matches, row by row in the order of `rows` (the view's),
// each row's cells in the order of `cols`. Cells outside the grid are skipped.
std::vector<CellPos> FindAllCells(const StringGrid& grid, std::span<const int> rows,
                                  std::span<const int> cols, const CellPredicate& matches);
// The same with find's own matching (grid_search.h): the needle in UTF-8.
std::vector<CellPos> FindAllCells(const StringGrid& grid, std::span<const int> rows,
                                  std::span<const int> cols, std::string_view needleUtf8,
                                  SearchOptions options);

struct DistinctValue {
  std::string Value;  // code page 936, as the cells hold it
  size_t Count = 0;
};

// The distinct texts of column `col` over the data rows given, each with the number of rows
// that hold it. numeric: numbers by value, cells that hold no number after them by bytes;
// otherwise by bytes (which orders code page 936 texts by their codes).
std::vector<DistinctValue> DistinctValues(const StringGrid& grid, int col,
                                          std::span<const int> rows, bool numeric);

// The figures of a selection: how many cells, and over the cells of number columns that hold
// a number (as Save would convert it), how many, their sum, the smallest and the largest.
struct SelectionFigures {
  size_t Cells = 0;
  size_t Numbers = 0;
  int64_t Sum = 0;
  int64_t Min = 0;
  int64_t Max = 0;
};
// numberColumn(col): whether the grid column holds numbers.
SelectionFigures FiguresOf(const StringGrid& grid, std::span<const CellPos> cells,
                           const std::function<bool(int col)>& numberColumn);

}  // namespace ot
