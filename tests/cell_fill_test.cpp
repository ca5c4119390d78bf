// SPDX-License-Identifier: GPL-3.0-or-later
// Fill down, fill right and fill series over blocks as a sorted or filtered view shows them:
// the cells reached are those of the records under the selection, wherever they stand in
// the file.
#include "frame/cell_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/errors.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Data rows 1..5 of four columns; column 0 numbers them, row 0 holds titles.
ot::StringGrid Start() {
  // Every data cell differs from the others in its column, and column 0 holds the record's number.
  // A copied value therefore shows as a change, and each expected row below names its record by
  // its first cell.
  const Rows rows = {{"#", "a", "b", "c"},   {"1", "10", "x", "p"}, {"2", "20", "y", "q"},
                     {"3", "30", "z", "r"},  {"4", "40", "w", "s"}, {"5", "50", "v", "t"}};
  // StringGrid takes columns then rows and Cells takes column then row: four columns by six rows,
  // with row 0 for the titles.
  ot::StringGrid grid(4, 6);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 4; ++c) grid.Cells(c, r) = rows[r][c];
  return grid;
}

// Flattens a grid row by row, titles included, so one EXPECT_EQ compares whole grids and prints
// both when they differ.
Rows Cells(const ot::StringGrid& grid) {
  Rows out;
  for (int r = 0; r < grid.RowCount(); ++r) {
    out.emplace_back();
    for (int c = 0; c < grid.ColCount(); ++c) out.back().emplace_back(grid.Cells(c, r));
  }
  return out;
}

// Chooses which of the three fills a case runs; start and step matter only to Series.
enum class Fill { Down, Right, Series };

TEST(CellFill, BlocksAsViewsShowThem) {
  struct Case {
    const char* what;
    Fill fill;
    // Row numbers, then column numbers, each in the order the view shows them. The first row
    // listed is the source of a fill down and the first column the source of a fill right. A
    // series numbers rows in listed order: in the {4, 1, 5} case records 4, 1 and 5 get 100, 105
    // and 110.
    ot::CellBlock block;
    int64_t start, step;
    Rows expected;  // data rows 1..5
  } cases[] = {
      {"down in file order", Fill::Down, {{1, 2, 3}, {1, 2}}, 0, 0,
       {{"1", "10", "x", "p"}, {"2", "10", "x", "q"}, {"3", "10", "x", "r"},
        {"4", "40", "w", "s"}, {"5", "50", "v", "t"}}},
      // Sorted descending: the view shows record 5 first, so its value goes down.
      {"down in a descending sort", Fill::Down, {{5, 4, 3}, {1}}, 0, 0,
       {{"1", "10", "x", "p"}, {"2", "20", "y", "q"}, {"3", "50", "z", "r"},
        {"4", "50", "w", "s"}, {"5", "50", "v", "t"}}},
      // A filter hides rows 2 and 4: they keep their values.
      {"down in a filtered view", Fill::Down, {{1, 3, 5}, {2, 3}}, 0, 0,
       {{"1", "10", "x", "p"}, {"2", "20", "y", "q"}, {"3", "30", "x", "p"},
        {"4", "40", "w", "s"}, {"5", "50", "x", "p"}}},
      {"right", Fill::Right, {{2, 4}, {1, 2, 3}}, 0, 0,
       {{"1", "10", "x", "p"}, {"2", "20", "20", "20"}, {"3", "30", "z", "r"},
        {"4", "40", "40", "40"}, {"5", "50", "v", "t"}}},
      {"right from a column shown first", Fill::Right, {{1}, {3, 1}}, 0, 0,
       {{"1", "p", "x", "p"}, {"2", "20", "y", "q"}, {"3", "30", "z", "r"},
        {"4", "40", "w", "s"}, {"5", "50", "v", "t"}}},
      {"series in a sorted and filtered view", Fill::Series, {{4, 1, 5}, {1}}, 100, 5, 
       {{"1", "105", "x", "p"}, {"2", "20", "y", "q"}, {"3", "30", "z", "r"},
        {"4", "100", "w", "s"}, {"5", "110", "v", "t"}}},
      {"series down two columns, falling", Fill::Series, {{1, 2, 3}, {1, 3}}, -1, -2,
       {{"1", "-1", "x", "-1"}, {"2", "-3", "y", "-3"}, {"3", "-5", "z", "-5"},
        {"4", "40", "w", "s"}, {"5", "50", "v", "t"}}},
      {"one row: nothing to fill down", Fill::Down, {{2}, {1, 2}}, 0, 0,
       {{"1", "10", "x", "p"}, {"2", "20", "y", "q"}, {"3", "30", "z", "r"},
        {"4", "40", "w", "s"}, {"5", "50", "v", "t"}}},
  };
  for (const Case& c : cases) {
    ot::StringGrid grid = Start();
    // A second copy of the starting grid, because grid itself changes once the changes are
    // applied; it is the reference for both the untouched check and the undo.
    const ot::StringGrid before = Start();
    std::vector<ot::CellChange> changes;
    switch (c.fill) {
      case Fill::Down: changes = ot::FillDown(grid, c.block); break;
      case Fill::Right: changes = ot::FillRight(grid, c.block); break;
      case Fill::Series: changes = ot::FillSeries(grid, c.block, c.start, c.step); break;
    }
    // The grid itself is untouched until the changes are applied.
    EXPECT_EQ(Cells(grid), Cells(before)) << c.what;
    // A change is listed only where the value really changes, so the one-row case must come back
    // with an empty list.
    for (const ot::CellChange& ch : changes) EXPECT_NE(ch.Before, ch.After) << c.what;
    // false applies each change's After value; the same list applied with true puts every Before
    // back, so one list serves as both the edit and its undo.
    ot::ApplyCellChanges(grid, changes, false);
    Rows expected = c.expected;
    // The cases list data rows only; the unchanged title row is put in front.
    expected.insert(expected.begin(), Cells(before)[0]);
    EXPECT_EQ(Cells(grid), expected) << c.what;
    ot::ApplyCellChanges(grid, changes, true);
    EXPECT_EQ(Cells(grid), Cells(before)) << c.what << " (undone)";
  }
}

