// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing two opened tables by record and field: the cells and hidden bytes that differ,
// the places they are reported at, and the tables that cannot be compared.
#include "frame/table_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "support/record_bytes.h"
#include "support/support.h"
#include "support/table_images.h"

namespace {

using ot::DifferenceKind;
using ottest::ExpectedDifference;

// A table file opened in an editor state of its own.
struct Opened {
  // Held by pointer so OpenBytes can return an Opened by moving it; an Opened never given a file
  // keeps a state with no table open, which the refusal test compares against.
  std::unique_ptr<ot::TEditorState> state = std::make_unique<ot::TEditorState>(ot::AllFormats());
  int Page() const { return state->ActivePageIndex; }
};

// Overwrites whatever an earlier call wrote under `name`, then answers Open's file question with
// the path. EXPECT rather than ASSERT: a file that fails to open is reported by name and its state
// is still returned.
Opened OpenBytes(const ottest::TempDir& dir, const std::string& name, const std::string& bytes) {
  Opened opened;
  const std::string path = dir.File(name);
  ottest::WriteFile(path, bytes);
  ottest::ScriptedPort port;
  port.answers.push_back(path);
  EXPECT_EQ(ot::OpenBtnClick(*opened.state, port), ot::OpenOutcome::Opened) << name;
  return opened;
}

// Compares each state's active page, the one its last Open showed; throws ot::TableMismatch when
// the pages hold different tables or layouts, or one holds none.
std::vector<ot::TableDifference> Diff(const Opened& a, const Opened& b) {
  return ot::DiffTables(*a.state, a.Page(), *b.state, b.Page());
}

// The differences as the expectations write them, sorted.
std::vector<ExpectedDifference> AsExpected(const std::vector<ot::TableDifference>& found) {
  std::vector<ExpectedDifference> out;
  for (const auto& d : found) {
    // Column 0 stands for bytes no column shows, such as a header, a trailer or bytes behind a
    // text's NUL.
    EXPECT_EQ(d.Kind, d.Col > 0 ? DifferenceKind::Cell : DifferenceKind::Bytes) << d.Record;
    out.push_back({d.Row, d.Record, d.Col, d.Title, d.A, d.B});
  }
  // The defaulted comparison orders by row, record, col, title, a, b, as ChangeAtRandom sorts its
  // list, so the compare's own order plays no part here.
  std::sort(out.begin(), out.end());
  return out;
}

std::string Show(const std::vector<ExpectedDifference>& ds) {
  std::string s;
  for (const auto& d : ds)
    s += std::to_string(d.row) + " [" + d.record + "] " + std::to_string(d.col) + " " + d.title +
         ": " + d.a + " -> " + d.b + "\n";
  return s;
}

TEST(TableDiff, EveryLayoutAgainstItselfAndAgainstSeededChanges) {
  ottest::TempDir dir;
  for (const ottest::LayoutFile& file : ottest::EveryLayout()) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(file.label) + " seed " + std::to_string(seed));
      ottest::TableImage image = ottest::BuildTable(file, seed);
      const Opened a = OpenBytes(dir, file.fileName, image.Stored());
      const Opened same = OpenBytes(dir, file.fileName, image.Stored());
      EXPECT_TRUE(Diff(a, same).empty());

      // ChangeAtRandom alters `image` in place, so `a` keeps the bytes from before the change.
      const std::vector<ExpectedDifference> expected =
          ottest::ChangeAtRandom(image, seed * 7919, 6, 5);
      // Each of the six changed cells must show up, so fewer entries stop the test.
      ASSERT_GE(expected.size(), 6u);
      const Opened b = OpenBytes(dir, file.fileName, image.Stored());
      const std::vector<ExpectedDifference> found = AsExpected(Diff(a, b));
      EXPECT_EQ(found, expected) << "found:\n" << Show(found) << "expected:\n" << Show(expected);
    }
  }
}

