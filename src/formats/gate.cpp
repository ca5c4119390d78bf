// SPDX-License-Identifier: GPL-3.0-or-later
// Gate.bmd: the table of gates, nine unsigned bytes per record, in a 100-record layout
// (900 bytes) and a 256-record layout (2304 bytes), told apart by size on Open and by the
// grid's row count on Save. Export writes a text list.
#include <memory>

#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr auto kFields = Sequence(
    Unsigned("标记", 1), Unsigned("地图号", 1), Unsigned("范围坐标X1", 1),
    Unsigned("范围坐标Y1", 1), Unsigned("范围坐标X2", 1), Unsigned("范围坐标Y2", 1),
    Unsigned("目标门号", 1).Naming(kGatePage), Unsigned("方向", 1), Unsigned("等级限制", 1));

constexpr std::string_view kListHeader =
    "//编号 标记 地图号 范围坐标X1 范围坐标Y1 范围坐标X2 范围坐标Y2 目标门号 方向 等级限制";

// The two layouts differ in their record count and their texts alone.
constexpr RecordLayout Gates(RecordLayout layout, int32_t records) {
  layout.Fields = kFields;
  layout.ListHeader = kListHeader;
  return ScrambledRecords(layout, 9, records, 0);
}

constexpr RecordLayout kLayouts[] = {
    Gates({.Name = "97 to 99B+",
           .OpenNote = "//Ver:97->99B+ gate.bmd",
           .ListVersion = "//gate.bmd 97->99B+"},
          100),
    Gates({.Name = "1.X", .OpenNote = "//Ver:1.X gate.bmd", .ListVersion = "//gate.bmd 1.X"}, 256),
};

constexpr TableDeclaration kGates = {.Page = kGatePage,
                                     .FileName = "Gate.bmd",
                                     .Layouts = kLayouts,
                                     .Choice = LayoutChoice::RowCount,
                                     .NoteBox = "GateEdit",
                                     .StartNote = "支持版本:97->1.X Gate.bmd",
                                     .RecordWord = "门",
                                     .Export = ExportKind::TextList};

}  // namespace

std::unique_ptr<TableUnit> MakeGateTable() { return std::make_unique<RecordTable>(kGates); }

}  // namespace ot
