// SPDX-License-Identifier: GPL-3.0-or-later
// Skill.bmd: the skill table, 256 records in a 99B+ layout (52 bytes) and a 1.x layout
// (60 bytes) that adds eight fields, each file ending in a check value that is carried
// through unchanged. The layout in force is named by the version marker in cell (0,0).
// Export writes a text list.
#include <memory>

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

// The check value after the records takes the key as one more record would. The 99B+ names
// pass through the text page's edit box, which keeps the last one.
constexpr RecordLayout kLayouts[] = {
    ScrambledRecords(
        {.Name = "99B+",
         .Fields = std::span<const Field>(kFields).first(14),
         .Marker = "编号       Ver:99B+",
         .OpenNote = "//Ver:99B+ Skill.bmd",
         .TextPassBox = "TextEdit",
         .ListHeader = "编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown "
                       "unknown unknown 所需魔力  unknown 技能属性 unknown",
         .ListVersion = "//skill.bmd Ver:99B+"},
        52, kRecords, 4),
    ScrambledRecords(
        {.Name = "1.x",
         .Fields = kFields,
         .Marker = "编号       Ver:1.x",
         .OpenNote = "//Ver:1.x Skill.bmd",
         .ListHeader = "编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown "
                       "unknown unknown 所需魔力  unknown 技能属性 unknown unknown unknown unknown "
                       "unknown 法师 战士 精灵 魔剑士 unknown",
         .ListVersion = "//skill.bmd Ver:1.x"},
        60, kRecords, 4),
};

// Export writes a text list; every line of it starts with a blank.
constexpr TableDeclaration kSkills = {.Page = kSkillPage,
                                      .FileName = "Skill.bmd",
                                      .Layouts = kLayouts,
                                      .Choice = LayoutChoice::Marker,
                                      .MarkerCol = 0,
                                      .StartLayout = 1,
                                      .NoteBox = "SkillEdit",
                                      .StartNote = "支持版本 99B+,1.X",
                                      .SaveNote = "目前只能保存数据,效验值未计算写入.",
                                      .Export = ExportKind::TextList,
                                      .ListLead = " "};

}  // namespace

std::unique_ptr<TableUnit> MakeSkillTable() { return std::make_unique<RecordTable>(kSkills); }

}  // namespace ot