// Accepted: decimal with an optional sign and surrounding blanks, and hexadecimal after 0x, 0X or
// $ with any sign before the prefix, up to 0xFFFFFFFF. Refused: fractions, doubled or misplaced
// signs, inner blanks, trailing letters, a Chinese numeral, and a bare sign or prefix.
TEST(CellFill, SeriesNumbersAsTyped) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 0},           {"12", 12},         {" -7 ", -7},       {"+3", 3},
      {"0x1F", 31},       {"0X1f", 31},       {"$FF", 255},       {"-0x10", -16},
      {"0xFFFFFFFF", 0xFFFFFFFFll},           {"4294967295", 4294967295ll},
      {"0x100000000", std::nullopt},          {"", std::nullopt}, {"-", std::nullopt},
      {"0x", std::nullopt}, {"$", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt},
      {"0x-1", std::nullopt}, {"12a", std::nullopt}, {"1 2", std::nullopt}, {"一", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ot::ParseSeriesNumber(c.text), c.value) << c.text;
}

// Every value start + step × (row − 1) must fit a signed 32-bit integer, or the whole fill throws
// DataError and returns nothing. 2147483646 with step 1 reaches 2147483648 on the third row.
// 4294967295 is refused even on one row, though ParseSeriesNumber reads it.
TEST(CellFill, SeriesBeyondThirtyTwoBitsIsRefusedWhole) {
  struct Case {
    int64_t start, step;
    size_t rows;
    bool refused;
  } cases[] = {
      {2147483647, 0, 5, false}, {2147483646, 1, 2, false}, {2147483646, 1, 3, true},
      {-2147483648ll, -1, 2, true}, {-2147483648ll, 1, 5, false}, {4294967295ll, 0, 1, true},
      {0, 0x7FFFFFFF, 2, false}, {0, 0x7FFFFFFF, 3, true},
  };
  for (const Case& c : cases) {
    // rows + 1 rows, so that data rows 1..rows exist after title row 0.
    ot::StringGrid grid(2, static_cast<int>(c.rows) + 1);
    // No rows yet and only column 1; the loop then adds rows 1..rows in order.
    ot::CellBlock block{{}, {1}};
    for (size_t i = 1; i <= c.rows; ++i) block.Rows.push_back(static_cast<int>(i));
    if (c.refused) {
      EXPECT_THROW(ot::FillSeries(grid, block, c.start, c.step), ot::DataError) << c.start;
    } else {
      // An accepted series gives one change per row of the block.
      EXPECT_EQ(ot::FillSeries(grid, block, c.start, c.step).size(), c.rows) << c.start;
    }
  }
}

// A CellChange holds column, row, our text and their text, always with positions in our grid,
// however rows are paired.
TEST(CellFill, TakingTheOtherFilesValues) {
  ot::StringGrid ours = Start();
  ot::StringGrid theirs = Start();
  theirs.Cells(1, 2) = "99";
  theirs.Cells(2, 2) = "yy";
  theirs.Cells(3, 4) = "S";
  // One more row on their side, at the start: aligned, their rows pair with ours one down.
  ot::StringGrid shifted = theirs;
  // One row inserted before row 1. Their record at row r now sits at row r + 1, so pairing by
  // position would compare the wrong records.
  shifted.InsertRows(1, 1);
  for (int c = 0; c < 4; ++c) shifted.Cells(c, 1) = "new";
  struct Case {
    const char* what;
    const ot::StringGrid* other;
    bool aligned;
    std::vector<ot::CellPos> cells;
    std::vector<ot::CellChange> expected;
  } cases[] = {
      {"one cell", &theirs, false, {{1, 2}}, {{1, 2, "20", "99"}}},
      {"a record, equal cells left out", &theirs, false, {{1, 2}, {2, 2}, {3, 2}},
       {{1, 2, "20", "99"}, {2, 2, "y", "yy"}}},
      {"every difference", &theirs, false, {{1, 2}, {2, 2}, {3, 4}},
       {{1, 2, "20", "99"}, {2, 2, "y", "yy"}, {3, 4, "s", "S"}}},
      {"column 0 and outside the grid", &theirs, false, {{0, 2}, {9, 2}, {1, 9}}, {}},
      {"aligned past an added row", &shifted, true, {{1, 2}, {3, 4}},
       {{1, 2, "20", "99"}, {3, 4, "s", "S"}}},
  };
  for (const Case& c : cases) {
    // ByPosition pairs row r with row r. Aligned matches rows across the added one, so in the last
    // case their rows 3 and 5 still supply our rows 2 and 4.
    const ot::RowAlignment rows = c.aligned ? ot::RowAlignment::Aligned(ours, *c.other)
                                            : ot::RowAlignment::ByPosition(ours, *c.other);
    // Positions outside the grid, such as column 9 or row 9, give no change, and neither do cells
    // equal on both sides.
    EXPECT_EQ(ot::TakeOtherCells(ours, *c.other, rows, c.cells), c.expected) << c.what;
  }
}

}  // namespace
