// SPDX-License-Identifier: GPL-3.0-or-later
// Filter.bmd: the chat filter, 1000 texts of 20 bytes, followed by a check value that is
// stored plain, carried through unchanged and shown in hexadecimal after Open.
#include <cstdio>
#include <memory>

#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kRecordLength = 20;
constexpr int32_t kRecords = 1000;
constexpr int32_t kRecordBytes = kRecordLength * kRecords;

constexpr auto kFields = Sequence(Text("文本内容     支持版本:97->1.X", kRecordLength));

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .FileSize = kRecordBytes + 4,
    .Scrambled = {0, kRecordBytes, kRecordLength},  // the check value is stored plain
    .RecordStart = 0,
    .RecordLength = kRecordLength,
    .Records = kRecords,
    .Fields = kFields,
    .Numbering = RowNumbering::FromZero,
}};

class FilterTable : public RecordTable {
 public:
  FilterTable()
      : RecordTable({.Page = kFilterPage, .FileName = "Filter.bmd", .Layouts = kLayouts}) {}

  void Open(TEditorState& state, std::span<uint8_t> image, int layout) override {
    RecordTable::Open(state, image, layout);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X",
                  static_cast<unsigned>(GetU32(Image(0).data() + kRecordBytes)));
    state.FilterCrcOldEdit = hex;
  }

  std::vector<std::string_view> OpenEditBoxes() const override { return {"FilterCrcOldEdit"}; }

 protected:
  // The text passes through the text page's edit box, which keeps the last one.
  std::string* TextPassBox(TEditorState& state, int) const override { return &state.TextEdit; }
};

}  // namespace

std::unique_ptr<TableUnit> MakeFilterTable() { return std::make_unique<FilterTable>(); }

}  // namespace ot
