// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog.bmd: the dialogues, 200 records of 1024 bytes: a text, a count and five event
// numbers (signed), an unknown text and ten sub-texts.
#include <memory>

#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kRecordLength = 1024;
constexpr int32_t kRecords = 200;

constexpr auto kFields = Sequence(
    Text("文本内容", 300), Signed("子文本数量", 4), Signed("触发事件编号1", 4),
    Signed("触发事件编号2", 4), Signed("触发事件编号3", 4), Signed("触发事件编号4", 4),
    Signed("触发事件编号5", 4), Text("unknown_c60", 60), Text("子文本内容1", 64),
    Text("子文本内容2", 64), Text("子文本内容3", 64), Text("子文本内容4", 64),
    Text("子文本内容5", 64), Text("子文本内容6", 64), Text("子文本内容7", 64),
    Text("子文本内容8", 64), Text("子文本内容9", 64), Text("子文本内容10", 64));

// One layout: the marker names it in the title row, and Save never tests it. Text cells pass
// through the page's edit box, which keeps the last one.
constexpr RecordLayout kLayouts[] = {
    ScrambledRecords({.Name = "one layout",
                      .Fields = kFields,
                      .Marker = "文本内容 //Ver 97->1.x Dialog.bmd",
                      .TextPassBox = "DialogEdit"},
                     kRecordLength, kRecords, 0)};

constexpr TableDeclaration kDialogs = {
    .Page = kDialogPage,
    .FileName = "Dialog.bmd",
    .Layouts = kLayouts,
    .MarkerCol = 1,
    .StartRows = kRecords + 1};

}  // namespace

std::unique_ptr<TableUnit> MakeDialogTable() { return std::make_unique<RecordTable>(kDialogs); }

}  // namespace ot
