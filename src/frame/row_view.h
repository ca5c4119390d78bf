// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a page's view shows: the data rows of a grid in the user's sort order, less the
// rows a column filter hides. The grid keeps its own order, which is the file's; a view only
// maps its rows to the grid's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/grid.h"

namespace ot {

// A test of a number column's filter box: "5" or "=5", "!=0", ">10", ">=10", "<3", "<=3",
// and the range "10-20" (both ends included); numbers in decimal or as "$1F" / "0x1F".
struct NumberTest {
  enum class Op : uint8_t { Eq, Ne, Lt, Le, Gt, Ge, Range };
  Op Operation = Op::Eq;
  int64_t A = 0;
  int64_t B = 0;  // the upper end of a range
};

// The test a filter text asks for, or nullopt when it is none (then it is matched as text).
std::optional<NumberTest> ParseNumberTest(std::string_view text);
// Whether a cell passes the test; a cell that holds no number passes none.
bool PassesNumberTest(const NumberTest& test, std::string_view cell);

// One column's filter box. Text (UTF-8, as typed) is matched as part of the cell, ASCII
// letters in either case; in a number column a text that is a number test is that test.
struct ColumnFilter {
  int Col = 0;
  std::string Text;
  bool NumberColumn = false;
  // Chosen from the column's distinct values: the cell must be one of Values (code page 936,
  // whole cells), and Text only says what was chosen.
  bool ByValues = false;
  std::vector<std::string> Values;
};

// A filter prepared once for a pass over many rows.
class RowFilter {
 public:
  explicit RowFilter(std::span<const ColumnFilter> filters);
  bool Empty() const { return columns_.empty(); }
  // Whether data row `row` passes every column's filter (empty filters pass everything).
  bool Passes(const StringGrid& grid, int row) const;

 private:
  struct Column {
    int Col;
    std::string Text;
    std::optional<NumberTest> Test;
    bool ByValues = false;
    std::vector<std::string> Values;  // sorted, for a binary search
  };
  std::vector<Column> columns_;
};

enum class SortOrder : uint8_t { File, Ascending, Descending };

struct SortKey {
  int Col = 0;
  SortOrder Order = SortOrder::File;
  bool Numeric = false;  // numbers by value (cells without a number last); else by bytes
};

// The data rows (1 to RowCount-1) that pass the filter, in the order of the sort; rows that
// compare equal keep the file's order.
std::vector<int> ViewRows(const StringGrid& grid, const RowFilter& filter, SortKey sort);

}  // namespace ot