TEST(TableDiff, DifferencesComeInFileOrderWithTheirPlaces) {
  // A slide file: its header, a block head between records 32 and 33, a cell, and the
  // bytes behind a text's terminator.
  ottest::TempDir dir;
  // 8 header bytes and five blocks of an 8-byte head and 32 records of 256: 8 + 5 × 8200. Record
  // index 2, grid row 3, starts at 8 + 8 + 2 × 256, written below as 16 + 256 * 2.
  std::string plain(41008, '\0');
  ottest::PutBytes(plain, 16 + 256 * 2, std::string("old\0tail", 8));
  const std::string stored = ottest::Scramble(plain, 0, plain.size(), 3);
  std::string changed = plain;
  changed[3] = 0x11;                                 // the file header
  // Offset 8 + 8200 begins the second block's head, between records 32 and 33; it is named after
  // the record before it, its bytes counted from the head's start.
  changed[8 + 8200 + 4] = 0x22;                      // the count word of the second block
  changed[8 + 8200 + 5] = 0x33;
  // One cell difference, old to new, and one run for the four hidden bytes behind the NUL, bytes
  // 4-7 of the record.
  ottest::PutBytes(changed, 16 + 256 * 2, std::string("new\0TAIL", 8));
  // Unchanged bytes separate byte 20 from bytes 4-7, so it is a run of its own.
  ottest::PutBytes(changed, 16 + 256 * 2 + 20, "x");  // behind the terminator, apart
  const Opened a = OpenBytes(dir, "Slide.bmd", stored);
  const Opened b = OpenBytes(dir, "Slide.bmd", ottest::Scramble(changed, 0, plain.size(), 3));
  const auto found = Diff(a, b);
  using Row = std::tuple<DifferenceKind, int, std::string, int, std::string, std::string, std::string>;
  std::vector<Row> rows;
  for (const auto& d : found) rows.emplace_back(d.Kind, d.Row, d.Record, d.Col, d.Title, d.A, d.B);
  // Unsorted: the list must come in file order, and within record 3 the cell before its hidden
  // bytes.
  const std::vector<Row> expected = {
      {DifferenceKind::Bytes, 0, "header", 0, "byte 3", "00", "11"},
      {DifferenceKind::Cell, 3, "3", 3, "文本内容", "old", "new"},
      {DifferenceKind::Bytes, 3, "3", 0, "bytes 4-7", "74 61 69 6C", "54 41 49 4C"},
      {DifferenceKind::Bytes, 3, "3", 0, "byte 20", "00", "78"},
      {DifferenceKind::Bytes, 0, "after record 32", 0, "bytes 4-5", "00 00", "22 33"},
  };
  EXPECT_EQ(rows, expected);
}

TEST(TableDiff, ItemRecordsAreNamedByTheirNumberAndGridRow) {
  // Column 0 of the 99B+/1.x item table counts within blocks of 32: row 38 shows 5.
  ottest::TempDir dir;
  // 512 records of 76 bytes fill 38912 bytes; the 4 after them are the check value, outside every
  // record.
  std::string plain(38916, '\0');
  const Opened a = OpenBytes(dir, "Item.bmd", ottest::Scramble(plain, 0, plain.size(), 76));
  // Record index 37, which is 37 − 32 = 5 within its second block of 32; the field's two bytes lie
  // little-endian at byte 46 of the record.
  ottest::PutLe(plain, 37 * 76 + 46, 2, 300);  // 力量
  plain[38912] = 1;                            // the check value
  const Opened b = OpenBytes(dir, "Item.bmd", ottest::Scramble(plain, 0, plain.size(), 76));
  const auto found = Diff(a, b);
  // The check value is reported as byte 0 of the trailer.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Record, "5 (row 38)");
  EXPECT_EQ(found[0].Row, 38);
  EXPECT_EQ(found[0].Col, 18);
  EXPECT_EQ(found[0].Title, "力量");
  EXPECT_EQ(found[0].B, "300");
  EXPECT_EQ(found[1].Record, "trailer");
  EXPECT_EQ(found[1].Title, "byte 0");
}

