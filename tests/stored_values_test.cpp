// SPDX-License-Identifier: GPL-3.0-or-later
// Values that Save stores other than typed: what is said beforehand must be what Save writes,
// checked by saving and opening the saved file again.
#include "frame/stored_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/editor_state.h"
#include "frame/grid_search.h"
#include "frame/intconv.h"
#include "support/support.h"

namespace {

using ot::Field;
using ot::StoreKind;
using ottest::Gbk;

TEST(HowStored, NumbersByTheLowByteRuleAndTextsByTheirWidth) {
  const Field u8 = ot::UnsignedField("u8", 0, 1);
  const Field u16 = ot::UnsignedField("u16", 0, 2);
  const Field u32 = ot::UnsignedField("u32", 0, 4);
  const Field i8 = ot::SignedField("i8", 0, 1);
  const Field i16 = ot::SignedField("i16", 0, 2);
  const Field i32 = ot::SignedField("i32", 0, 4);
  const Field t4 = ot::TextField("t4", 0, 4);
  const Field none = ot::NoField("none");
  const struct {
    const Field* field;
    const char* cell;
    StoreKind kind;
    std::string stored;
  } cases[] = {
      {&u8, "300", StoreKind::Differently, "44"},
      {&u8, "-1", StoreKind::Differently, "255"},
      {&u8, "256", StoreKind::Differently, "0"},
      {&u8, "255", StoreKind::AsTyped, ""},
      {&u8, "$1F", StoreKind::AsTyped, ""},  // another text, the same value
      {&u8, " 7", StoreKind::AsTyped, ""},
      {&u8, "abc", StoreKind::Refused, ""},
      {&u8, "", StoreKind::Refused, ""},
      {&u16, "70000", StoreKind::Differently, "4464"},
      {&u16, "65535", StoreKind::AsTyped, ""},
      {&u32, "-1", StoreKind::Differently, "4294967295"},
      {&u32, "0xFFFFFFFF", StoreKind::Differently, "4294967295"},  // -1 as converted
      {&u32, "2147483647", StoreKind::AsTyped, ""},
      {&i8, "200", StoreKind::Differently, "-56"},
      {&i8, "-128", StoreKind::AsTyped, ""},
      {&i16, "40000", StoreKind::Differently, "-25536"},
      {&i32, "-2147483648", StoreKind::AsTyped, ""},
      {&i32, "0xFFFFFFFF", StoreKind::AsTyped, ""},
      {&i32, "2147483648", StoreKind::Refused, ""},
      {&t4, "abcd", StoreKind::AsTyped, ""},
      {&t4, "abcde", StoreKind::Differently, "abcd"},
      {&t4, "", StoreKind::AsTyped, ""},
      {&none, "anything", StoreKind::AsTyped, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field->Title) + " '" + c.cell + "'");
    const ot::CellStore store = ot::HowStored(*c.field, c.cell, true);
    EXPECT_EQ(store.Kind, c.kind);
    EXPECT_EQ(store.Stored, c.stored);
  }
  // A table that does not cut texts refuses a long one.
  EXPECT_EQ(ot::HowStored(t4, "abcde", false).Kind, StoreKind::Refused);
  EXPECT_EQ(ot::HowStored(t4, "abcd", false).Kind, StoreKind::AsTyped);
}

TEST(FieldText, AsOpenShowsTheBytes) {
  const std::string record = std::string("\xFF\x80\x01", 3) + std::string("ab\0cd", 5) + "xyz";
  auto bytes = [&] {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(record.data()), record.size());
  };
  const struct {
    Field field;
    std::optional<std::string> text;
  } cases[] = {
      {ot::UnsignedField("", 0, 1), "255"},
      {ot::SignedField("", 0, 1), "-1"},
      {ot::UnsignedField("", 0, 2), "33023"},
      {ot::SignedField("", 1, 2), "384"},
      {ot::TextField("", 3, 5), "ab"},
      {ot::TextField("", 8, 3), "xyz"},
      {ot::TextField("", 8, 10), "xyz"},  // read no further than the record
      {ot::UnsignedField("", 10, 2), std::nullopt},
      {ot::NoField(""), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ot::KindName(c.field) + "@" + std::to_string(c.field.Offset));
    EXPECT_EQ(ot::FieldText(c.field, bytes()), c.text);
  }
}

