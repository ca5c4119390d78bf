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
    Unsigned("目标门号", 1), Unsigned("方向", 1), Unsigned("等级限制", 1));

constexpr RecordLayout Gates(std::string_view name, int32_t records, std::string_view note,
                             std::string_view listVersion) {
  RecordLayout layout = ScrambledRecords(name, 9, records, 0, kFields);
  layout.OpenNote = note;
  layout.ListHeader =
      "//编号 标记 地图号 范围坐标X1 范围坐标Y1 范围坐标X2 范围坐标Y2 目标门号 方向 等级限制";
  layout.ListVersion = listVersion;
  return layout;
}

constexpr RecordLayout kLayouts[] = {
    Gates("97 to 99B+", 100, "//Ver:97->99B+ gate.bmd", "//gate.bmd 97->99B+"),
    Gates("1.X", 256, "//Ver:1.X gate.bmd", "//gate.bmd 1.X"),
};

constexpr TableDeclaration kGates = {.Page = kGatePage,
                                     .FileName = "Gate.bmd",
                                     .Layouts = kLayouts,
                                     .Choice = LayoutChoice::RowCount,
                                     .NoteBox = "GateEdit",
                                     .StartNote = "支持版本:97->1.X Gate.bmd",
                                     .Export = ExportKind::TextList};

}  // namespace

std::unique_ptr<TableUnit> MakeGateTable() { return std::make_unique<RecordTable>(kGates); }

}  // namespace ot
