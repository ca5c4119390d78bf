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
constexpr Field k97Fields[] = {
    TextField("物品名称", 0, 30),
    UnsignedField("单双手", 30, 1),
    UnsignedField("掉落物品怪物等级", 31, 1),
    UnsignedField("X", 32, 1),
    UnsignedField("Y", 33, 1),
    UnsignedField("最小攻击力", 34, 1),
    UnsignedField("最大攻击力", 35, 1),
    UnsignedField("防御率", 36, 1),
    UnsignedField("防御力", 37, 1),
    UnsignedField("魔法防御", 38, 1),
    UnsignedField("攻击速度", 39, 1),
    UnsignedField("移动速度", 40, 1),
    UnsignedField("持久度", 41, 1),
    UnsignedField(kU, 42, 1),
    UnsignedField("力量", 44, 2),
    UnsignedField("敏捷", 46, 2),
    NoField(kU),
    NoField(kU),
    UnsignedField("佩带物品等级", 48, 1),
    UnsignedField("价格参数", 49, 1),
    UnsignedField(kU, 50, 1),
    UnsignedField(kU, 51, 1),
    UnsignedField(kU, 52, 1),
    UnsignedField(kU, 53, 1),
    UnsignedField(kU, 54, 1),
    UnsignedField("法师", 55, 1),
    UnsignedField("战士", 56, 1),
    UnsignedField("精灵", 57, 1),
    UnsignedField("魔剑士", 58, 1),
    UnsignedField("冰属性", 59, 1),
    UnsignedField("毒属性", 60, 1),
    NoField("雷属性"),
    NoField("火属性"),
};

// Columns 1 to 42 of the 99B+/1.x layout.
constexpr Field k1xFields[] = {
    TextField("物品名称", 0, 30),
    UnsignedField("单双手", 30, 1),
    UnsignedField("掉落物品怪物等级", 31, 1),
    UnsignedField("佩戴类型", 32, 1),
    UnsignedField("武器固有技能", 33, 1),
    UnsignedField("X", 34, 1),
    UnsignedField("Y", 35, 1),
    UnsignedField("最小攻击力", 36, 1),
    UnsignedField("最大攻击力", 37, 1),
    UnsignedField("防御率", 38, 1),
    UnsignedField("防御力", 39, 1),
    UnsignedField("魔法防御", 40, 1),
    UnsignedField("攻击速度", 41, 1),
    UnsignedField("移动速度", 42, 1),
    UnsignedField("持久度", 43, 1),
    UnsignedField(kU, 44, 1),
    UnsignedField(kU, 45, 1),
    UnsignedField("力量", 46, 2),
    UnsignedField("敏捷", 48, 2),
    UnsignedField(kU, 50, 2),
    UnsignedField(kU, 52, 1),
    UnsignedField(kU, 53, 1),
    UnsignedField("佩带物品等级", 54, 1),
    UnsignedField("价格参数", 55, 1),
    UnsignedField(kU, 56, 1),
    UnsignedField(kU, 57, 1),
    UnsignedField(kU, 58, 1),
    UnsignedField(kU, 59, 1),
    UnsignedField(kU, 60, 1),
    UnsignedField("法师", 61, 1),
    UnsignedField("战士", 62, 1),
    UnsignedField("精灵", 63, 1),
    UnsignedField("魔剑士", 64, 1),
    UnsignedField("圣导师", 65, 1),
    UnsignedField("冰属性", 66, 1),
    UnsignedField("毒属性", 67, 1),
    UnsignedField("雷属性", 68, 1),
    UnsignedField("火属性", 69, 1),
    UnsignedField("地属性", 70, 1),
    UnsignedField("风属性", 71, 1),
    UnsignedField("水属性", 72, 1),
    TextField(kU, 73, 3),
};

