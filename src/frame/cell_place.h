// SPDX-License-Identifier: GPL-3.0-or-later
// How every message names a cell: by its record as column 0 shows it and by its column and
// title, as diff does; and where the cell came from grid text or a workbook applied to the
// page, also by its row or its name there, as an editor or a spreadsheet shows it.
#pragma once

#include <cstddef>
#include <string>

namespace ot {

class TEditorState;

// Where the cells of a page came from, as far as a message about one of them says.
enum class CellSource { Table, GridText, Workbook };

// "record N, column C (title)": the record as column 0 of the row shows it (RecordName), the
// column's title (UTF-8). From GridText ", row R of the grid text" follows, from Workbook
// ", cell B4 of the workbook" (GridPlace), and the record is column 0's number alone. The
// title row is "the title row"; a row past the page's grid is "record R", as apply numbers
// the rows it adds.
std::string CellPlace(const TEditorState& state, int page, int col, int row,
                      CellSource source = CellSource::Table);

// Where a cell of grid row `row` (the title row being 0) lies in the grid text or workbook
// applied: "row R of the grid text" with R counted from 1, the title row being row 1, as
// editors and spreadsheets count them; "cell B4 of the workbook"; empty for Table.
std::string GridPlace(CellSource source, int col, int row);

// The same in Chinese, for the window: "记录 5 第 2 栏 (地图号)" (the record's grid row
// follows as "(第 38 行)" where column 0 numbers within blocks), then ", 文本第 R 行" or
// ", 工作簿的 B4 格"; the title row is "标题行".
std::string CellPlaceLocal(const TEditorState& state, int page, int col, int row,
                           CellSource source = CellSource::Table);
// "文本第 R 行", "工作簿的 B4 格"; empty for Table.
std::string GridPlaceLocal(CellSource source, int col, int row);

// A spreadsheet's name of a cell: "C4" for column 2, row 3 (both from 0).
std::string SheetCellName(size_t col, size_t row);

}  // namespace ot
