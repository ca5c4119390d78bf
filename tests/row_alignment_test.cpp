// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/row_alignment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ot::RowAlignment;
using ot::RowStep;
using Rows = std::vector<std::vector<std::string>>;

// A grid of three data columns (serial, type, text) holding the rows, after a title row.
ot::StringGrid GridOf(const Rows& rows) {
  // Cells takes the column first, then the row, and column 0 and row 0 stay empty, so the data
  // starts at cell (1, 1); two rows, for example, give a grid of 4 columns by 3 rows.
  ot::StringGrid grid(4, static_cast<int>(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      grid.Cells(static_cast<int>(c) + 1, static_cast<int>(r) + 1) = rows[r][c];
  return grid;
}

// Entries "k, 1, text k" for k = 1..n.
Rows Entries(int n) {
  Rows rows;
  for (int k = 1; k <= n; ++k) rows.push_back({std::to_string(k), "1", "text " + std::to_string(k)});
  return rows;
}

// The steps that differ from a plain pair of equal rows: removed, added, or paired rows whose
// cells differ, in order.
std::vector<RowStep> Changes(const RowAlignment& alignment, const Rows& a, const Rows& b) {
  // Steps use 1-based row numbers with 0 for a missing side, hence the minus one; step {51, 50} of
  // the deletion case is kept because a[50] holds "text 51" and b[49] holds the edited text.
  std::vector<RowStep> changes;
  for (const RowStep& s : alignment.Steps())
    if (s.A == 0 || s.B == 0 || a[static_cast<size_t>(s.A) - 1] != b[static_cast<size_t>(s.B) - 1])
      changes.push_back(s);
  return changes;
}

// Every row of both grids appears once, in order.
void ExpectWhole(const RowAlignment& alignment, size_t rowsA, size_t rowsB) {
  // Each non-zero row number must be exactly one more than the one before it, which rules out
  // gaps, repeats and reordering; the final counts then show that no trailing rows were dropped.
  int lastA = 0, lastB = 0;
  size_t seenA = 0, seenB = 0;
  for (const RowStep& s : alignment.Steps()) {
    if (s.A) {
      EXPECT_EQ(s.A, lastA + 1);
      lastA = s.A;
      ++seenA;
    }
    if (s.B) {
      EXPECT_EQ(s.B, lastB + 1);
      lastB = s.B;
      ++seenB;
    }
  }
  EXPECT_EQ(seenA, rowsA);
  EXPECT_EQ(seenB, rowsB);
}

TEST(RowAlignment, AlignsAsDiffAlignsLines) {
  // Every case starts from these 200 entries, and the lambdas take 1-based row numbers just as the
  // steps do.
  const Rows base = Entries(200);
  auto without = [&](int row) {
    Rows r = base;
    r.erase(r.begin() + row - 1);
    return r;
  };
  auto with = [&](int before, std::vector<std::string> entry) {
    Rows r = base;
    r.insert(r.begin() + before - 1, std::move(entry));
    return r;
  };
  auto changed = [&](int row, size_t col, std::string text) {
    Rows r = base;
    r[static_cast<size_t>(row) - 1][col] = std::move(text);
    return r;
  };
  // Deleting row 50 shifts the old row 51 to index 49, so the edit lands on it; the expected steps
  // pair the edited row with its original, {51, 50}, instead of a removal plus an addition.
  Rows twoChanges = without(50);
  twoChanges[49][2] = "text 51 edited";  // the entry after the one deleted, changed
  // Row 10 leaves a 199-row copy, and inserting it at index 150 makes it B row 151, so a moved
  // entry shows as {10, 0} and {0, 151}.
  Rows moved = without(10);
  moved.insert(moved.begin() + 150, base[9]);
  Rows foreign;
  // Serials 91 to 95 with type 7 match no base row, so every A row is expected to be removed
  // before any B row is added.
  for (int k = 1; k <= 5; ++k) foreign.push_back({"9" + std::to_string(k), "7", "other"});
  struct Case {
    const char* name;
    Rows a, b;
    std::vector<RowStep> changes;
  } cases[] = {
      {"the same", base, base, {}},
      {"one of 200 deleted", base, without(120), {{120, 0}}},
      {"the first deleted", base, without(1), {{1, 0}}},
      {"the last deleted", base, without(200), {{200, 0}}},
      {"one inserted", base, with(77, {"500", "2", "new"}), {{0, 77}}},
      {"one text changed", base, changed(33, 2, "text 33!"), {{33, 33}}},
      {"a deletion beside a change", base, twoChanges, {{50, 0}, {51, 50}}},
      {"an entry moved", base, moved, {{10, 0}, {0, 151}}},
      {"nothing in common", Rows(base.begin(), base.begin() + 3), foreign,
       {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
      {"all removed", Rows(base.begin(), base.begin() + 2), {}, {{1, 0}, {2, 0}}},
      {"all added", {}, Rows(base.begin(), base.begin() + 2), {{0, 1}, {0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ot::StringGrid a = GridOf(c.a), b = GridOf(c.b);
    const RowAlignment alignment = RowAlignment::Aligned(a, b);
    ExpectWhole(alignment, c.a.size(), c.b.size());
    EXPECT_EQ(Changes(alignment, c.a, c.b), c.changes);
    // Counts the steps that have only a B side; OnlyInOther must give the same number, and
    // OtherRow of every A row must agree with its step, which is 0 for a removed row.
    int onlyInB = 0;
    for (const RowStep& s : alignment.Steps()) {
      onlyInB += s.A == 0;
      if (s.A) {
        EXPECT_EQ(alignment.OtherRow(s.A), s.B);
      }
    }
    EXPECT_EQ(alignment.OnlyInOther(), onlyInB);
  }
}

// Rows changed in place throughout pair by position; many scattered edits between long
// files still find every equal row.
TEST(RowAlignment, ChangedRowsPairAndScatteredEditsKeepTheEqualRows) {
  // Every text cell differs, so no two rows are equal, yet the alignment must still pair row k
  // with row k, one step per row.
  const Rows base = Entries(1500);
  Rows edited = base;
  for (auto& row : edited) row[2] += " (translated)";
  const RowAlignment translated = RowAlignment::Aligned(GridOf(base), GridOf(edited));
  ASSERT_EQ(translated.Steps().size(), base.size());
  for (int row = 1; row <= 1500; ++row) EXPECT_EQ(translated.OtherRow(row), row);

  // Seed 7 makes the edits repeatable: each base row is deleted one time in ten, gets an inserted
  // row before it one time in ten, and is otherwise kept; kept counts the surviving base rows.
  std::mt19937 random(7);
  Rows scattered;
  size_t kept = 0;
  for (const auto& row : base) {
    switch (random() % 10) {
      case 0:
        break;  // deleted
      case 1:
        scattered.push_back({"0", "0", "inserted"});
        scattered.push_back(row);
        ++kept;
        break;
      default:
        scattered.push_back(row);
        ++kept;
    }
  }
  const RowAlignment alignment = RowAlignment::Aligned(GridOf(base), GridOf(scattered));
  ExpectWhole(alignment, base.size(), scattered.size());
  // Inserted rows have serial "0", which no base row has, so equal counts only surviving base rows
  // that were paired; it must reach kept.
  size_t equal = 0;
  for (const RowStep& s : alignment.Steps())
    equal += s.A && s.B &&
             base[static_cast<size_t>(s.A) - 1] == scattered[static_cast<size_t>(s.B) - 1];
  EXPECT_EQ(equal, kept);
}

// ByPosition pairs by index alone, so B rows 4 and 5 become B-only steps, and OtherRow is 0 for A
// row 4, which does not exist.
TEST(RowAlignment, ByPositionPairsEachRowWithItsOwn) {
  const RowAlignment alignment = RowAlignment::ByPosition(GridOf(Entries(3)), GridOf(Entries(5)));
  EXPECT_EQ(alignment.Steps(), (std::vector<RowStep>{{1, 1}, {2, 2}, {3, 3}, {0, 4}, {0, 5}}));
  EXPECT_EQ(alignment.OnlyInOther(), 2);
  EXPECT_EQ(alignment.OtherRow(4), 0);
}

}  // namespace
