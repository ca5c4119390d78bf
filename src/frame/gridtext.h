// SPDX-License-Identifier: GPL-3.0-or-later
// A grid as CSV (RFC 4180) or TSV text and back: the interchange of ot-table dump and apply
// and of the window's CSV export, import and clipboard.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/grid.h"

namespace ot {

class TEditorState;

enum class GridFormat { Csv, Tsv };
// Utf8 converts cells from and to code page 936; Gbk passes the bytes unconverted.
enum class GridEncoding { Utf8, Gbk };

using GridRows = std::vector<std::vector<std::string>>;

// Every cell of the grid, title row first, column 0 included. CSV lines end in CR LF, TSV
// lines in LF. A field holding the separator (comma or tab), a double quote or a line break
// is quoted, its quotes doubled, as spreadsheets write it. Throws DataError for a cell that
// cannot be written (not valid code page 936 in Utf8), naming its row in the text (from 1)
// and its column.
std::string WriteGridText(const StringGrid& grid, GridFormat format, GridEncoding encoding);
// The same of a page's grid, naming a cell that cannot be written as every message names a
// page's cell (CellPlace: its record and column).
std::string WriteGridText(const TEditorState& state, int page, GridFormat format,
                          GridEncoding encoding);
// Writes rows of cells (code page 936 bytes) the same way.
std::string WriteRowsText(const GridRows& rows, GridFormat format, GridEncoding encoding);
// Writes columns left to right of the grid's rows listed, in the order listed, the same way
// (a cell outside the grid is written empty), straight from the grid. A cell that cannot be
// written is named as a cell of the page when the grid is the page's (state given), or else
// by its row (from 1) and column within the text written.
std::string WriteCellsText(const StringGrid& grid, std::span<const int> rows, int left, int right,
                           GridFormat format, GridEncoding encoding,
                           const TEditorState* state = nullptr, int page = -1);

// Parses grid text into rows of cells (code page 936 bytes). A field that begins with a
// double quote is quoted: it ends at the next lone quote, "" in it stands for one quote, and
// it may hold separators and line breaks. Inside an unquoted field a quote is an error in
// CSV and taken as it stands in TSV, as spreadsheets read it. Accepts LF and CR LF line ends
// and a UTF-8 byte-order mark (Utf8 only). Throws DataError naming the line for unbalanced
// quotes, a NUL byte, a lone CR, or text that is not valid in the encoding.
GridRows ReadGridText(std::string_view text, GridFormat format, GridEncoding encoding);

// Where grid text comes from, a piece at a time: fills at most size bytes at data and returns
// how many it filled, 0 at the end of the text; throws to stop the read.
using GridTextReader = std::function<size_t(char* data, size_t size)>;

// The most bytes a grid text of the page can take: each of its rows as wide as a row of it
// can be written (every cell at its field's width, in UTF-8, quoted, its quotes doubled), or
// for a table whose rows may change the text of the largest file it can be.
size_t MaxGridTextSize(const TEditorState& state, int page);

// Replaces the data cells of a page's grid by the cells of grid text, as ApplyGridRows does,
// in one pass: the text is read once, a piece at a time, its cells take at most its size
// plus one byte until they reach the grid, and the read stops at the first row or column past
// the grid's shape, at a first row that is not the grid's title row, and at the first byte
// past MaxGridTextSize. Throws DataError for malformed text or a wrong shape, before any cell
// changes.
void ApplyGridText(TEditorState& state, int page, std::string_view text, GridFormat format,
                   GridEncoding encoding);
void ApplyGridText(TEditorState& state, int page, const GridTextReader& read, GridFormat format,
                   GridEncoding encoding);

// Replaces the data cells of a page's grid (rows from 1, columns from 1) by the rows read,
// whose first row must be the grid's title row and whose column 0 is ignored. The rows must have the grid's shape: exactly
// as many rows as the grid (tables of fixed records) or any number of data rows (tables
// whose rows may change, numbered afresh from 1 in column 0), each with the grid's column
// count. Throws DataError otherwise, before any cell changes.
void ApplyGridRows(TEditorState& state, int page, const GridRows& rows);

}  // namespace ot
