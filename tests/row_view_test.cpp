// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a view shows: number tests of filter boxes, text filters and sorting, all without
// touching the grid's own order.
#include "frame/row_view.h"

#include <gtest/gtest.h>

#include "support/support.h"

namespace {

using Op = ot::NumberTest::Op;

TEST(NumberTest, FilterTextsThatAreNumberTests) {
  struct Case {
    const char* text;
    Op op;
    int64_t a;
    int64_t b;
  } cases[] = {
      {"5", Op::Eq, 5, 0},           {"=5", Op::Eq, 5, 0},         {" == 5 ", Op::Eq, 5, 0},
      {"!=0", Op::Ne, 0, 0},         {"<>0", Op::Ne, 0, 0},        {">10", Op::Gt, 10, 0},
      {">=10", Op::Ge, 10, 0},       {"<3", Op::Lt, 3, 0},         {"<=3", Op::Le, 3, 0},
      {"10-20", Op::Range, 10, 20},  {"20-10", Op::Range, 10, 20}, {"-5--1", Op::Range, -5, -1},
      {"-5", Op::Eq, -5, 0},         {"0x1F", Op::Eq, 31, 0},      {">$10", Op::Gt, 16, 0},
      {"0x10-0x20", Op::Range, 16, 32},
  };
  for (const Case& c : cases) {
    const auto test = ot::ParseNumberTest(c.text);
    ASSERT_TRUE(test) << c.text;
    EXPECT_EQ(test->Operation, c.op) << c.text;
    EXPECT_EQ(test->A, c.a) << c.text;
    if (c.op == Op::Range) {
      EXPECT_EQ(test->B, c.b) << c.text;
    }
  }
  for (const char* text : {"", " ", "abc", ">", "<=x", "1-", "5 5", "99999999999", "=0x"})
    EXPECT_FALSE(ot::ParseNumberTest(text)) << text;
}

TEST(NumberTest, CellsPassByTheirValue) {
  const auto range = *ot::ParseNumberTest("10-20");
  for (const char* cell : {"10", "15", "20", "$14", "0x0A"})
    EXPECT_TRUE(ot::PassesNumberTest(range, cell)) << cell;
  for (const char* cell : {"9", "21", "", "abc", "-15"})
    EXPECT_FALSE(ot::PassesNumberTest(range, cell)) << cell;
  // A cell that holds no number passes no test, not even "!=".
  EXPECT_FALSE(ot::PassesNumberTest(*ot::ParseNumberTest("!=0"), "x"));
}

// Rows: 1 "b" 30, 2 "A" 5, 3 "a" 30, 4 "汉" x, 5 "c" 100.
ot::StringGrid Sample() {
  ot::StringGrid grid(3, 6);
  const char* texts[] = {"b", "A", "a", nullptr, "c"};
  const char* numbers[] = {"30", "5", "30", "x", "100"};
  for (int r = 1; r <= 5; ++r) {
    grid.Cells(0, r) = std::to_string(r - 1);
    grid.Cells(1, r) = texts[r - 1] ? texts[r - 1] : ottest::Gbk("汉");
    grid.Cells(2, r) = numbers[r - 1];
  }
  return grid;
}

TEST(ViewRows, FiltersAndSortsWithoutTouchingTheGrid) {
  const ot::StringGrid grid = Sample();
  struct Case {
    std::vector<ot::ColumnFilter> filters;
    ot::SortKey sort;
    std::vector<int> rows;
  } cases[] = {
      {{}, {}, {1, 2, 3, 4, 5}},
      {{{2, ">10", true}}, {}, {1, 3, 5}},
      {{{2, "30", true}}, {}, {1, 3}},
      {{{2, "3", false}}, {}, {1, 3}},  // a text column: contained
      {{{1, "a", false}}, {}, {2, 3}},  // ASCII letters in either case
      {{{1, "汉", false}}, {}, {4}},
      {{{1, "a", false}, {2, "<10", true}}, {}, {2}},
      {{{2, "abc", true}}, {}, {}},     // no number test: matched as text
      {{}, {2, ot::SortOrder::Ascending, true}, {2, 1, 3, 5, 4}},
      {{}, {2, ot::SortOrder::Descending, true}, {5, 1, 3, 2, 4}},
      {{}, {1, ot::SortOrder::Ascending, false}, {2, 3, 1, 5, 4}},
      {{}, {1, ot::SortOrder::Descending, false}, {4, 5, 1, 3, 2}},
      {{{2, "!=5", true}}, {2, ot::SortOrder::Ascending, true}, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    const ot::RowFilter filter(c.filters);
    EXPECT_EQ(ot::ViewRows(grid, filter, c.sort), c.rows)
        << (c.filters.empty() ? "" : c.filters[0].Text) << " sort column " << c.sort.Col;
  }
  EXPECT_EQ(grid.Cells(1, 1), "b");  // the grid keeps its order
}

// Rows that compare equal keep the file's order, however many there are: a sort that is
// stable only by chance keeps a handful in order (insertion sort on short runs) and mixes
// longer runs. Three values in 300 rows, each run of equals far longer than 16; by value,
// by bytes, ascending and descending, and the cells without a number after every number.
TEST(ViewRows, EqualRowsKeepTheFilesOrderInLongRuns) {
  constexpr int kRows = 300;
  ot::StringGrid grid(3, kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    const int k = (r * 7) % 3;  // the values interleaved through the file
    grid.Cells(1, r) = std::string(1, char('a' + k));
    grid.Cells(2, r) = r % 10 == 0 ? std::string("x") : std::to_string(k * 10);
  }
  const ot::RowFilter none({});
  for (const ot::SortKey& sort : {ot::SortKey{1, ot::SortOrder::Ascending, false},
                                  ot::SortKey{1, ot::SortOrder::Descending, false},
                                  ot::SortKey{2, ot::SortOrder::Ascending, true},
                                  ot::SortKey{2, ot::SortOrder::Descending, true}}) {
    SCOPED_TRACE(std::to_string(sort.Col) + (sort.Order == ot::SortOrder::Ascending ? " up" : " down"));
    const std::vector<int> rows = ot::ViewRows(grid, none, sort);
    ASSERT_EQ(rows.size(), size_t(kRows));
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::string_view a = grid.Cells(sort.Col, rows[i - 1]);
      const std::string_view b = grid.Cells(sort.Col, rows[i]);
      if (a == b) {
        EXPECT_LT(rows[i - 1], rows[i]) << "rows " << rows[i - 1] << " and " << rows[i] << " hold " << a;
      }
    }
  }
}

}  // namespace