class StoredValues : public ::testing::Test {
 protected:
  // Writes the stored (scrambled) bytes as NAME and opens them.
  void Open(const std::string& name, const std::string& stored) {
    ottest::WriteFile(dir.File(name), stored);
    port.answers.push_back(dir.File(name));
    ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
  }
  // Saves the active page, opens what was saved and returns its grid.
  ot::StringGrid SaveAndReopen() {
    port.answers.push_back(dir.File("saved.bmd"));
    EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Saved);
    port.answers.push_back(dir.File("saved.bmd"));
    EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
    return *state.GridOfPage(state.ActivePageIndex);
  }

  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
};

// Every value listed is what the cell shows after Save and Open; every cell not listed
// shows its value as typed.
TEST_F(StoredValues, ListedValuesAreWhatSaveStores) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    int page;
    std::vector<std::pair<ot::CellPos, std::string>> typed;  // UTF-8
    std::vector<ot::CellPos> listed;
  };
  std::string movereq(2884, '\0');
  const std::vector<Case> cases = {
      {"gate", "Gate.bmd", ottest::Scramble(std::string(900, '\x05'), 0, 900, 9), ot::kGatePage,
       {{{2, 3}, "300"}, {{1, 1}, "-1"}, {{9, 100}, "$FF"}, {{4, 50}, "256"}, {{5, 7}, "255"}},
       {{1, 1}, {2, 3}, {4, 50}}},
      {"move requests", "Movereq.bmd", ottest::Scramble(movereq, 4, 2880, 80), ot::kMovereqPage,
       {{{2, 1}, "一二三四五六七八九十一二三四五六七"},  // 34 bytes in a 32-byte field
        {{3, 2}, std::string(32, 'e')},
        {{3, 36}, std::string(33, 'f')},
        {{1, 5}, "0xFFFFFFFF"},
        {{4, 5}, "-2147483648"}},
       {{2, 1}, {3, 36}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.file, c.bytes);
    ot::StringGrid& grid = *state.GridOfPage(c.page);
    for (const auto& [at, text] : c.typed) grid.Cells(at.Col, at.Row) = Gbk(text);
    const ot::StringGrid typed = grid;
    const std::vector<ot::StoredDifferently> listed = ot::FindStoredDifferently(state, c.page);
    std::vector<ot::CellPos> where;
    for (const auto& v : listed) {
      where.push_back({v.Col, v.Row});
      EXPECT_EQ(v.Typed, typed.Cells(v.Col, v.Row));
      EXPECT_EQ(v.Title, state.UnitOfPage(c.page)->Columns(state)[size_t(v.Col - 1)].Title);
    }
    EXPECT_EQ(where, c.listed);

    const ot::StringGrid saved = SaveAndReopen();
    for (const auto& v : listed) EXPECT_EQ(saved.Cells(v.Col, v.Row), v.Stored) << v.Row << "," << v.Col;
    for (const auto& [at, text] : c.typed) {
      if (std::find(c.listed.begin(), c.listed.end(), at) != c.listed.end()) continue;
      const std::string_view shown = saved.Cells(at.Col, at.Row);
      EXPECT_TRUE(shown == Gbk(text) || ot::TryStrToInt(shown) == ot::TryStrToInt(text))
          << text << " -> " << shown;
    }
    EXPECT_TRUE(ot::FindStoredDifferently(state, c.page).empty());
  }
}

TEST_F(StoredValues, MessageTextsAreNotCutAndOnlyShownLayoutsCount) {
  // Nothing is listed for a page that shows no layout.
  state.ItemStrGrid.Cells(2, 1) = "300";
  EXPECT_TRUE(ot::FindStoredDifferently(state, ot::kItemPage).empty());
  EXPECT_TRUE(ot::FindStoredDifferently(state, ot::kAboutPage).empty());

  // A message entry's head numbers keep their low byte; a text too long for an entry is
  // refused by Save, not cut, so it is not listed.
  std::string wtf = ottest::PatternBytes(28, 1);
  for (const char* text : {"one", "two"}) {
    wtf += std::string{char(1), char(2), char(std::strlen(text)), char(0)};
    wtf += ottest::MessageKeyed(text);
  }
  Open("Message.wtf", wtf);
  state.WtfStrGrid.Cells(1, 2) = "257";
  state.WtfStrGrid.Cells(4, 1) = std::string(300, 'x');
  const auto listed = ot::FindStoredDifferently(state, ot::kMessagePage);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Row, 2);
  EXPECT_EQ(listed[0].Col, 1);
  EXPECT_EQ(listed[0].Stored, "1");
}

