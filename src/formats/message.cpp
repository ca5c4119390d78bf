// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/message.h"

#include "frame/editor_state.h"
#include "frame/entry_table.h"

namespace ot {
namespace {

// An entry: its head, then its text, as long as the length byte says. The length is the
// text's, which Save computes; the text is at most as long as a length byte can count.
constexpr auto kFields =
    Sequence(Unsigned("信息序号", 1), Unsigned("信息类型", 1), TextLength("信息长度", 1, 4),
             Padding{1},  // the spare byte, written as 0
             Text("信息内容", 255));

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .TextKey = 0x5E,
    .RecordStart = 28,  // the header, kept as it is
    .RecordLength = 4 + 255,
    .Count = RecordCount::ToEndOfFile,
    .TrailerMax = 1,  // a single byte after the last entry belongs to no entry
    .Fields = kFields,
    .Numbering = RowNumbering::FromOne,
}};

constexpr EntryDeclaration kMessages = {.Page = kMessagePage,
                                        .FileName = "Message.wtf",
                                        .Layouts = kLayouts,
                                        .Nouns = {"Wtf信息文件", "信息文件", "信息"}};

}  // namespace

std::unique_ptr<TableUnit> MakeMessageFile() { return std::make_unique<EntryTable>(kMessages); }

}  // namespace ot
