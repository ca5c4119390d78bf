// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/cell_fill.h"

#include <charconv>
#include <limits>
#include <string>

#include "frame/errors.h"

namespace ot {
namespace {

void Change(const StringGrid& grid, int col, int row, std::string_view text,
            std::vector<CellChange>& out) {
  // Only a data row inside the grid whose text really changes yields a change, so identical cells
  // produce none.
  if (!grid.Contains(col, row) || row == 0) return;
  const std::string_view before = grid.Cells(col, row);
  if (before != text) out.push_back({col, row, std::string(before), std::string(text)});
}

}  // namespace

std::vector<CellChange> FillDown(const StringGrid& grid, const CellBlock& block) {
  std::vector<CellChange> out;
  if (block.Rows.size() < 2) return out;
  for (int col : block.Cols) {
    if (!grid.Contains(col, block.Rows.front())) continue;
    const std::string first(grid.Cells(col, block.Rows.front()));
    for (size_t i = 1; i < block.Rows.size(); ++i) Change(grid, col, block.Rows[i], first, out);
  }
  return out;
}

std::vector<CellChange> FillRight(const StringGrid& grid, const CellBlock& block) {
  std::vector<CellChange> out;
  if (block.Cols.size() < 2) return out;
  for (int row : block.Rows) {
    if (!grid.Contains(block.Cols.front(), row)) continue;
    const std::string first(grid.Cells(block.Cols.front(), row));
    for (size_t i = 1; i < block.Cols.size(); ++i) Change(grid, block.Cols[i], row, first, out);
  }
  return out;
}

std::optional<int64_t> ParseSeriesNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  // For " -$1F ": the blanks are trimmed, the sign is taken, "$" selects base 16, and "1F" gives
  // 31, returned as -31. "0x" counts as a prefix only with a digit after it.
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // A second sign, as in "--5" or "$-5", is refused here.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // Trailing characters or a magnitude above 0xFFFFFFFF refuse the whole text. Values outside the
  // signed 32-bit range still pass, e.g. "0xFFFFFFFF" gives 4294967295.
  if (error != std::errc() || end != text.data() + text.size() || magnitude > 0xFFFFFFFFull)
    return std::nullopt;
  const auto value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

std::vector<CellChange> FillSeries(const StringGrid& grid, const CellBlock& block, int64_t start,
                                   int64_t step) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Start and step are at most 32 bits and a grid has fewer than 2^31 rows, so no value
  // computed here overflows 64 bits.
  if (!block.Rows.empty()) {
    // Values change linearly down the rows, so checking the first and last bounds every one: start
    // 2147483600 with step 10 over 6 rows gives a last value of 2147483650, above kMax, and
    // throws.
    const int64_t last = start + step * static_cast<int64_t>(block.Rows.size() - 1);
    for (const int64_t v : {start, last})
      if (v < kMin || v > kMax)
        throw DataError("序列的值 " + std::to_string(v) + " 超出 32 位整数的范围 (" +
                        std::to_string(kMin) + " 到 " + std::to_string(kMax) + ")");
  }
  std::vector<CellChange> out;
  for (int col : block.Cols) {
    // Each column restarts at start, and the value advances even for a row that Change skips, so
    // the series keeps its spacing across the view's rows.
    int64_t value = start;
    for (int row : block.Rows) {
      Change(grid, col, row, std::to_string(value), out);
      value += step;
    }
  }
  return out;
}

std::vector<CellChange> TakeOtherCells(const StringGrid& grid, const StringGrid& other,
                                       const RowAlignment& rows, std::span<const CellPos> cells) {
  std::vector<CellChange> out;
  for (const CellPos& c : cells) {
    // The title row and column 0 are never taken.
    if (c.Col < 1 || c.Row < 1) continue;
    const int theirs = rows.OtherRow(c.Row);
    // A row with no partner, which OtherRow reports as below 1, or a cell the other grid lacks
    // keeps its text.
    if (theirs < 1 || !other.Contains(c.Col, theirs)) continue;
    Change(grid, c.Col, c.Row, other.Cells(c.Col, theirs), out);
  }
  return out;
}

}  // namespace ot
