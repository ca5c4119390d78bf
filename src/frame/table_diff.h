// SPDX-License-Identifier: GPL-3.0-or-later
// Two opened tables compared by record and field, for `ot-table diff` and the window's
// compare: the cells that differ, and the bytes that differ where no column looks (check
// values, unknown bytes, bytes behind a text's terminator, file headers and trailers).
// Records are paired by their row; in a table whose rows may change (the message file) the
// entries are aligned as diff(1) aligns lines (row_alignment.h), and the entries that only
// one side holds are reported as added or removed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/errors.h"
#include "frame/grid_search.h"
#include "frame/row_alignment.h"
#include "frame/schema.h"

namespace ot {

class TEditorState;

enum class DifferenceKind : uint8_t { Cell, Bytes, Added, Removed };

struct TableDifference {
  DifferenceKind Kind = DifferenceKind::Cell;
  // The grid row of the record; 0 for bytes outside every record.
  int Row = 0;
  // Where, for people: the record as column 0 shows it (with its grid row where column 0
  // numbers within blocks and repeats), or "header", "trailer", "after record N" for bytes
  // outside the records.
  std::string Record;
  int Col = 0;  // the grid column of a cell; 0 otherwise
  // UTF-8: the column's title (Cell); "byte 4" or "bytes 4-7", counted from the start of the
  // record or of the bytes outside the records (Bytes); "added" or "removed".
  std::string Title;
  // Cell: the two texts (code page 936). Bytes: each side's bytes in hexadecimal ("1A 2B"),
  // empty where that side has none. Added, Removed: the entry's cells from column 1 on as
  // one CSV line (code page 936), on the side that holds it.
  std::string A, B;
  // Bytes: how many bytes the run holds.
  size_t ByteCount = 0;
};

// The table and layout a page shows.
struct ShownTable {
  int Page = -1;
  int Layout = -1;
  std::string_view Table;       // "Gate.bmd"
  std::string_view LayoutName;  // as `ot-table info` names it
};
// Nullopt for a page without a table or without a layout shown.
std::optional<ShownTable> ShownTableOf(const TEditorState& state, int page);

// Where a difference lies, as a diff names it: the record shown in a data row, as column 0
// shows it (with its grid row where column 0 numbers within blocks and repeats); a column's
// title (UTF-8).
std::string RecordName(const TEditorState& state, int page, int row);
std::string ColumnName(const TEditorState& state, int page, int col);
// Bytes in hexadecimal, "1A 2B".
std::string HexText(std::span<const uint8_t> bytes);
// The cells of a data row from column 1 on, as one CSV line (code page 936), as an added or
// removed entry shows.
std::string RowLine(const StringGrid& grid, int row);
// For each byte of a record, whether a column shows it in any of the records given (the same
// record in several files): a number field's bytes, a text field's bytes up to its
// terminator, the bytes of a column the table computes itself.
std::vector<uint8_t> ShownBytes(std::span<const Field> fields,
                                std::initializer_list<std::span<const uint8_t>> records);

// Two pages that cannot be compared: not the same table and layout, or not opened.
class TableMismatch : public OtError {
 public:
  using OtError::OtError;
};

// The differences of page pageB of b against page pageA of a, in file order: for each
// record its cells by column, then its hidden bytes; bytes outside the records where they
// lie. Empty when the tables are the same byte for byte. Throws TableMismatch unless both
// pages show the same table and layout.
std::vector<TableDifference> DiffTables(const TEditorState& a, int pageA, const TEditorState& b,
                                        int pageB);

// The bytes of a page's file that no cell shows, for `ot-table textconv`: as Bytes
// differences in file order whose A holds the bytes (B empty), in runs of at most maxRun
// bytes; runs whose bytes are all zero are left out. Empty when the page shows no file.
std::vector<TableDifference> HiddenBytes(const TEditorState& state, int page, size_t maxRun);

// A page's grid against the grid of another file of its table and layout, cell by cell, as
// the window's compare marks it: the data cells (rows and columns from 1) whose texts
// differ from those of the row the alignment pairs their row with, and every data cell of a
// row paired with none.
bool CellDiffers(const StringGrid& grid, const StringGrid& other, const RowAlignment& rows,
                 int col, int row);
size_t CountCellDifferences(const StringGrid& grid, const StringGrid& other,
                            const RowAlignment& rows);
// The next differing data cell in row-major order after `from` (forward) or before it,
// wrapping around the grid once, as FindCell steps; nullopt when no cell differs.
std::optional<CellPos> NextCellDifference(const StringGrid& grid, const StringGrid& other,
                                          const RowAlignment& rows, CellPos from, bool forward);

}  // namespace ot
