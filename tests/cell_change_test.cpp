// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of a variable table inserted and removed as undoable changes.
#include "frame/cell_change.h"

#include <gtest/gtest.h>

namespace {

// The grid has 3 columns and n + 1 rows. Row 0 stays empty as the title row, and column 0 holds
// each row's number.
ot::StringGrid Entries(int n) {
  ot::StringGrid grid(3, n + 1);
  for (int r = 1; r <= n; ++r) {
    grid.Cells(0, r) = std::to_string(r);
    grid.Cells(1, r) = "s" + std::to_string(r);
    grid.Cells(2, r) = "t" + std::to_string(r);
  }
  return grid;
}

std::vector<std::string> Column(const ot::StringGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.RowCount(); ++r) cells.emplace_back(grid.Cells(col, r));
  return cells;
}

TEST(RowsChange, RemovalAndItsUndoRestoreEveryRow) {
  ot::StringGrid grid = Entries(5);
  // The duplicate 4 and the rows 9 and 0, which lie outside the 5 entries, are dropped, and the
  // rest come out sorted.
  const ot::RowsChange removal = ot::RemovalOf(grid, {4, 2, 4, 9, 0});
  EXPECT_EQ(removal.Rows, (std::vector<int>{2, 4}));
  ot::ApplyRowsChange(grid, removal, false);
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"s1", "s3", "s5"}));
  // After removal the number column is renumbered 1 to 3, not left as 1, 3, 5.
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"1", "2", "3"}));
  ot::ApplyRowsChange(grid, removal, true);
  EXPECT_EQ(Column(grid, 1), Column(Entries(5), 1));
  EXPECT_EQ(Column(grid, 0), Column(Entries(5), 0));
}

TEST(RowsChange, InsertBeforeAfterAndAtTheEnds) {
  struct Case {
    std::vector<int> rows;
    std::vector<std::string> texts;
  } cases[] = {
      {{1}, {"new", "s1", "s2", "s3"}},
      {{4}, {"s1", "s2", "s3", "new"}},
      {{2, 4}, {"s1", "new", "s2", "new", "s3"}},
  };
  for (const Case& c : cases) {
    ot::StringGrid grid = Entries(3);
    ot::RowsChange insert;
    insert.Rows = c.rows;
    insert.Cells.assign(c.rows.size(), {"", "new", "0"});
    ot::ApplyRowsChange(grid, insert, false);
    EXPECT_EQ(Column(grid, 1), c.texts);
    // The inserted cells leave column 0 empty, and renumbering fills it, so the last row's number
    // equals its index.
    EXPECT_EQ(grid.Cells(0, grid.RowCount() - 1), std::to_string(grid.RowCount() - 1));
    ot::ApplyRowsChange(grid, insert, true);
    EXPECT_EQ(Column(grid, 1), Column(Entries(3), 1));
  }
}

TEST(RowsChange, RowsOutsideTheGridAreRefused) {
  ot::StringGrid grid = Entries(2);
  // Inserting at row 4 of a 3-row grid, or removing 2 rows from row 2, reaches past the end. Both
  // throw and leave the row count at 3.
  EXPECT_THROW(grid.InsertRows(4, 1), std::out_of_range);
  EXPECT_THROW(grid.RemoveRows(2, 2), std::out_of_range);
  EXPECT_EQ(grid.RowCount(), 3);
}

}  // namespace
