// SPDX-License-Identifier: GPL-3.0-or-later
// Gate.bmd: the table of gates, nine unsigned bytes per record, in a 100-record layout
// (900 bytes) and a 256-record layout (2304 bytes), told apart by size on Open and by the
// grid's row count on Save. Export writes a text list.
#include <memory>

#include "frame/cells.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr auto kFields = Sequence(
    Unsigned("标记", 1), Unsigned("地图号", 1), Unsigned("范围坐标X1", 1),
    Unsigned("范围坐标Y1", 1), Unsigned("范围坐标X2", 1), Unsigned("范围坐标Y2", 1),
    Unsigned("目标门号", 1), Unsigned("方向", 1), Unsigned("等级限制", 1));

constexpr RecordLayout Gates(std::string_view name, int32_t records, std::string_view note) {
  RecordLayout layout = ScrambledRecords(name, 9, records, 0, kFields);
  layout.OpenNote = note;
  return layout;
}

constexpr RecordLayout kLayouts[] = {
    Gates("97 to 99B+", 100, "//Ver:97->99B+ gate.bmd"),
    Gates("1.X", 256, "//Ver:1.X gate.bmd"),
};

class GateTable : public RecordTable {
 public:
  GateTable()
      : RecordTable({.Page = kGatePage,
                     .FileName = "Gate.bmd",
                     .Layouts = kLayouts,
                     .Choice = LayoutChoice::RowCount,
                     .NoteBox = "GateEdit",
                     .StartNote = "支持版本:97->1.X Gate.bmd"}) {}

  ExportKind ExportKindOf(const TEditorState&) const override { return ExportKind::TextList; }

  std::string ExportTextList(TEditorState& state) override {
    const int layout = CurrentLayout(state);
    const StringGrid& grid = Grid(state);
    std::vector<std::string>& lines = state.MemoTxt;
    lines.clear();
    lines.push_back(Cp936(
        "//编号 标记 地图号 范围坐标X1 范围坐标Y1 范围坐标X2 范围坐标Y2 目标门号 方向 等级限制"));
    lines.push_back(layout == 0 ? "//gate.bmd 97->99B+" : "//gate.bmd 1.X");
    const int records = kLayouts[layout].Records;
    for (int r = 1; r <= records; ++r) {
      std::string line(CellText(grid, 0, r));
      for (int c = 1; c <= 9; ++c) {
        line += ' ';
        line += CellText(grid, c, r);
      }
      lines.push_back(std::move(line));
    }
    return JoinCrLf(lines);
  }
};

}  // namespace

std::unique_ptr<TableUnit> MakeGateTable() { return std::make_unique<GateTable>(); }

}  // namespace ot
