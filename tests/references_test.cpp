// SPDX-License-Identifier: GPL-3.0-or-later
// References between tables: the gate numbers of the gate and move-request tables followed
// to the gate records they name, the cells naming a gate, and the numbers naming none.

#include "frame/references.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "support/client_folder.h"
#include "support/support.h"

namespace {

using ot::kGatePage;
using ot::kMovereqPage;
using ot::PageCell;
using ot::ReferenceStatus;
using ottest::Gbk;
using ottest::TableImage;

constexpr int kTargetCol = 7;  // "目标门号" of a gate
constexpr int kGateNoCol = 6;  // "Gate编号" of a move request

void Open(ot::TEditorState& state, const TableImage& image) {
  const std::string stored = image.Stored();
  ot::OpenImage(state, image.file->fileName, std::vector<uint8_t>(stored.begin(), stored.end()));
}
TableImage Gates(size_t records) {
  return ottest::CleanTable(ottest::LayoutWithRecords(kGatePage, records), 1);
}
TableImage Moves() { return ottest::CleanTable(ottest::LayoutWithRecords(kMovereqPage, 36), 2); }

std::vector<PageCell> Cells(const std::vector<ot::DanglingReference>& dangling) {
  std::vector<PageCell> cells;
  for (const auto& d : dangling) cells.push_back(d.Cell);
  return cells;
}

TEST(References, TheGateNumbersAreTheDeclaredReferences) {
  // Every column of every table that names records of another, as the formats declare them.
  std::vector<std::tuple<int, std::string, int>> declared;
  for (const auto& unit : ot::AllFormats().Units)
    for (const auto& layout : unit->Layouts())
      for (const ot::Field& f : layout.Fields)
        if (f.References >= 0)
          declared.emplace_back(unit->Page(), std::string(f.Title), f.References);
  std::sort(declared.begin(), declared.end());
  declared.erase(std::unique(declared.begin(), declared.end()), declared.end());
  const std::vector<std::tuple<int, std::string, int>> expected = {
      {kGatePage, "目标门号", kGatePage}, {kMovereqPage, "Gate编号", kGatePage}};
  EXPECT_EQ(declared, expected);
}

TEST(References, ACellNamesTheGateOfItsNumberAsSaveStoresIt) {
  struct Case {
    int page;           // the table typed into: a move request's "Gate编号" or a gate's "目标门号"
    size_t gates;       // 0: no gate table open
    const char* value;  // typed into row 3
    ReferenceStatus status;
    int64_t number;
    int row;  // of the gate named
  } cases[] = {
      {kMovereqPage, 100, "5", ReferenceStatus::Found, 5, 6},
      {kMovereqPage, 100, "0", ReferenceStatus::Found, 0, 1},
      {kMovereqPage, 100, "99", ReferenceStatus::Found, 99, 100},
      {kMovereqPage, 100, "0x10", ReferenceStatus::Found, 16, 17},
      {kMovereqPage, 100, " $63", ReferenceStatus::Found, 99, 100},
      {kMovereqPage, 100, "100", ReferenceStatus::Dangling, 100, -1},
      {kMovereqPage, 256, "100", ReferenceStatus::Found, 100, 101},
      {kMovereqPage, 256, "256", ReferenceStatus::Dangling, 256, -1},
      {kMovereqPage, 100, "-1", ReferenceStatus::Dangling, -1, -1},
      {kMovereqPage, 100, "abc", ReferenceStatus::NotNumber, 0, -1},
      {kMovereqPage, 100, "", ReferenceStatus::NotNumber, 0, -1},
      {kMovereqPage, 100, "5 ", ReferenceStatus::NotNumber, 0, -1},
      {kMovereqPage, 0, "5", ReferenceStatus::TableNotOpen, 5, -1},
      {kGatePage, 100, "42", ReferenceStatus::Found, 42, 43},
      {kGatePage, 100, "255", ReferenceStatus::Dangling, 255, -1},
      {kGatePage, 256, "255", ReferenceStatus::Found, 255, 256},
      // A byte keeps the low bits of what is typed: 261 is stored, and names, gate 5.
      {kGatePage, 100, "261", ReferenceStatus::Found, 5, 6},
      {kGatePage, 100, "-1", ReferenceStatus::Dangling, 255, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + ", " + std::to_string(c.gates) + " gates, " + c.value);
    ot::TEditorState state{ot::AllFormats()};
    if (c.gates) Open(state, Gates(c.gates));
    Open(state, Moves());
    const int col = c.page == kGatePage ? kTargetCol : kGateNoCol;
    state.GridOfPage(c.page)->SetCell(col, 3, c.value);
    const ot::ReferenceLookup found = ot::LookUpReference(state, c.page, col, 3);
    EXPECT_EQ(found.Status, c.status);
    EXPECT_EQ(found.TargetPage, kGatePage);
    if (c.status != ReferenceStatus::NotNumber) {
      EXPECT_EQ(found.Value, c.number);
    }
    EXPECT_EQ(found.TargetRow, c.row);
  }
}

TEST(References, OtherCellsAndStartGridsNameNothing) {
  ot::TEditorState state{ot::AllFormats()};
  state.MovereqStrGrid.SetCell(kGateNoCol, 1, "5");  // the start grid: no table open
  EXPECT_EQ(ot::LookUpReference(state, kMovereqPage, kGateNoCol, 1).Status,
            ReferenceStatus::NotReference);
  Open(state, Gates(100));
  Open(state, Moves());
  for (const PageCell& cell : {PageCell{kMovereqPage, 5, 1}, PageCell{kMovereqPage, 0, 1},
                               PageCell{kMovereqPage, kGateNoCol, 0}, PageCell{kGatePage, 6, 1},
                               PageCell{ot::kItemPage, 1, 1}, PageCell{kMovereqPage, 99, 1}})
    EXPECT_EQ(ot::LookUpReference(state, cell.Page, cell.Col, cell.Row).Status,
              ReferenceStatus::NotReference)
        << cell.Page << " " << cell.Col << " " << cell.Row;
}

TEST(References, ReferrersAreEveryCellNamingTheRecord) {
  ot::TEditorState state{ot::AllFormats()};
  TableImage gates = Gates(100), moves = Moves();
  // Clean tables name gate r % 36 from record r: gate 7 is named by gates 7, 43 and 79 and
  // by move request 7 (row 8); add gate 90 and move requests 20 and 35.
  ottest::SetGateNumber(gates, 90, 7);
  ottest::SetGateNumber(moves, 20, 7);
  ottest::SetGateNumber(moves, 35, 7);
  Open(state, gates);
  EXPECT_EQ(ot::Referrers(state, kGatePage, 8),
            (std::vector<PageCell>{{kGatePage, kTargetCol, 8},
                                   {kGatePage, kTargetCol, 44},
                                   {kGatePage, kTargetCol, 80},
                                   {kGatePage, kTargetCol, 91}}));
  Open(state, moves);
  state.MovereqStrGrid.SetCell(kGateNoCol, 9, "0x7");  // typed: names gate 7 too
  EXPECT_EQ(ot::Referrers(state, kGatePage, 8),
            (std::vector<PageCell>{{kGatePage, kTargetCol, 8},
                                   {kGatePage, kTargetCol, 44},
                                   {kGatePage, kTargetCol, 80},
                                   {kGatePage, kTargetCol, 91},
                                   {kMovereqPage, kGateNoCol, 8},
                                   {kMovereqPage, kGateNoCol, 9},
                                   {kMovereqPage, kGateNoCol, 21},
                                   {kMovereqPage, kGateNoCol, 36}}));
  // Gate 50 is named by nobody; a move request is named by nobody; the title row is no record.
  EXPECT_TRUE(ot::Referrers(state, kGatePage, 51).empty());
  EXPECT_TRUE(ot::Referrers(state, kMovereqPage, 8).empty());
  EXPECT_TRUE(ot::Referrers(state, kGatePage, 0).empty());
}

TEST(References, DanglingNumbersFollowTheGateTableOpen) {
  ot::TEditorState state{ot::AllFormats()};
  TableImage moves = Moves();
  ottest::SetGateNumber(moves, 4, 150);  // names a gate of the 256-gate layout only
  ottest::SetGateNumber(moves, 9, 300);  // names no gate of either
  Open(state, moves);
  // No gate table open: nothing can be told.
  EXPECT_TRUE(ot::DanglingReferences(state).empty());

  TableImage gates = Gates(100);
  ottest::SetGateNumber(gates, 2, 200);
  Open(state, gates);
  const std::vector<ot::DanglingReference> dangling = ot::DanglingReferences(state);
  EXPECT_EQ(Cells(dangling), (std::vector<PageCell>{{kGatePage, kTargetCol, 3},
                                                    {kMovereqPage, kGateNoCol, 5},
                                                    {kMovereqPage, kGateNoCol, 10}}));
  ASSERT_EQ(dangling.size(), 3u);
  EXPECT_EQ(dangling[0].Value, 200);
  EXPECT_EQ(dangling[1].Value, 150);
  EXPECT_EQ(dangling[2].TargetPage, kGatePage);
  EXPECT_EQ(Cells(ot::DanglingReferences(state, kMovereqPage)),
            (std::vector<PageCell>{{kMovereqPage, kGateNoCol, 5}, {kMovereqPage, kGateNoCol, 10}}));

  // An edit mends one; a text that is no number is no reference (Save refuses it anyway).
  state.MovereqStrGrid.SetCell(kGateNoCol, 5, "15");
  state.GateStrGrid.SetCell(kTargetCol, 3, "x");
  EXPECT_EQ(Cells(ot::DanglingReferences(state)),
            (std::vector<PageCell>{{kMovereqPage, kGateNoCol, 10}}));

  // The 256-gate table holds gate 150 and 200 but not 300.
  state.MovereqStrGrid.SetCell(kGateNoCol, 5, "150");
  Open(state, Gates(256));
  EXPECT_EQ(Cells(ot::DanglingReferences(state)),
            (std::vector<PageCell>{{kMovereqPage, kGateNoCol, 10}}));
}

TEST(References, TextsOfANamedRecordAndOfANumberNamingNone) {
  ot::TEditorState state{ot::AllFormats()};
  Open(state, Gates(100));
  const std::string line = ot::RecordLine(state, kGatePage, 6);
  const ot::StringGrid& g = state.GateStrGrid;
  std::string expected = Gbk("编号 5: 标记 ") + std::string(g.Cells(1, 6));
  const char* titles[] = {"地图号", "范围坐标X1", "范围坐标Y1", "范围坐标X2",
                          "范围坐标Y2", "目标门号",   "方向",       "等级限制"};
  for (int c = 2; c <= 9; ++c) expected += ", " + Gbk(titles[c - 2]) + " " + std::string(g.Cells(c, 6));
  EXPECT_EQ(line, expected);
  EXPECT_TRUE(ot::RecordLine(state, kGatePage, 0).empty());
  EXPECT_TRUE(ot::RecordLine(state, kGatePage, 101).empty());
  EXPECT_EQ(ot::DanglingText(state, kGatePage, 300), "没有编号为 300 的门记录");
  EXPECT_EQ(ot::DanglingText(state, ot::kItemPage, 3), "没有编号为 3 的记录");
}

}  // namespace
