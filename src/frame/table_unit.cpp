// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/table_unit.h"

#include "frame/editor_state.h"
#include "frame/recognition.h"

namespace ot {

std::string TableUnit::NotSavedMessage(const TEditorState&) const {
  return "本页尚未打开" + std::string(FileName()) + "表格,没有可保存的数据.";
}

ExportKind TableUnit::ExportKindOf(const TEditorState&) const { return ExportKind::TableFile; }

std::string TableUnit::ExportTextList(TEditorState&) { return {}; }

std::optional<std::span<const uint8_t>> TableUnit::RecordBytes(const TEditorState&, int) const {
  return std::nullopt;
}

std::optional<std::span<const uint8_t>> TableUnit::FileImage(const TEditorState&) const {
  return std::nullopt;
}

std::string_view TableUnit::Extension() const { return ExtractFileExt(FileName()); }

std::span<const Field> TableUnit::Columns(const TEditorState& state) const {
  const int layout = CurrentLayout(state);
  const auto layouts = Layouts();
  if (layout < 0 || static_cast<size_t>(layout) >= layouts.size()) return {};
  return layouts[static_cast<size_t>(layout)].Fields;
}

std::vector<int> TableUnit::NumberColumns(const TEditorState& state) const {
  std::vector<int> columns;
  int c = 1;
  for (const Field& f : Columns(state)) {
    if (f.IsNumber()) columns.push_back(c);
    ++c;
  }
  return columns;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  size_t size = 0;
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
