// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/table_unit.h"

#include <algorithm>
#include <limits>

#include "frame/editor_state.h"
#include "frame/recognition.h"

namespace ot {

// The default message names the unit's own FileName, so every unit that does not override it gets
// a fitting text.
std::string TableUnit::NotSavedMessage(const TEditorState&) const {
  return "本页尚未打开" + std::string(FileName()) + "表格,没有可保存的数据.";
}

ExportKind TableUnit::ExportKindOf(const TEditorState&) const { return ExportKind::TableFile; }

std::string TableUnit::ExportTextList(TEditorState&) { return {}; }

// By default no record bytes are known. BytesOutsideRecords then finds no records, and ShownBytes
// has nothing to mark for such a unit.
std::optional<std::span<const uint8_t>> TableUnit::RecordBytes(const TEditorState&, int) const {
  return std::nullopt;
}

std::optional<std::span<const uint8_t>> TableUnit::FileImage(const TEditorState&) const {
  return std::nullopt;
}

std::string_view TableUnit::Extension() const { return ExtractFileExt(FileName()); }

// A layout index of -1, or one past Layouts(), yields an empty span, so NumberColumns and
// MergedColumns return nothing.
std::span<const Field> TableUnit::Columns(const TEditorState& state) const {
  const int layout = CurrentLayout(state);
  const auto layouts = Layouts();
  if (layout < 0 || static_cast<size_t>(layout) >= layouts.size()) return {};
  return layouts[static_cast<size_t>(layout)].Fields;
}

// Grid columns are counted from 1 because column 0 holds the row number. For fields [text, number,
// number] this returns {2, 3}.
std::vector<int> TableUnit::NumberColumns(const TEditorState& state) const {
  std::vector<int> columns;
  int c = 1;
  for (const Field& f : Columns(state)) {
    if (f.IsNumber()) columns.push_back(c);
    ++c;
  }
  return columns;
}

// For layouts of 3 and 5 fields this gives 6: the widest layout plus column 0.
int TableUnit::StartColumns() const {
  size_t widest = 0;
  for (const RecordLayout& l : Layouts()) widest = std::max(widest, l.Fields.size());
  return static_cast<int>(widest) + 1;
}

bool TableUnit::VariableRows() const {
  for (const RecordLayout& l : Layouts())
    if (l.AnySize()) return true;
  return false;
}

// Only the first layout's fields shape a new row.
std::vector<std::string> TableUnit::BlankRow() const {
  std::vector<std::string> cells;
  const auto layouts = Layouts();
  if (layouts.empty()) return cells;
  for (const Field& f : layouts[0].Fields)
    cells.emplace_back(f.IsNumber() || f.LengthOf > 0 ? "0" : "");
  return cells;
}

std::vector<OutsideBytes> BytesOutsideRecords(const TEditorState& state, int page) {
  std::vector<OutsideBytes> runs;
  const TableUnit* unit = state.UnitOfPage(page);
  const StringGrid* grid = state.GridOfPage(page);
  if (!unit || !grid) return runs;
  const int layout = unit->CurrentLayout(state);
  const std::optional<std::span<const uint8_t>> image = unit->FileImage(state);
  if (layout < 0 || !image) return runs;
  const RecordLayout& l = unit->Layouts()[static_cast<size_t>(layout)];
  // Entries: every one of the file (as many as it holds, however many rows the grid has now).
  const int rows = l.AnySize() ? std::numeric_limits<int>::max() : l.Records;
  size_t end = 0;
  int before = 0;
  // Fixed layouts visit exactly l.Records rows and skip unknown records. Entry layouts stop at the
  // first unknown one. end takes the max, so overlapping records never move it back.
  for (int row = 1; row <= rows; ++row) {
    const std::optional<std::span<const uint8_t>> record = unit->RecordBytes(state, row);
    if (!record && l.AnySize()) break;
    if (!record || record->data() < image->data()) continue;
    const auto offset = static_cast<size_t>(record->data() - image->data());
    // For example, a 100-byte image with records at 16, 44 and 72, each 28 bytes long, gives one
    // run {0, 16, After 0}. It gives no trailer, because end reaches 100.
    if (offset > end) runs.push_back({end, offset - end, before, false});
    end = std::max(end, offset + record->size());
    before = row;
  }
  if (end < image->size()) runs.push_back({end, image->size() - end, before, true});
  return runs;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  size_t size = 0;
  // Each line needs 2 more bytes for CR LF. An empty list gives an empty string.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace ot
