// SPDX-License-Identifier: GPL-3.0-or-later
// Text.bmd: the client's texts, 300 bytes each, 1500 in the 99J/99B+ layout and 2048 in the
// 1.x layout, named by the version marker in cell (1,0).
#include <memory>

#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kRecordLength = 300;

constexpr auto kFields = Sequence(Text("文本内容", kRecordLength));

// The two layouts differ in their record count and their marker alone. The text passes
// through the page's edit box, which keeps the last one.
constexpr RecordLayout Texts(std::string_view name, int32_t records, std::string_view marker) {
  return ScrambledRecords({.Name = name,
                           .Fields = kFields,
                           .Numbering = RowNumbering::FromOne,
                           .Marker = marker,
                           .TextPassBox = "TextEdit"},
                          kRecordLength, records, 0);
}

constexpr RecordLayout kLayouts[] = {
    Texts("99J, 99B+", 1500, "文本内容 //Ver 99J,99B+ Text.bmd"),
    Texts("1.x", 2048, "文本内容 //Ver 1.x Text.bmd"),
};

// The start title names the versions and is no marker: before any Open nothing is saved.
constexpr StartTitle kStartTitles[] = {{1, "文本内容              支持版本 99J->1.X"}};

constexpr TableDeclaration kTexts = {.Page = kTextPage,
                                     .FileName = "Text.bmd",
                                     .Layouts = kLayouts,
                                     .Choice = LayoutChoice::Marker,
                                     .MarkerCol = 1,
                                     .StartTitles = kStartTitles};

}  // namespace

std::unique_ptr<TableUnit> MakeTextTable() { return std::make_unique<RecordTable>(kTexts); }

}  // namespace ot
