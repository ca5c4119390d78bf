// SPDX-License-Identifier: GPL-3.0-or-later
// Values that Save stores other than as they were typed: a number outside its field's range
// keeps its low bytes (300 in a one-byte field is stored as 44), a text longer than its field
// is cut. Save writes exactly what it always writes; this unit only says beforehand what that
// will be, so that the window can mark such cells as they are typed and ot-table apply can
// list them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/cell_place.h"
#include "frame/grid.h"
#include "frame/schema.h"

namespace ot {

class TEditorState;
class TableUnit;

enum class StoreKind : uint8_t {
  AsTyped,      // Open would show the cell's text again after Save (or Save reads no value)
  Differently,  // Save stores another value: Stored holds it
  Refused,      // Save refuses the cell: a number the integer conversion rejects, or a text
                // too long for a table that does not cut texts
};

struct CellStore {
  StoreKind Kind = StoreKind::AsTyped;
  std::string Stored;  // Differently: the value as Open would show it (code page 936)
};

// How Save stores a cell's text (code page 936) in its field. cutsLongTexts: whether the
// table cuts a text longer than its field (else it refuses it).
CellStore HowStored(const Field& field, std::string_view cell, bool cutsLongTexts);

// Whether a unit's Save cuts a text longer than its field: the tables of fixed records do;
// a table whose texts are as long as a length field says refuses such a text instead.
bool CutsLongTexts(const TableUnit& unit);

// The text Open shows for a field of a record (code page 936): a number in decimal, a text up
// to its terminator (a text field is read no further than the record goes); nullopt for a
// field of no kind, or a number that lies past the record's end.
std::optional<std::string> FieldText(const Field& field, std::span<const uint8_t> record);

// A data cell that Save stores differently: its grid position, the text typed and the value
// stored (code page 936), and the title of its column (UTF-8).
struct StoredDifferently {
  int Col = 0;
  int Row = 0;
  std::string Typed;
  std::string Stored;
  std::string_view Title;
};

// Every data cell of a page's grid that Save would store differently, row by row, each row
// from left to right; empty when the page shows no layout.
std::vector<StoredDifferently> FindStoredDifferently(const TEditorState& state, int page);

// The number cells of a page that Save would refuse (the integer conversion rejects them):
// how many, and the first in the order Save reads them (the one it would stop at).
struct RefusedNumbers {
  size_t Count = 0;
  int Col = 0;
  int Row = 0;
  std::string_view Title;  // of the first one's column (UTF-8)
};
RefusedNumbers FindRefusedNumbers(const TEditorState& state, int page);

// One line per value of a page, "record N, column C (title): 'typed' is stored as 'stored'"
// (CellPlace: with the row or cell of the grid text or workbook the values came from; texts in
// UTF-8, control characters escaped), at most `limit` of them, then "and N more".
std::vector<std::string> DescribeStoredDifferently(const TEditorState& state, int page,
                                                   const std::vector<StoredDifferently>& values,
                                                   CellSource source = CellSource::Table,
                                                   size_t limit = 20);

}  // namespace ot
