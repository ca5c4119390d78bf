// SPDX-License-Identifier: GPL-3.0-or-later
// Movereq.bmd: the move requests, 36 records of 80 bytes behind a four-byte count of the
// records in use, which is stored plain and recomputed by every Save.
#include <memory>

#include "frame/cells.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kHeaderSize = 4;
constexpr int32_t kRecordLength = 80;
constexpr int32_t kRecords = 36;

constexpr auto kFields = Sequence(Signed("序号", 4), Text("中文地图名", 32),
                                   Text("英文地图名", 32), Signed("所需等级", 4),
                                   Signed("所需费用", 4), Signed("Gate编号", 4).Naming(kGatePage));

// The entry count, shown after Open.
constexpr ShownWord kWords[] = {
    {.Offset = 0, .Box = "MovereqEdit", .Before = "MoveReq.bmd有", .After = "项数据"}};

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .FileSize = kHeaderSize + kRecords * kRecordLength,
    .Scrambled = {kHeaderSize, kRecords * kRecordLength, kRecordLength},
    .RecordStart = kHeaderSize,
    .RecordLength = kRecordLength,
    .Records = kRecords,
    .Fields = kFields,
    .Numbering = RowNumbering::FromOne,
    .Words = kWords,
}};

constexpr TableDeclaration kMoveRequests = {.Page = kMovereqPage,
                                            .FileName = "Movereq.bmd",
                                            .Layouts = kLayouts,
                                            .NoteBox = "MovereqEdit",
                                            .StartNote = "支持版本:98C->1.X Movereq.bmd"};

// The entry count is a value the table computes itself.
class MovereqTable : public RecordTable {
 public:
  MovereqTable() : RecordTable(kMoveRequests) {}

 protected:
  void CompleteImage(TEditorState& state, int, std::vector<uint8_t>& image) const override {
    // A row is in use by its texts, not its values: " 0" and "00" count although they
    // convert to 0. Only a save that converted every cell reaches this point.
    const StringGrid& grid = Grid(state);
    int32_t inUse = 0;
    for (int r = 1; r <= kRecords; ++r)
      if (CellText(grid, 1, r) != "0" || !CellText(grid, 2, r).empty()) ++inUse;
    PutLow(image.data(), 4, inUse);
  }
};

}  // namespace

std::unique_ptr<TableUnit> MakeMovereqTable() { return std::make_unique<MovereqTable>(); }

}  // namespace ot
