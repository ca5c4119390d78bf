// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/formats.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "frame/commands.h"
#include "frame/editor_state.h"
#include "support/support.h"
#include "support/table_fixture.h"

namespace {

using ottest::Gbk;

// Every text record is 300 bytes in both layouts: 1500 × 300 and 2048 × 300 bytes in all.
constexpr size_t kLength = 300;

struct LayoutCase {
  size_t records;
  const char* marker;
};
// Each marker is the exact column-1 title that names its layout: Open shows it and Save must find
// one, byte for byte.
const LayoutCase kLayouts[] = {{1500, "文本内容 //Ver 99J,99B+ Text.bmd"},
                               {2048, "文本内容 //Ver 1.x Text.bmd"}};

// A plain text table: record k holds "t<k>", a NUL and pattern bytes behind it; record 2
// holds 300 bytes and no NUL.
std::string PlainTexts(size_t records, uint32_t seed = 7) {
  // Pattern bytes fill every record first, so the bytes behind each NUL are seeded.
  std::string s = ottest::PatternBytes(records * kLength, seed);
  for (size_t k = 0; k < records; ++k) {
    const std::string text = "t" + std::to_string(k);
    s.replace(k * kLength, text.size(), text);
    s[k * kLength + text.size()] = '\0';
  }
  // Overwritten after the loop, record 2 keeps 300 'n' bytes and no NUL.
  s.replace(2 * kLength, kLength, std::string(kLength, 'n'));
  return s;
}

std::string Stored(const std::string& plain) {
  return ottest::Scramble(plain, 0, plain.size(), kLength);
}

struct TextFixture : ottest::TableFixture {
  TextFixture() : TableFixture("Text.bmd") {}
};

TEST_F(TextFixture, StartState) {
  const auto& g = state.TextStrGrid;
  EXPECT_EQ(g.ColCount(), 2);
  // Before any Open: 50 rows, no current layout and no record bytes for row 1.
  EXPECT_EQ(g.RowCount(), 50);
  EXPECT_EQ(g.Cells(0, 0), Gbk("编号"));
  EXPECT_EQ(g.Cells(1, 0), Gbk("文本内容              支持版本 99J->1.X"));
  EXPECT_FALSE(state.TextModBtn.Enabled);
  const ot::TableUnit* unit = state.UnitOfPage(ot::kTextPage);
  EXPECT_EQ(unit->CurrentLayout(state), -1);
  EXPECT_FALSE(unit->RecordBytes(state, 1));
}

TEST_F(TextFixture, BothLayoutsOpenAndSaveBackByteForByte) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(c.records);
    const std::string stored = Stored(PlainTexts(c.records));
    state.TextEdit = "kept";
    OpenStored(stored);
    const auto& g = state.TextStrGrid;
    const int n = static_cast<int>(c.records);
    EXPECT_EQ(state.ActivePageIndex, ot::kTextPage);
    // A title row above the records; column 0 numbers from 1, so row n shows n.
    EXPECT_EQ(g.RowCount(), n + 1);
    EXPECT_EQ(g.Cells(1, 0), Gbk(c.marker));
    EXPECT_EQ(g.Cells(0, 0), Gbk("编号"));
    EXPECT_EQ(g.Cells(0, 1), "1");
    EXPECT_EQ(g.Cells(0, n), std::to_string(n));
    EXPECT_EQ(g.Cells(1, 1), "t0");
    EXPECT_EQ(g.Cells(1, 3), std::string(kLength, 'n'));  // no NUL: all 300 bytes
    EXPECT_EQ(g.Cells(1, 4), "t3");
    EXPECT_EQ(g.Cells(1, n), "t" + std::to_string(n - 1));
    EXPECT_EQ(state.TextEdit, "kept");  // Open sets no text in the box
    // The layout index follows kLayouts' order: 0 for 1500 records, 1 for 2048.
    EXPECT_EQ(state.UnitOfPage(ot::kTextPage)->CurrentLayout(state), c.records == 1500 ? 0 : 1);
    // The saved file equals the stored bytes, and a second Save to another name gives them again.
    EXPECT_EQ(Save(), stored);
    EXPECT_EQ(state.TextEdit, "t" + std::to_string(n - 1));  // the last row passed last
    EXPECT_EQ(Save("again.bmd"), stored);
  }
}

TEST_F(TextFixture, SaveWritesTheLayoutOfTheLastOpenFromItsOwnImage) {
  const std::string small = Stored(PlainTexts(1500, 1));
  const std::string large = Stored(PlainTexts(2048, 2));
  OpenStored(small);
  state.TextStrGrid.Cells(1, 1) = "edited";
  // The edit goes into the 1500-record image only; saving after the 2048-record Open must not
  // carry it.
  Save("edited.bmd");
  OpenStored(large);
  EXPECT_EQ(state.TextStrGrid.RowCount(), 2049);
  EXPECT_EQ(Save(), large);  // the 1500-record image played no part
  // Opening a 1500-record table again replaces its image whole, the earlier edit included.
  OpenStored(small);
  EXPECT_EQ(state.TextStrGrid.RowCount(), 1501);
  EXPECT_EQ(Save(), small);
}

TEST_F(TextFixture, ATitleCellThatNamesNoLayoutWritesNothing) {
  OpenStored(Stored(PlainTexts(1500)));
  // Compared byte for byte: case and blanks count.
  for (const char* title :
       {"文本内容 //ver 99J,99B+ Text.bmd", "文本内容  //Ver 1.x Text.bmd", ""}) {
    // The first title differs in case, the second has two blanks before //, the third is empty;
    // none names a layout, so Save is refused and writes no file.
    state.TextStrGrid.Cells(1, 0) = Gbk(title);
    port.answers.push_back(dir.File("x.bmd"));
    EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Refused) << title;
    EXPECT_FALSE(ottest::FileExists(dir.File("x.bmd")));
  }
}

TEST_F(TextFixture, RecordBytesFollowTheLayoutShown) {
  const std::string plain = PlainTexts(2048);
  OpenStored(Stored(plain));
  const ot::TableUnit* unit = state.UnitOfPage(ot::kTextPage);
  // Rows count from 1: row 2048 is record index 2047, the last, and row 2049 lies past the end.
  auto bytes = unit->RecordBytes(state, 2048);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), plain.substr(2047 * kLength, kLength));
  EXPECT_FALSE(unit->RecordBytes(state, 2049));
  EXPECT_TRUE(unit->NumberColumns(state).empty());
}

}  // namespace
