// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/grid_figures.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "frame/intconv.h"

namespace ot {

// Rows form the outer loop, so the results come row by row in the caller's order.
std::vector<CellPos> FindAllCells(const StringGrid& grid, std::span<const int> rows,
                                  std::span<const int> cols, const CellPredicate& matches) {
  std::vector<CellPos> found;
  for (int row : rows)
    for (int col : cols)
      if (grid.Contains(col, row) && matches(grid.Cells(col, row))) found.push_back({col, row});
  return found;
}

std::vector<CellPos> FindAllCells(const StringGrid& grid, std::span<const int> rows,
                                  std::span<const int> cols, std::string_view needleUtf8,
                                  SearchOptions options) {
  // An empty needle finds no cells, rather than every cell.
  if (needleUtf8.empty()) return {};
  return FindAllCells(grid, rows, cols, [&](std::string_view cell) {
    return CellMatches(cell, needleUtf8, options);
  });
}

// The map is keyed by views into the grid, so no text is copied while counting.
std::vector<DistinctValue> DistinctValues(const StringGrid& grid, int col,
                                          std::span<const int> rows, bool numeric) {
  // Views of the cells stay valid: nothing changes the grid meanwhile.
  std::unordered_map<std::string_view, size_t> counts;
  for (int row : rows)
    if (grid.Contains(col, row)) ++counts[grid.Cells(col, row)];
  struct Keyed {
    std::optional<int32_t> Number;
    std::string_view Text;
    size_t Count;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(counts.size());
  for (const auto& [text, count] : counts)
    keyed.push_back({numeric ? TryStrToInt(text) : std::nullopt, text, count});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // Numbers come before non-numbers. With numeric set, "10", "9", "x" sort as 9, 10, x; by bytes
    // they sort as "10", "9", "x".
    if (a.Number.has_value() != b.Number.has_value()) return a.Number.has_value();
    // Texts with equal numbers are ordered by their bytes.
    if (a.Number && *a.Number != *b.Number) return *a.Number < *b.Number;
    return a.Text < b.Text;
  });
  std::vector<DistinctValue> out;
  out.reserve(keyed.size());
  // The texts are copied, because views into the grid lapse at its next change.
  for (const Keyed& k : keyed) out.push_back({std::string(k.Text), k.Count});
  return out;
}

SelectionFigures FiguresOf(const StringGrid& grid, std::span<const CellPos> cells,
                           const std::function<bool(int col)>& numberColumn) {
  SelectionFigures f;
  for (const CellPos& c : cells) {
    if (!grid.Contains(c.Col, c.Row)) continue;
    // Every cell inside the grid is counted, whether or not it holds a number.
    ++f.Cells;
    if (!numberColumn(c.Col)) continue;
    const auto v = TryStrToInt(grid.Cells(c.Col, c.Row));
    if (!v) continue;
    // The first number sets Min and Max rather than comparing with their initial 0. Cells -5 and
    // -2 thus give Max -2, not 0.
    f.Min = f.Numbers == 0 ? *v : std::min<int64_t>(f.Min, *v);
    f.Max = f.Numbers == 0 ? *v : std::max<int64_t>(f.Max, *v);
    f.Sum += *v;
    ++f.Numbers;
  }
  return f;
}

}  // namespace ot
