// SPDX-License-Identifier: GPL-3.0-or-later
// The compact string grid: every text comes back as it was set, whatever its length, however
// often cells are rewritten, and across changes of the grid's shape.
#include "frame/grid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(size_t length, char fill) { return std::string(length, fill); }

TEST(StringGrid, TextsOfEveryLengthComeBackAsSet) {
  ot::StringGrid grid(3, 4);
  // Short texts stand in the cell, longer ones in the arena; NUL bytes are bytes like others.
  const std::string texts[] = {"", "a", Text(7, 'b'), Text(8, 'c'), Text(300, 'd'),
                               std::string("x\0y", 3), "\xB2\xE2\xCA\xD4"};
  for (const std::string& first : texts) {
    for (const std::string& second : texts) {
      grid.Cells(1, 2) = first;
      grid.Cells(2, 2) = "neighbour";
      ASSERT_EQ(grid.Cells(1, 2), first);
      grid.Cells(1, 2) = second;
      ASSERT_EQ(std::as_const(grid).Cells(1, 2), second) << first.size() << " then " << second.size();
      ASSERT_EQ(grid.Cells(2, 2), "neighbour");
    }
  }
}

TEST(StringGrid, ACellSetFromAnotherCellOfTheGridCopiesIt) {
  ot::StringGrid grid(2, 2);
  grid.Cells(0, 0) = Text(100, 'e');
  // Enough appends in between that the arena moves while the text is copied.
  for (int i = 0; i < 50; ++i) {
    grid.Cells(1, 1) = grid.Cells(0, 0);
    grid.Cells(0, 0) = Text(100 + static_cast<size_t>(i), 'e');
  }
  EXPECT_EQ(grid.Cells(1, 1), Text(148, 'e'));
  grid.Cells(1, 1) = grid.Cells(1, 1);
  EXPECT_EQ(grid.Cells(1, 1), Text(148, 'e'));
}

TEST(StringGrid, RewritingCellsKeepsMemoryBoundedAndTextsIntact) {
  ot::StringGrid grid(4, 1000);
  for (int round = 0; round < 30; ++round)
    for (int r = 0; r < 1000; ++r)
      for (int c = 0; c < 4; ++c)
        grid.Cells(c, r) = std::to_string(round) + Text(20 + static_cast<size_t>(c), 'f');
  for (int r = 0; r < 1000; ++r) EXPECT_EQ(grid.Cells(3, r), "29" + Text(23, 'f'));
  // Thirty rounds of 100 KB each, kept to a few rounds' worth by compaction.
  EXPECT_LT(grid.MemoryBytes(), 600'000u);
}

TEST(StringGrid, ShapeChangesKeepTheCellsInside) {
  ot::StringGrid grid(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.Cells(c, r) = Text(static_cast<size_t>(5 * c + r), 'g');
  grid.SetColCount(5);
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Cells(2, 2), Text(12, 'g'));
  EXPECT_EQ(grid.Cells(4, 3), "");
  grid.SetColCount(2);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.Cells(1, 1), Text(6, 'g'));
  grid.SetRowCount(0);
  grid.SetRowCount(1);
  EXPECT_EQ(grid.Cells(1, 0), "");
}

TEST(StringGrid, ShortCellsCostEightBytes) {
  ot::StringGrid grid(5, 100000);
  for (int r = 0; r < 100000; ++r) grid.Cells(0, r) = std::to_string(r);
  EXPECT_LE(grid.MemoryBytes(), 5u * 100000u * 8u + 64u);
}

}  // namespace
