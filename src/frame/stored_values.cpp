// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/stored_values.h"

#include <algorithm>
#include <cstdio>

#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/intconv.h"
#include "frame/table_unit.h"

namespace ot {
namespace {

// Text for a line on a terminal: UTF-8, with control characters escaped so that they can
// neither break the line nor reach the terminal.
std::string Printable(std::string_view cp936) {
  // The conversion is lossy, so bytes that are not valid code page 936 cannot stop the line. Bytes
  // of 0x80 and above are UTF-8 and pass through unchanged.
  const std::string utf8 = Cp936ToUtf8Lossy(std::string(cp936));
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      // Five chars hold "\x" plus two hex digits plus the terminator; ESC (0x1b) becomes "\x1b"
      // and DEL becomes "\x7f".
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

// A number that does not parse as int32 is refused. Otherwise it is AsTyped when StoredValue gives
// back the same value and Differently (in decimal) when it does not. A text is measured in code
// page 936 bytes: one exactly Width bytes long is AsTyped, and a longer one is cut to
// CutTextLength bytes or refused. Fields that are neither numbers nor texts are always AsTyped.
CellStore HowStored(const Field& field, std::string_view cell, bool cutsLongTexts) {
  if (field.IsNumber()) {
    const std::optional<int32_t> value = TryStrToInt(cell);
    if (!value) return {StoreKind::Refused, {}};
    const int64_t stored = StoredValue(field, *value);
    if (stored == *value) return {};
    return {StoreKind::Differently, std::to_string(stored)};
  }
  if (field.Kind == FieldKind::Text && cell.size() > static_cast<size_t>(field.Width)) {
    if (!cutsLongTexts) return {StoreKind::Refused, {}};
    return {StoreKind::Differently,
            std::string(cell.substr(0, CutTextLength(cell, static_cast<size_t>(field.Width))))};
  }
  return {};
}

// One field with a length field (LengthOf > 0) in any layout makes the whole unit refuse long
// texts rather than cut them.
bool CutsLongTexts(const TableUnit& unit) {
  for (const RecordLayout& l : unit.Layouts())
    for (const Field& f : l.Fields)
      if (f.LengthOf > 0) return false;
  return true;
}

std::optional<std::string> FieldText(const Field& field, std::span<const uint8_t> record) {
  // An Offset equal to the record size is allowed: room is 0, so a text field reads as empty and a
  // number field returns nullopt.
  if (field.Offset < 0 || static_cast<size_t>(field.Offset) > record.size()) return std::nullopt;
  const uint8_t* p = record.data() + field.Offset;
  const size_t room = record.size() - static_cast<size_t>(field.Offset);
  if (field.Kind == FieldKind::Text)
    return std::string(ReadTextField(p, std::min(room, static_cast<size_t>(field.Width))));
  // A number field needs all Width bytes inside the record; a text field is instead clipped to the
  // bytes that remain.
  if (!field.IsNumber() || room < static_cast<size_t>(field.Width)) return std::nullopt;
  const uint32_t value = GetUnsigned(p, field.Width);
  // Read back in the field's signedness: the stored value of the bits as unsigned.
  return std::to_string(StoredValue(field, static_cast<int32_t>(value)));
}

namespace {

// Calls visit(col, row, field, cell, store) for every data cell Save reads, in the order it
// reads them; nothing when the page shows no layout.
template <class Visit>
void ForEachSavedCell(const TEditorState& state, int page, Visit visit) {
  const TableUnit* unit = state.UnitOfPage(page);
  const StringGrid* grid = state.GridOfPage(page);
  if (!unit || !grid) return;
  const int layout = unit->CurrentLayout(state);
  const std::span<const Field> fields = unit->Columns(state);
  if (layout < 0 || fields.empty()) return;
  // Save reads the rows of the layout's records (every row for a table of entries).
  const RecordLayout& l = unit->Layouts()[static_cast<size_t>(layout)];
  // Row 0 is the header, so a fixed layout reads at most Records data rows. With Records = 10 and
  // a 15-row grid, rows is 11 and rows 1–10 are visited.
  const int rows = l.AnySize() ? grid->RowCount() : std::min(l.Records + 1, grid->RowCount());
  // Column 0 holds the record number, so grid column c maps to fields[c - 1], and columns past the
  // last field are not read.
  const int cols = std::min(static_cast<int>(fields.size()) + 1, grid->ColCount());
  // Computed once per page, because it scans every field of every layout.
  const bool cuts = CutsLongTexts(*unit);
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c < cols; ++c) {
      const Field& field = fields[static_cast<size_t>(c - 1)];
      const std::string_view cell = grid->Cells(c, r);
      visit(c, r, field, cell, HowStored(field, cell, cuts));
    }
  }
}

}  // namespace

std::vector<StoredDifferently> FindStoredDifferently(const TEditorState& state, int page) {
  std::vector<StoredDifferently> found;
  // Title is a string_view of the field's title, not a copy.
  ForEachSavedCell(state, page, [&](int c, int r, const Field& field, std::string_view cell, CellStore store) {
    if (store.Kind == StoreKind::Differently)
      found.push_back({c, r, std::string(cell), std::move(store.Stored), field.Title});
  });
  return found;
}

RefusedNumbers FindRefusedNumbers(const TEditorState& state, int page) {
  RefusedNumbers found;
  // Text cells can also be refused (too long), but only refused numbers are counted here.
  ForEachSavedCell(state, page, [&](int c, int r, const Field& field, std::string_view, const CellStore& store) {
    if (store.Kind != StoreKind::Refused || !field.IsNumber()) return;
    // The post-increment makes Count 0 only on the first match, so the position of the first
    // refused cell in Save's order is the one kept.
    if (found.Count++ == 0) {
      found.Col = c;
      found.Row = r;
      found.Title = field.Title;
    }
  });
  return found;
}

// With 25 values and limit 20, the result is 20 lines and then "and 5 more". With limit 0, only
// the "and N more" line appears.
std::vector<std::string> DescribeStoredDifferently(const TEditorState& state, int page,
                                                   const std::vector<StoredDifferently>& values,
                                                   CellSource source, size_t limit) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < values.size() && i < limit; ++i) {
    const StoredDifferently& v = values[i];
    lines.push_back(CellPlace(state, page, v.Col, v.Row, source) + ": '" + Printable(v.Typed) +
                    "' is stored as '" + Printable(v.Stored) + "'");
  }
  if (values.size() > limit) lines.push_back("and " + std::to_string(values.size() - limit) + " more");
  return lines;
}

}  // namespace ot
