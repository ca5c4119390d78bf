// SPDX-License-Identifier: GPL-3.0-or-later
// References between tables: a field declared as naming a record of another table (by that
// record's column-0 number) is followed here over the tables open in an editor state: the
// record a cell names, every cell that names a record, and every value that names none.
// Only tables opened onto their pages count; a start grid names and is named by nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/editor_state.h"

namespace ot {

// A cell of a page's grid (core numbers: row 0 is the title row).
struct PageCell {
  int Page = -1;
  int Col = 0;
  int Row = 0;
  auto operator<=>(const PageCell&) const = default;
};

enum class ReferenceStatus {
  NotReference,  // the cell's field names no table (or the page shows no table)
  NotNumber,     // the cell holds no number the integer conversion takes
  TableNotOpen,  // no table is open on the page the field names
  Found,         // the named record is shown in row TargetRow of that page
  Dangling,      // that table holds no record of this number
};

struct ReferenceLookup {
  ReferenceStatus Status = ReferenceStatus::NotReference;
  int TargetPage = -1;
  int64_t Value = 0;   // the number as Save would store it in the field
  int TargetRow = -1;  // Found: the row of the named record
};

// What the cell (col, row) of a page names.
ReferenceLookup LookUpReference(const TEditorState& state, int page, int col, int row);

// The data rows of a page's open table keyed by their column-0 numbers, for many lookups:
// RowOf gives the first row showing a number, or -1.
class RecordNumbers {
 public:
  RecordNumbers(const TEditorState& state, int page);
  int RowOf(int64_t number) const;

 private:
  std::vector<std::pair<int64_t, int>> rows_;  // sorted by number, then row
};

// Every cell of every open table that names record `row` of the table on `page`, by page,
// row and column.
std::vector<PageCell> Referrers(const TEditorState& state, int page, int row);

struct DanglingReference {
  PageCell Cell;
  int TargetPage = -1;
  int64_t Value = 0;
};
// Every cell of the open table on `page` (or of every open table, page -1) that names a
// record its table does not hold, by page, row and column. A field naming a table that is
// not open marks nothing.
std::vector<DanglingReference> DanglingReferences(const TEditorState& state, int page = -1);

// The record shown in a data row of a page, in one line of the grid's code page 936 bytes:
// column 0's title and number, then each column's title and cell ("编号 5: 标记 1, 地图号 3").
std::string RecordLine(const TEditorState& state, int page, int row);

// "没有编号为 N 的门记录": what a dangling reference's mark says (UTF-8).
std::string DanglingText(const TEditorState& state, int targetPage, int64_t value);

}  // namespace ot