// Columns 1 to 45 of the Kor 1.02B layout.
constexpr Field kKorFields[] = {
    TextField("物品名称", 0, 30),
    UnsignedField("单双手", 30, 2),
    UnsignedField("掉落物品怪物等级", 32, 2),
    UnsignedField("佩戴类型", 34, 1),
    UnsignedField("武器固有技能", 35, 1),
    UnsignedField("X", 36, 1),
    UnsignedField("Y", 37, 1),
    UnsignedField("最小攻击力", 38, 1),
    UnsignedField("最大攻击力", 39, 1),
    UnsignedField("防御率", 40, 1),
    UnsignedField("防御力", 41, 1),
    UnsignedField("魔法防御", 42, 1),
    UnsignedField("攻击速度", 43, 1),
    UnsignedField("移动速度", 44, 1),
    UnsignedField("持久度", 45, 1),
    UnsignedField(kU, 46, 1),
    UnsignedField(kU, 47, 1),
    UnsignedField("力量", 48, 2),
    UnsignedField("敏捷", 50, 2),
    UnsignedField(kU, 52, 2),
    UnsignedField(kU, 54, 2),
    UnsignedField(kU, 56, 1),
    UnsignedField(kU, 57, 1),
    UnsignedField("佩带物品等级", 58, 1),
    UnsignedField("价格参数", 59, 1),
    UnsignedField(kU, 60, 1),
    UnsignedField(kU, 61, 1),
    UnsignedField(kU, 62, 1),
    UnsignedField(kU, 63, 1),
    UnsignedField(kU, 64, 2),
    UnsignedField(kU, 66, 2),
    UnsignedField(kU, 68, 1),
    UnsignedField("法师", 69, 1),
    UnsignedField("战士", 70, 1),
    UnsignedField("精灵", 71, 1),
    UnsignedField("魔剑士", 72, 1),
    UnsignedField("圣导师", 73, 1),
    UnsignedField("冰属性", 74, 1),
    UnsignedField("毒属性", 75, 1),
    UnsignedField("雷属性", 76, 1),
    UnsignedField("火属性", 77, 1),
    UnsignedField("地属性", 78, 1),
    UnsignedField("风属性", 79, 1),
    UnsignedField("水属性", 80, 1),
    TextField(kU, 81, 3),
};

// The check value after the records takes the key as one more record would.
constexpr RecordLayout Items(std::string_view name, int32_t length, int32_t records,
                             std::span<const Field> fields, int32_t block,
                             std::string_view marker, std::string_view note, bool writable) {
  RecordLayout layout = ScrambledRecords(name, length, records, 4, fields);
  layout.Numbering = block ? RowNumbering::WithinBlock : RowNumbering::FromOne;
  layout.NumberBlock = block;
  layout.Marker = marker;
  layout.OpenNote = note;
  layout.Writable = writable;
  return layout;
}

constexpr RecordLayout kLayouts[] = {
    // Rows are numbered from 1, or within blocks of 32 or 512 items.
    Items("96Y, 97, 98C", 64, 512, k97Fields, 0, "编号       Ver:97",
          "//Ver:96Y,97,98C Item.bmd", false),
    Items("99B+, 1.x", 76, 512, k1xFields, 32, "编号       Ver:1.x", "//Ver:99B+,1.x Item.bmd",
          true),
    Items("Kor 1.02B", 84, 8192, kKorFields, 512, "编号       Ver:1.02B",
          "//Ver:Kor 1.02B Item.bmd", true),
};
constexpr int kOldLayout = 0;

class ItemTable : public RecordTable {
 public:
  ItemTable()
      : RecordTable({.Page = kItemPage,
                     .FileName = "Item.bmd",
                     .Layouts = kLayouts,
                     .Choice = LayoutChoice::Marker,
                     .MarkerCol = 0,
                     .Columns = GridColumns::OfLayout,
                     .StartLayout = 1,
                     .NoteBox = "ItemEdit",
                     .StartNote = "支持版本 99B+,1.X"}) {}

  void Open(TEditorState& state, std::span<uint8_t> image, int layout) override {
    RecordTable::Open(state, image, layout);
    state.ItemModBtn.Enabled = false;
  }

  std::string NotSavedMessage(const TEditorState& state) const override {
    if (CurrentLayout(state) == kOldLayout)
      return "这个版本(96Y,97,98C)的Item.bmd只能打开查看,不能保存.";
    return RecordTable::NotSavedMessage(state);
  }
};

}  // namespace

std::unique_ptr<TableUnit> MakeItemTable() { return std::make_unique<ItemTable>(); }

}  // namespace ot