// The numbers Save would refuse are counted, and the first is the one Save stops at; texts
// too long for a message entry are no numbers.
TEST_F(StoredValues, RefusedNumbersAreCountedFirstWhereSaveStops) {
  Open("Gate.bmd", ottest::Scramble(std::string(900, '\x05'), 0, 900, 9));
  EXPECT_EQ(ot::FindRefusedNumbers(state, ot::kGatePage).Count, 0u);
  state.GateStrGrid.Cells(4, 60) = "";
  state.GateStrGrid.Cells(9, 7) = "x";
  state.GateStrGrid.Cells(2, 7) = "12 ";
  state.GateStrGrid.Cells(1, 7) = "300";  // stored as 44: no refusal
  const ot::RefusedNumbers refused = ot::FindRefusedNumbers(state, ot::kGatePage);
  EXPECT_EQ(refused.Count, 3u);
  EXPECT_EQ(refused.Col, 2);
  EXPECT_EQ(refused.Row, 7);
  EXPECT_EQ(refused.Title, state.UnitOfPage(ot::kGatePage)->Columns(state)[1].Title);
  port.answers.push_back(dir.File("x.bmd"));
  try {
    ot::SaveBtnClick(state, port);
    ADD_FAILURE() << "saved";
  } catch (const ot::ConversionError& e) {
    EXPECT_EQ(e.Col, refused.Col);
    EXPECT_EQ(e.Row, refused.Row);
  }

  std::string wtf = ottest::PatternBytes(28, 1) + std::string{char(1), char(2), char(3), char(0)} +
                    ottest::MessageKeyed("one");
  Open("Message.wtf", wtf);
  state.WtfStrGrid.Cells(4, 1) = std::string(300, 'x');
  EXPECT_EQ(ot::FindRefusedNumbers(state, ot::kMessagePage).Count, 0u);
  state.WtfStrGrid.Cells(2, 1) = "-";
  EXPECT_EQ(ot::FindRefusedNumbers(state, ot::kMessagePage).Count, 1u);
}

// Each value is named as diff names a cell, by the record column 0 shows (the gate table
// numbers its records from 0: row 1 is record 0), and by the row or cell of the grid text or
// workbook it came from, which counts the title row as row 1.
TEST_F(StoredValues, DescribedByRecordColumnAndTheirPlaceInTheGrid) {
  Open("Gate.bmd", ottest::Scramble(std::string(900, '\x05'), 0, 900, 9));
  std::vector<ot::StoredDifferently> values;
  for (int i = 1; i <= 23; ++i) values.push_back({2, i, "300", "44", "地图号"});
  values[1].Typed = "a\nb\x01";
  values[1].Stored = Gbk("名字");
  const std::vector<std::string> lines = ot::DescribeStoredDifferently(state, ot::kGatePage, values);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "record 0, column 2 (地图号): '300' is stored as '44'");
  EXPECT_EQ(lines[1], "record 1, column 2 (地图号): 'a\\nb\\x01' is stored as '名字'");
  EXPECT_EQ(lines[19], "record 19, column 2 (地图号): '300' is stored as '44'");
  EXPECT_EQ(lines[20], "and 3 more");
  EXPECT_EQ(ot::DescribeStoredDifferently(state, ot::kGatePage, values, ot::CellSource::GridText)[0],
            "record 0, column 2 (地图号), row 2 of the grid text: '300' is stored as '44'");
  EXPECT_EQ(ot::DescribeStoredDifferently(state, ot::kGatePage, values, ot::CellSource::Workbook)[4],
            "record 4, column 2 (地图号), cell C6 of the workbook: '300' is stored as '44'");
  EXPECT_EQ(ot::DescribeStoredDifferently(state, ot::kGatePage, values, ot::CellSource::Table, 23).size(), 23u);
  EXPECT_TRUE(ot::DescribeStoredDifferently(state, ot::kGatePage, {}).empty());
}

}  // namespace
