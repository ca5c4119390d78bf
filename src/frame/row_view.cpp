// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/row_view.h"

#include <algorithm>
#include <limits>

#include "frame/grid_search.h"
#include "frame/intconv.h"

namespace ot {
namespace {

std::optional<int64_t> Number(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto v = TryStrToInt(text);
  if (!v) return std::nullopt;
  return *v;
}

}  // namespace

// Checks run in turn: an operator prefix, then a plain number (Eq), then a range. The first prefix
// that matches decides, so ">x" gives nullopt rather than falling through to the other forms.
std::optional<NumberTest> ParseNumberTest(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  struct Prefix {
    std::string_view Text;
    NumberTest::Op Op;
  };
  // Two-character operators first, so that "<=" is not read as "<" and "=...".
  static constexpr Prefix kPrefixes[] = {
      {"!=", NumberTest::Op::Ne}, {"<>", NumberTest::Op::Ne}, {"<=", NumberTest::Op::Le},
      {">=", NumberTest::Op::Ge}, {"==", NumberTest::Op::Eq}, {"=", NumberTest::Op::Eq},
      {"<", NumberTest::Op::Lt},  {">", NumberTest::Op::Gt}};
  for (const Prefix& p : kPrefixes) {
    if (text.substr(0, p.Text.size()) != p.Text) continue;
    const auto v = Number(text.substr(p.Text.size()));
    if (!v) return std::nullopt;
    // B stays 0 and is read only by Range.
    return NumberTest{p.Op, *v, 0};
  }
  if (const auto v = Number(text)) return NumberTest{NumberTest::Op::Eq, *v, 0};
  // A range: the dash after the first number (which may have a sign of its own).
  for (size_t dash = 1; dash < text.size(); ++dash) {
    if (text[dash] != '-') continue;
    const auto a = Number(text.substr(0, dash));
    const auto b = Number(text.substr(dash + 1));
    if (a && b) return NumberTest{NumberTest::Op::Range, std::min(*a, *b), std::max(*a, *b)};
  }
  return std::nullopt;
}

bool PassesNumberTest(const NumberTest& test, std::string_view cell) {
  // Because a non-number returns false first, such a cell fails even "!=".
  const auto v = TryStrToInt(cell);
  if (!v) return false;
  const int64_t x = *v;
  switch (test.Operation) {
    case NumberTest::Op::Eq:
      return x == test.A;
    case NumberTest::Op::Ne:
      return x != test.A;
    case NumberTest::Op::Lt:
      return x < test.A;
    case NumberTest::Op::Le:
      return x <= test.A;
    case NumberTest::Op::Gt:
      return x > test.A;
    case NumberTest::Op::Ge:
      return x >= test.A;
    case NumberTest::Op::Range:
      return x >= test.A && x <= test.B;
  }
  return false;
}

RowFilter::RowFilter(std::span<const ColumnFilter> filters) {
  for (const ColumnFilter& f : filters) {
    if (f.ByValues) {
      // Value filters are kept even with empty Text. Their values are sorted once here so that
      // Passes can binary_search them.
      std::vector<std::string> values = f.Values;
      std::sort(values.begin(), values.end());
      columns_.push_back({f.Col, f.Text, std::nullopt, true, std::move(values)});
      continue;
    }
    // An empty box adds nothing and so filters nothing.
    if (f.Text.empty()) continue;
    columns_.push_back(
        {f.Col, f.Text, f.NumberColumn ? ParseNumberTest(f.Text) : std::nullopt});
  }
}

bool RowFilter::Passes(const StringGrid& grid, int row) const {
  for (const Column& c : columns_) {
    // A column outside the grid hides the row.
    if (!grid.Contains(c.Col, row)) return false;
    const std::string_view cell = grid.Cells(c.Col, row);
    if (c.ByValues) {
      // std::less<> compares the string_view cell with the stored strings without building a
      // string.
      if (!std::binary_search(c.Values.begin(), c.Values.end(), cell, std::less<>())) return false;
      continue;
    }
    if (c.Test ? !PassesNumberTest(*c.Test, cell) : !CellMatches(cell, c.Text, {})) return false;
  }
  return true;
}

std::vector<int> ViewRows(const StringGrid& grid, const RowFilter& filter, SortKey sort) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(std::max(grid.RowCount() - 1, 0)));
  for (int r = 1; r < grid.RowCount(); ++r)
    if (filter.Empty() || filter.Passes(grid, r)) rows.push_back(r);
  // File order, or a sort column outside the grid, returns the filtered rows in grid order.
  if (sort.Order == SortOrder::File || sort.Col < 0 || sort.Col >= grid.ColCount()) return rows;
  const bool descending = sort.Order == SortOrder::Descending;
  if (sort.Numeric) {
    // Each row's value once; cells without a number sort after every number either way.
    struct Keyed {
      int64_t Key;
      int Row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (int r : rows) {
      const auto v = TryStrToInt(grid.Cells(sort.Col, r));
      // In descending order the value is negated, so an ascending sort by key gives descending
      // values. Negating an int32 in int64 cannot overflow: -2147483648 becomes 2147483648.
      // Missing numbers take the int64 maximum, so they come last either way.
      keyed.push_back({v ? (descending ? -int64_t{*v} : int64_t{*v})
                         : std::numeric_limits<int64_t>::max(),
                       r});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; });
    for (size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].Row;
    return rows;
  }
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    const std::string_view x = grid.Cells(sort.Col, a);
    const std::string_view y = grid.Cells(sort.Col, b);
    // Descending swaps the operands rather than reversing the result, so equal cells stay in file
    // order under stable_sort.
    return descending ? y < x : x < y;
  });
  return rows;
}

}  // namespace ot