TEST(TableDiff, OtherTablesLayoutsAndUnopenedPagesAreRefused) {
  ottest::TempDir dir;
  const Opened gate100 = OpenBytes(dir, "Gate.bmd", std::string(900, '\0'));
  const Opened gate256 = OpenBytes(dir, "Gate.bmd", std::string(2304, '\0'));
  const Opened skill = OpenBytes(dir, "Skill.bmd", std::string(13316, '\0'));
  const Opened item97 = OpenBytes(dir, "Item.bmd", std::string(32772, '\0'));
  const Opened item1x = OpenBytes(dir, "Item.bmd", std::string(38916, '\0'));
  const Opened none;
  struct Case {
    const Opened* a;
    const Opened* b;
    const char* words;
  } cases[] = {
      {&gate100, &gate256, "Gate.bmd (97 to 99B+) and Gate.bmd (1.X)"},
      {&gate100, &skill, "Gate.bmd (97 to 99B+) and Skill.bmd (99B+)"},
      {&item1x, &item97, "Item.bmd (99B+, 1.x) and Item.bmd (96Y, 97, 98C)"},
      {&gate100, &none, "Gate.bmd (97 to 99B+) and no table"},
  };
  for (const Case& c : cases) {
    try {
      Diff(*c.a, *c.b);
      ADD_FAILURE() << c.words;
    } catch (const ot::TableMismatch& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// A 28-byte pattern header, the entries (two numbers, a text and a spare byte each) and an
// optional trailer.
std::string Wtf(const ottest::MessageEntries& entries, const std::string& trailer = "") {
  return ottest::MessageFileBytes(ottest::PatternBytes(28, 5), entries, trailer);
}

TEST(TableDiff, MessageEntriesArePairedByPositionAndCountedAddedOrRemoved) {
  ottest::TempDir dir;
  const std::string three = Wtf({{1, 2, "one", 0}, {3, 4, "two", 0}, {5, 6, "a,\"b\"", 0}});
  const std::string five = Wtf({{1, 2, "one", 0},
                                {3, 4, "two", 0},
                                {5, 6, "a,\"b\"", 0},
                                {7, 8, "four", 0},
                                {9, 10, "", 0}},
                               "T");
  const Opened a = OpenBytes(dir, "Message.wtf", three);
  const Opened b = OpenBytes(dir, "Message.wtf", five);
  using Row = std::tuple<DifferenceKind, int, std::string, std::string, std::string, std::string>;
  auto rows = [](const std::vector<ot::TableDifference>& found) {
    std::vector<Row> out;
    for (const auto& d : found) out.emplace_back(d.Kind, d.Row, d.Record, d.Title, d.A, d.B);
    return out;
  };
  // Paired by position, entries 4 and 5 exist only in b: Added, with numbers, the text's length
  // and text joined by commas. The trailer 'T' (0x54) has nothing in a, so A is empty.
  EXPECT_EQ(rows(Diff(a, b)), (std::vector<Row>{
                                  {DifferenceKind::Added, 4, "4", "added", "", "7,8,4,four"},
                                  {DifferenceKind::Added, 5, "5", "added", "", "9,10,0,"},
                                  {DifferenceKind::Bytes, 0, "trailer", "byte 0", "", "54"},
                              }));
  // Swapped sides turn Added into Removed and swap A and B.
  EXPECT_EQ(rows(Diff(b, a)), (std::vector<Row>{
                                  {DifferenceKind::Removed, 4, "4", "removed", "7,8,4,four", ""},
                                  {DifferenceKind::Removed, 5, "5", "removed", "9,10,0,", ""},
                                  {DifferenceKind::Bytes, 0, "trailer", "byte 0", "54", ""},
                              }));

  // An entry whose text changes its length, with a NUL in it (the length shown is the text's,
  // which Save writes); and a spare byte.
  const Opened c = OpenBytes(
      dir, "Message.wtf",
      Wtf({{1, 2, "one", 9}, {3, 4, std::string("tw\0xy", 5), 0}, {5, 6, "a,\"b\"", 0}}));
  // Byte 3 is entry 1's spare byte. Entry 2's text ends at its NUL, shown as tw of length 2; a's
  // entry ends at byte 6, so c's bytes 7-8 have nothing to pair with.
  EXPECT_EQ(rows(Diff(a, c)), (std::vector<Row>{
                                  {DifferenceKind::Bytes, 1, "1", "byte 3", "00", "09"},
                                  {DifferenceKind::Cell, 2, "2", "信息长度", "3", "2"},
                                  {DifferenceKind::Cell, 2, "2", "信息内容", "two", "tw"},
                                  {DifferenceKind::Bytes, 2, "2", "bytes 7-8", "", "78 79"},
                              }));
}

}  // namespace
