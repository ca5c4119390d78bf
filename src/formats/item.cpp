// SPDX-License-Identifier: GPL-3.0-or-later
// Item.bmd: the item table in three layouts told apart by size: 96Y/97/98C (512 records of
// 64 bytes; opened, never written), 99B+/1.x (512 of 76) and Kor 1.02B (8192 of 84), each
// file ending in a check value that is carried through unchanged. The layout in force is
// named by the version marker in cell (0,0); Open gives the grid the layout's columns.
#include <memory>

#include "frame/editor_state.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr std::string_view kU = "unknown";

// Columns 1 to 33 of the 96Y/97/98C layout.
constexpr auto k97Fields = Sequence(
    Text("物品名称", 30), Unsigned("单双手", 1), Unsigned("掉落物品怪物等级", 1),
    Unsigned("X", 1), Unsigned("Y", 1), Unsigned("最小攻击力", 1), Unsigned("最大攻击力", 1),
    Unsigned("防御率", 1), Unsigned("防御力", 1), Unsigned("魔法防御", 1),
    Unsigned("攻击速度", 1), Unsigned("移动速度", 1), Unsigned("持久度", 1), Unsigned(kU, 1),
    Padding{1}, Unsigned("力量", 2), Unsigned("敏捷", 2), AbsentField(kU), AbsentField(kU),
    Unsigned("佩带物品等级", 1), Unsigned("价格参数", 1), Unsigned(kU, 1), Unsigned(kU, 1),
    Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 1), Unsigned("法师", 1), Unsigned("战士", 1),
    Unsigned("精灵", 1), Unsigned("魔剑士", 1), Unsigned("冰属性", 1), Unsigned("毒属性", 1),
    AbsentField("雷属性"), AbsentField("火属性"));

// Columns 1 to 42 of the 99B+/1.x layout.
constexpr auto k1xFields = Sequence(
    Text("物品名称", 30), Unsigned("单双手", 1), Unsigned("掉落物品怪物等级", 1),
    Unsigned("佩戴类型", 1), Unsigned("武器固有技能", 1), Unsigned("X", 1), Unsigned("Y", 1),
    Unsigned("最小攻击力", 1), Unsigned("最大攻击力", 1), Unsigned("防御率", 1),
    Unsigned("防御力", 1), Unsigned("魔法防御", 1), Unsigned("攻击速度", 1),
    Unsigned("移动速度", 1), Unsigned("持久度", 1), Unsigned(kU, 1), Unsigned(kU, 1),
    Unsigned("力量", 2), Unsigned("敏捷", 2), Unsigned(kU, 2), Unsigned(kU, 1), Unsigned(kU, 1),
    Unsigned("佩带物品等级", 1), Unsigned("价格参数", 1), Unsigned(kU, 1), Unsigned(kU, 1),
    Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 1), Unsigned("法师", 1), Unsigned("战士", 1),
    Unsigned("精灵", 1), Unsigned("魔剑士", 1), Unsigned("圣导师", 1), Unsigned("冰属性", 1),
    Unsigned("毒属性", 1), Unsigned("雷属性", 1), Unsigned("火属性", 1), Unsigned("地属性", 1),
    Unsigned("风属性", 1), Unsigned("水属性", 1), Text(kU, 3));

// Columns 1 to 45 of the Kor 1.02B layout.
constexpr auto kKorFields = Sequence(
    Text("物品名称", 30), Unsigned("单双手", 2), Unsigned("掉落物品怪物等级", 2),
    Unsigned("佩戴类型", 1), Unsigned("武器固有技能", 1), Unsigned("X", 1), Unsigned("Y", 1),
    Unsigned("最小攻击力", 1), Unsigned("最大攻击力", 1), Unsigned("防御率", 1),
    Unsigned("防御力", 1), Unsigned("魔法防御", 1), Unsigned("攻击速度", 1),
    Unsigned("移动速度", 1), Unsigned("持久度", 1), Unsigned(kU, 1), Unsigned(kU, 1),
    Unsigned("力量", 2), Unsigned("敏捷", 2), Unsigned(kU, 2), Unsigned(kU, 2), Unsigned(kU, 1),
    Unsigned(kU, 1), Unsigned("佩带物品等级", 1), Unsigned("价格参数", 1), Unsigned(kU, 1),
    Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 1), Unsigned(kU, 2), Unsigned(kU, 2),
    Unsigned(kU, 1), Unsigned("法师", 1), Unsigned("战士", 1), Unsigned("精灵", 1),
    Unsigned("魔剑士", 1), Unsigned("圣导师", 1), Unsigned("冰属性", 1), Unsigned("毒属性", 1),
    Unsigned("雷属性", 1), Unsigned("火属性", 1), Unsigned("地属性", 1), Unsigned("风属性", 1),
    Unsigned("水属性", 1), Text(kU, 3));

// The check value after the records takes the key as one more record would. Rows are
// numbered from 1, or within blocks of 32 or 512 items. The first layout is opened to be
// looked at, never written.
constexpr RecordLayout kLayouts[] = {
    ScrambledRecords({.Name = "96Y, 97, 98C",
                      .Fields = k97Fields,
                      .Numbering = RowNumbering::FromOne,
                      .Marker = "编号       Ver:97",
                      .OpenNote = "//Ver:96Y,97,98C Item.bmd",
                      .Writable = false,
                      .NotSavedNote = "这个版本(96Y,97,98C)的Item.bmd只能打开查看,不能保存."},
                     64, 512, 4),
    ScrambledRecords({.Name = "99B+, 1.x",
                      .Fields = k1xFields,
                      .Numbering = RowNumbering::WithinBlock,
                      .NumberBlock = 32,
                      .Marker = "编号       Ver:1.x",
                      .OpenNote = "//Ver:99B+,1.x Item.bmd"},
                     76, 512, 4),
    ScrambledRecords({.Name = "Kor 1.02B",
                      .Fields = kKorFields,
                      .Numbering = RowNumbering::WithinBlock,
                      .NumberBlock = 512,
                      .Marker = "编号       Ver:1.02B",
                      .OpenNote = "//Ver:Kor 1.02B Item.bmd"},
                     84, 8192, 4),
};

// Open disables the page's "修正" button.
constexpr TableDeclaration kItems = {.Page = kItemPage,
                                     .FileName = "Item.bmd",
                                     .Layouts = kLayouts,
                                     .Choice = LayoutChoice::Marker,
                                     .MarkerCol = 0,
                                     .Columns = GridColumns::OfLayout,
                                     .StartLayout = 1,
                                     .NoteBox = "ItemEdit",
                                     .StartNote = "支持版本 99B+,1.X",
                                     .OpenDisables = "ItemModBtn"};

}  // namespace

std::unique_ptr<TableUnit> MakeItemTable() { return std::make_unique<RecordTable>(kItems); }

}  // namespace ot
