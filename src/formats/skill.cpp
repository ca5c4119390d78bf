// SPDX-License-Identifier: GPL-3.0-or-later
// Skill.bmd: the skill table, 256 records in a 99B+ layout (52 bytes) and a 1.x layout
// (60 bytes) that adds eight fields, each file ending in a check value that is carried
// through unchanged. The layout in force is named by the version marker in cell (0,0).
// Export writes a text list.
#include <memory>

#include "frame/cells.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr std::string_view kU = "unknown";

// The fields of the 1.x record; the 99B+ record ends after the first fourteen.
constexpr auto kFields = Sequence(
    Text("魔法名称", 32), Unsigned("需求等级", 1), Unsigned("基本攻击力", 1),
    Unsigned("消耗魔法值", 2), Unsigned("消耗AG", 2), Unsigned("有效距离", 2), Unsigned(kU, 1),
    Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 1), Unsigned("所需魔力", 2), Unsigned(kU, 2),
    Unsigned("技能属性", 2), Unsigned("98B+数据到这结束,后面为1.X数据", 2),
    // The 1.x record goes on.
    Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 1), Unsigned("法师", 1), Unsigned("战士", 1),
    Unsigned("精灵", 1), Unsigned("魔剑士", 1), Unsigned(kU, 1));
constexpr int32_t kRecords = 256;

// The check value after the records takes the key as one more record would.
constexpr RecordLayout Skills(std::string_view name, int32_t length, size_t fields,
                              std::string_view marker, std::string_view note) {
  RecordLayout layout =
      ScrambledRecords(name, length, kRecords, 4, std::span<const Field>(kFields).first(fields));
  layout.Marker = marker;
  layout.OpenNote = note;
  return layout;
}

constexpr RecordLayout kLayouts[] = {
    Skills("99B+", 52, 14, "编号       Ver:99B+", "//Ver:99B+ Skill.bmd"),
    Skills("1.x", 60, 22, "编号       Ver:1.x", "//Ver:1.x Skill.bmd"),
};

// The header and version lines of each layout's text list.
constexpr std::string_view kListHeaders[2] = {
    "编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown unknown "
    "unknown 所需魔力  unknown 技能属性 unknown",
    "编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown unknown "
    "unknown 所需魔力  unknown 技能属性 unknown unknown unknown unknown unknown 法师 战士 精灵 "
    "魔剑士 unknown"};
constexpr std::string_view kListVersions[2] = {"//skill.bmd Ver:99B+", "//skill.bmd Ver:1.x"};

class SkillTable : public RecordTable {
 public:
  SkillTable()
      : RecordTable({.Page = kSkillPage,
                     .FileName = "Skill.bmd",
                     .Layouts = kLayouts,
                     .Choice = LayoutChoice::Marker,
                     .MarkerCol = 0,
                     .StartLayout = 1,
                     .NoteBox = "SkillEdit",
                     .StartNote = "支持版本 99B+,1.X"}) {}

  std::optional<std::string> Save(TEditorState& state) override {
    std::optional<std::string> out = RecordTable::Save(state);
    // Shown after every save on this page that was not stopped by a bad cell, also when
    // nothing could be written.
    state.SkillEdit = Cp936("目前只能保存数据,效验值未计算写入.");
    return out;
  }

  ExportKind ExportKindOf(const TEditorState& state) const override {
    return CurrentLayout(state) >= 0 ? ExportKind::TextList : ExportKind::Nothing;
  }

  std::string ExportTextList(TEditorState& state) override {
    const int layout = CurrentLayout(state);
    std::vector<std::string>& lines = state.MemoTxt;
    lines.clear();
    if (layout < 0) return {};
    const StringGrid& grid = Grid(state);
    const int lastColumn = static_cast<int>(kLayouts[layout].Fields.size());
    lines.push_back(Cp936(kListHeaders[layout]));
    lines.emplace_back(kListVersions[layout]);
    for (int r = 1; r <= kRecords; ++r) {
      std::string line;
      for (int c = 0; c <= lastColumn; ++c) {
        line += ' ';
        line += CellText(grid, c, r);
      }
      lines.push_back(std::move(line));
    }
    return JoinCrLf(lines);
  }

 protected:
  // The 99B+ names pass through the text page's edit box, which keeps the last one.
  std::string* TextPassBox(TEditorState& state, int layout) const override {
    return layout == 0 ? &state.TextEdit : nullptr;
  }
};

}  // namespace

std::unique_ptr<TableUnit> MakeSkillTable() { return std::make_unique<SkillTable>(); }

}  // namespace ot
