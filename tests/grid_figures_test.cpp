// SPDX-License-Identifier: GPL-3.0-or-later
// Find all, the distinct values of a column, the figures of a selection, filters by chosen
// values and the code page 936 length of a text, each against a computation of its own.
#include "frame/grid_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/cp936.h"
#include "frame/row_view.h"

namespace {

using ot::CellPos;

// A grid of cells drawn from a small vocabulary (UTF-8 words stored as code page 936).
ot::StringGrid RandomGrid(int cols, int rows, uint32_t seed) {
  static const char* const kWords[] = {"剑", "短剑", "Sword", "sword", "SWORD of 火", "丄",
                                       "A", "a", "", "12", "-3", "0x10", "剑士 Sword"};
  std::mt19937 rng(seed);
  ot::StringGrid grid(cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      grid.Cells(c, r) = ot::Cp936(kWords[rng() % std::size(kWords)]);
  return grid;
}

std::string LowerAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

TEST(FindAll, EveryMatchAgainstAPlainScan) {
  const ot::StringGrid grid = RandomGrid(5, 60, 7);
  std::vector<int> rows;
  for (int r = 59; r >= 1; r -= 2) rows.push_back(r);  // a view: every other row, backwards
  const std::vector<int> cols = {4, 1, 2, 3};
  struct Case {
    const char* needle;
    ot::SearchOptions options;
  } cases[] = {
      {"sword", {}}, {"Sword", {.MatchCase = true}}, {"剑", {}}, {"剑", {.WholeCell = true}},
      {"a", {}},     {"A", {.MatchCase = true, .WholeCell = true}}, {"1", {}}, {"", {}},
      {"不在", {}},
  };
  for (const Case& c : cases) {
    std::vector<CellPos> expected;
    const std::string needle = c.options.MatchCase ? c.needle : LowerAscii(c.needle);
    for (int r : rows)
      for (int col : cols) {
        std::string text = ot::Cp936ToUtf8Lossy(grid.Cells(col, r));
        if (!c.options.MatchCase) text = LowerAscii(text);
        const bool hit = !needle.empty() && (c.options.WholeCell ? text == needle
                                                                 : text.find(needle) != std::string::npos);
        if (hit) expected.push_back({col, r});
      }
    EXPECT_EQ(ot::FindAllCells(grid, rows, cols, c.needle, c.options), expected) << c.needle;
  }
  // A matcher of the caller's own is asked for every cell, in the view's order.
  std::vector<CellPos> asked;
  const std::vector<int> two = {3, 1};
  const std::vector<int> one = {2};
  ot::FindAllCells(grid, two, one, [&](std::string_view) {
    asked.push_back({0, 0});
    return false;
  });
  EXPECT_EQ(asked.size(), 2u);
}

TEST(DistinctValues, ValuesWithTheirCounts) {
  struct Case {
    std::vector<const char*> column;  // data rows 1..n
    bool numeric;
    std::vector<std::pair<const char*, size_t>> expected;
  } cases[] = {
      {{"3", "10", "3", "-1", "10", "3"}, true, {{"-1", 1}, {"3", 3}, {"10", 2}}},
      // Bytes would put "10" before "3"; numbers go by value, the rest after them.
      {{"10", "x", "3", "", "0x2", "x"}, true, {{"0x2", 1}, {"3", 1}, {"10", 1}, {"", 1}, {"x", 2}}},
      {{"10", "3", "b", "a"}, false, {{"10", 1}, {"3", 1}, {"a", 1}, {"b", 1}}},
      {{"剑", "盾", "剑", "啊"}, false, {{"啊", 1}, {"盾", 1}, {"剑", 2}}},  // by code: B0A1 B6DC BDA3
      {{}, true, {}},
  };
  for (const Case& c : cases) {
    ot::StringGrid grid(2, static_cast<int>(c.column.size()) + 1);
    std::vector<int> rows;
    for (size_t i = 0; i < c.column.size(); ++i) {
      grid.Cells(1, static_cast<int>(i + 1)) = ot::Cp936(c.column[i]);
      rows.push_back(static_cast<int>(i + 1));
    }
    std::vector<std::pair<std::string, size_t>> got;
    for (const ot::DistinctValue& v : ot::DistinctValues(grid, 1, rows, c.numeric))
      got.emplace_back(ot::Cp936ToUtf8Lossy(v.Value), v.Count);
    std::vector<std::pair<std::string, size_t>> want;
    for (const auto& [v, n] : c.expected) want.emplace_back(v, n);
    EXPECT_EQ(got, want) << c.column.size();
  }
  // Over a large column the counts add up to the rows, and each matches a plain count.
  const ot::StringGrid grid = RandomGrid(3, 500, 11);
  std::vector<int> rows;
  for (int r = 1; r < 500; ++r) rows.push_back(r);
  std::map<std::string, size_t> counted;
  for (int r : rows) ++counted[std::string(grid.Cells(2, r))];
  const auto values = ot::DistinctValues(grid, 2, rows, false);
  ASSERT_EQ(values.size(), counted.size());
  for (const ot::DistinctValue& v : values) EXPECT_EQ(v.Count, counted[v.Value]);
}

TEST(DistinctValues, ChosenValuesFilterTheRows) {
  const ot::StringGrid grid = RandomGrid(3, 200, 5);
  const std::vector<std::string> chosen = {ot::Cp936("剑"), "", "12"};
  ot::ColumnFilter filter{.Col = 1, .Text = "3 个值", .ByValues = true, .Values = chosen};
  const ot::RowFilter rowFilter(std::span(&filter, 1));
  std::vector<int> expected;
  for (int r = 1; r < 200; ++r)
    if (std::find(chosen.begin(), chosen.end(), grid.Cells(1, r)) != chosen.end())
      expected.push_back(r);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(ot::ViewRows(grid, rowFilter, {}), expected);
  // Nothing chosen shows no row.
  ot::ColumnFilter none{.Col = 1, .ByValues = true};
  EXPECT_TRUE(ot::ViewRows(grid, ot::RowFilter(std::span(&none, 1)), {}).empty());
}

TEST(SelectionFigures, NumbersOfNumberColumnsOnly) {
  // Column 1 holds numbers, column 2 text.
  ot::StringGrid grid(3, 6);
  const char* cells[][2] = {{"5", "7"}, {"-2", "x"}, {"abc", "9"}, {"0x10", ""}, {"2147483647", "1"}};
  for (int r = 1; r <= 5; ++r) {
    grid.Cells(1, r) = cells[r - 1][0];
    grid.Cells(2, r) = cells[r - 1][1];
  }
  const auto numberColumn = [](int col) { return col == 1; };
  struct Case {
    std::vector<CellPos> cells;
    ot::SelectionFigures expected;
  } cases[] = {
      {{{1, 1}, {1, 2}, {1, 4}}, {3, 3, 19, -2, 16}},
      {{{1, 3}, {2, 1}, {2, 3}}, {3, 0, 0, 0, 0}},
      {{{1, 5}, {1, 5}, {1, 1}}, {3, 3, 4294967299ll, 5, 2147483647}},
      {{{1, 9}}, {0, 0, 0, 0, 0}},
      {{}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ot::SelectionFigures f = ot::FiguresOf(grid, c.cells, numberColumn);
    EXPECT_EQ(f.Cells, c.expected.Cells);
    EXPECT_EQ(f.Numbers, c.expected.Numbers);
    EXPECT_EQ(f.Sum, c.expected.Sum);
    EXPECT_EQ(f.Min, c.expected.Min);
    EXPECT_EQ(f.Max, c.expected.Max);
  }
}

TEST(Cp936Measure, BytesAndCharactersTheCodePageLacks) {
  struct Case {
    const char* text;
    size_t bytes;
    std::vector<size_t> lacking;
  } cases[] = {
      {"", 0, {}},
      {"abc", 3, {}},
      {"中文", 4, {}},
      {"a中b", 4, {}},
      {"€", 1, {}},                 // one byte (0x80) in code page 936
      {"a😀b", 2, {1}},             // no emoji in code page 936
      {"剑\xF0\xA0\x80\x80盾", 4, {1}},  // U+20000: GB 18030 only
      {"x\xFFy", 2, {1}},           // not UTF-8 at all
      {"\xE4\xB8", 0, {0, 1}},      // a sequence cut short: each byte a character
      {"한a국", 1, {0, 2}},          // no Hangul in code page 936
      {"ā～—", 6, {}},
  };
  for (const Case& c : cases) {
    const ot::Cp936Measure m = ot::MeasureCp936(c.text);
    EXPECT_EQ(m.Unencodable, c.lacking) << c.text;
    EXPECT_EQ(m.Bytes, c.bytes) << c.text;
    // Independently: a text that converts whole is as long as its conversion.
    if (c.lacking.empty()) {
      EXPECT_EQ(ot::TryUtf8ToCp936(c.text)->size(), m.Bytes) << c.text;
    }
  }
}

}  // namespace
