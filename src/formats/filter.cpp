// SPDX-License-Identifier: GPL-3.0-or-later
// Filter.bmd: the chat filter, 1000 texts of 20 bytes, followed by a check value that is
// stored plain, carried through unchanged and shown in hexadecimal after Open.
#include <memory>

#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kRecordLength = 20;
constexpr int32_t kRecords = 1000;
constexpr int32_t kRecordBytes = kRecordLength * kRecords;

constexpr auto kFields = Sequence(Text("文本内容     支持版本:97->1.X", kRecordLength));

// The check value, shown after Open.
constexpr ShownWord kWords[] = {{.Offset = kRecordBytes, .Box = "FilterCrcOldEdit", .Hex = true}};

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .FileSize = kRecordBytes + 4,
    .Scrambled = {0, kRecordBytes, kRecordLength},  // the check value is stored plain
    .RecordStart = 0,
    .RecordLength = kRecordLength,
    .Records = kRecords,
    .Fields = kFields,
    .Numbering = RowNumbering::FromZero,
    .Words = kWords,
    // The text passes through the text page's edit box, which keeps the last one.
    .TextPassBox = "TextEdit",
}};

constexpr TableDeclaration kFilters = {
    .Page = kFilterPage, .FileName = "Filter.bmd", .Layouts = kLayouts};

}  // namespace

std::unique_ptr<TableUnit> MakeFilterTable() { return std::make_unique<RecordTable>(kFilters); }

}  // namespace ot
