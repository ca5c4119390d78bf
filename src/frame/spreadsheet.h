// SPDX-License-Identifier: GPL-3.0-or-later
// A grid as a spreadsheet workbook (xlsx) and back, for ot-table dump and apply and the
// window's spreadsheet export and import. Typed cells are what keep a table safe in a
// spreadsheet program: text columns are text cells, which a spreadsheet never turns into
// numbers, dates or formulas, and number columns are numbers. Written with libxlsxwriter;
// read with minizip and expat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/grid.h"
#include "frame/gridtext.h"

namespace ot {

class TEditorState;

// Every cell of a page's grid, title row first, column 0 included, as a workbook of one sheet:
// the title row bold and frozen, each column as wide as its widest text. In the columns that
// hold numbers (NumberColumnsOfPage) the cells that are plain decimal integers are number
// cells, any other text stays a text cell. Cells are converted from code page 936; a cell
// that is not valid code page 936 throws DataError naming it (CellPlace). Throws FileError
// when the workbook cannot be made.
std::string WriteGridWorkbook(const TEditorState& state, int page);

// The first sheet of a workbook as rows of cells (code page 936) for a page's grid, from its
// first row (the title row) to its last row that holds a value, each row as long as the
// longest: a text cell as it stands, a number cell as its integer text, an empty cell empty.
// In the data cells (rows and columns from 1) a number in a column of the page that does not
// hold numbers, a number with a fraction, a true/false cell, an error and a date are refused
// with DataError naming the cell (its record and column, and its name in the sheet: "record
// 2, column 3 (title), cell D4 of the workbook"); so is a text that code page 936 cannot
// store. Throws DataError for bytes that are not a workbook.
GridRows ReadGridWorkbook(std::string_view bytes, const TEditorState& state, int page);

// Which columns of a page's grid hold numbers: column 0 (the record numbers) and those of the
// number fields of the layout shown.
std::vector<bool> NumberColumnsOfPage(const TEditorState& state, int page);

// A plain decimal integer, which a number cell holds exactly and a spreadsheet shows and
// writes as it is: no sign but a leading minus, no leading zero, at most 15 digits, not "-0".
bool IsPlainInteger(std::string_view text);

// Whether a file name or a --format value means a workbook: ends in ".xlsx", any case.
bool IsWorkbookName(std::string_view name);

}  // namespace ot
