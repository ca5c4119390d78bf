// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/message.h"

#include <gtest/gtest.h>

#include <tuple>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/gridtext.h"
#include "support/support.h"

namespace {

// The grid's title row, the first row of any grid text applied to it.
std::vector<std::string> TitleRow(const ot::StringGrid& grid) {
  std::vector<std::string> row;
  for (int c = 0; c < grid.ColCount(); ++c) row.emplace_back(grid.Cells(c, 0));
  return row;
}

using ottest::Gbk;

// One message entry as the test writes it: a head of four bytes (serial, type, length, spare),
// each cut to its low 8 bits by the char casts, then the text.
struct Entry {
  int serial;
  int type;
  std::string text;  // plain
  // The fourth head byte: Open keeps it in the record bytes, but a save writes 0 there, which is
  // why Saved exists.
  int spare = 0;
  int length = -1;  // the length byte as stored; -1: the text's length
};

// A 28-byte header that a save copies back unchanged; SecondOpenReplacesEverything uses a
// different one to show it comes from the file opened.
const std::string kHeader = ottest::PatternBytes(28, 9);

// Builds a whole file: header, each entry's head followed by its text keyed by
// ottest::MessageKeyed, then the trailer bytes as given.
std::string MessageBytes(const std::vector<Entry>& entries, const std::string& trailer = "",
                         const std::string& header = kHeader) {
  std::string s = header;
  for (const auto& e : entries) {
    s += static_cast<char>(e.serial);
    s += static_cast<char>(e.type);
    // A length of -1 writes the text's own size; the malformed-file cases set a different value on
    // purpose.
    s += static_cast<char>(e.length >= 0 ? e.length : static_cast<int>(e.text.size()));
    s += static_cast<char>(e.spare);
    s += ottest::MessageKeyed(e.text);
  }
  return s + trailer;
}

// The same entries as a save writes them: spare head bytes 0.
std::vector<Entry> Saved(std::vector<Entry> entries) {
  for (auto& e : entries) e.spare = 0;
  return entries;
}

// Covers a 5-byte ASCII text with spare 0x77, an empty text under serial 255, a 12-byte GBK text
// with type 200 and spare 0xFF, and an 11-byte text with a caret and high bytes.
std::vector<Entry> SampleEntries() {
  return {{1, 2, "hello", 0x77},
          {255, 0, "", 9},
          {17, 200, Gbk("欢迎来到大陆"), 0xFF},
          {0, 1, std::string("caret^and\xA1\xA1"), 1}};
}

struct MessageFixture : ::testing::Test {
  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  const ot::StringGrid& grid = state.WtfStrGrid;

  // Writes the bytes to a temp file and queues its path as the port's answer to the open dialog,
  // so OpenBtnClick reads exactly that file.
  ot::OpenOutcome Open(const std::string& bytes, const std::string& name = "Message.wtf") {
    const std::string path = dir.File(name);
    ottest::WriteFile(path, bytes);
    port.answers.push_back(path);
    return ot::OpenBtnClick(state, port);
  }
  // Returns "" when no file was written, so a failed save shows up as a mismatch in the caller
  // rather than a read error.
  std::string Save(const std::string& name = "out.wtf") {
    port.answers.push_back(dir.File(name));
    EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Saved);
    return ottest::FileExists(dir.File(name)) ? ottest::ReadFile(dir.File(name)) : "";
  }
};

// Before any file is opened the grid is the title row plus 19 empty rows.
TEST_F(MessageFixture, StartGridHasTitlesAndTwentyRows) {
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 20);
  const char* titles[] = {"编号", "信息序号", "信息类型", "信息长度", "信息内容"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.Cells(c, 0), Gbk(titles[c]));
}

TEST_F(MessageFixture, OpensOneRowPerEntryWithTextsUnscrambled) {
  ASSERT_EQ(Open(MessageBytes(SampleEntries())), ot::OpenOutcome::Opened);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.ActivePageIndex, ot::kMessagePage);
  // Four entries plus the title row.
  ASSERT_EQ(grid.RowCount(), 5);
  const std::vector<std::vector<std::string>> rows = {
      {"1", "1", "2", "5", "hello"},
      {"2", "255", "0", "0", ""},
      {"3", "17", "200", "12", Gbk("欢迎来到大陆")},
      {"4", "0", "1", "11", "caret^and\xA1\xA1"}};
  // Column 3 shows the text length in bytes: 12 for the six GBK characters, 11 for the caret text.
  for (int r = 1; r <= 4; ++r)
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(grid.Cells(c, r), rows[static_cast<size_t>(r) - 1][static_cast<size_t>(c)])
          << "cell " << c << "," << r;
  EXPECT_EQ(grid.Cells(4, 0), Gbk("信息内容"));
  const ot::TableUnit* unit = state.UnitOfPage(ot::kMessagePage);
  EXPECT_EQ(unit->CurrentLayout(state), 0);
  // Entries are numbered from 1, like the grid rows; the record holds the plain head with the
  // spare byte 0x77 as read, then the plain text.
  auto record = unit->RecordBytes(state, 1);
  ASSERT_TRUE(record);
  EXPECT_EQ(std::string(record->begin(), record->end()), std::string("\x01\x02\x05\x77hello"));
}

// After a save the record image is the file written, texts plain: the entries where the
// grid put them, their spare bytes 0, the trailer kept.
TEST_F(MessageFixture, SaveMakesTheFileWrittenTheRecordImage) {
  ASSERT_EQ(Open(MessageBytes(SampleEntries(), "T")), ot::OpenOutcome::Opened);
  // The first row given must be the title row; columns 0 and 3 may stay empty because the number
  // and the length are derived.
  ot::ApplyGridRows(state, ot::kMessagePage,
                    {TitleRow(state.WtfStrGrid), {"", "5", "6", "", "new"}, {"", "7", "8", "", "longer text"}});
  const std::string saved = Save();
  // Lengths 3 and 11 come from the texts, and the one-byte trailer "T" of the opened file is
  // carried over.
  ASSERT_EQ(saved, MessageBytes({{5, 6, "new"}, {7, 8, "longer text"}}, "T"));
  const ot::TableUnit* unit = state.UnitOfPage(ot::kMessagePage);
  const auto image = unit->FileImage(state);
  ASSERT_TRUE(image);
  // The image holds the texts plain, while the file written holds them keyed.
  std::string plain = kHeader + "\x05\x06\x03" + std::string(1, '\0') + "new" + "\x07\x08\x0b" +
                      std::string(1, '\0') + "longer text" + "T";
  EXPECT_EQ(std::string(image->begin(), image->end()), plain);
  const auto second = unit->RecordBytes(state, 2);
  ASSERT_TRUE(second);
  // Offset 35 = 28 header + 4 head + 3 bytes of "new"; length 15 = 4 head + 11 bytes of "longer
  // text".
  EXPECT_EQ(std::string(second->begin(), second->end()), plain.substr(35, 15));
  // Only two entries are left after the edit.
  EXPECT_FALSE(unit->RecordBytes(state, 3));
}

TEST_F(MessageFixture, SmallestFileIsOneEmptyEntry) {
  // 28 header bytes + one 4-byte head and no text: 32 bytes.
  ASSERT_EQ(Open(MessageBytes({{3, 4, ""}})), ot::OpenOutcome::Opened);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(3, 1), "0");
  EXPECT_EQ(grid.Cells(4, 1), "");
}

TEST_F(MessageFixture, DescrambledZeroByteCutsTheTextAndOpenSaysSo) {
  // A plain zero byte is stored as the key itself.
  const std::vector<Entry> entries = {
      {1, 1, std::string("ab\0cd", 5)}, {2, 2, "next"}, {3, 3, std::string("\0", 1)}};
  ASSERT_EQ(Open(MessageBytes(entries)), ot::OpenOutcome::Opened);
  EXPECT_EQ(grid.Cells(3, 1), "2");  // the length Save writes, not the file's 5
  // The shown text stops at the first zero byte, so "cd" is lost and the third entry shows empty.
  EXPECT_EQ(grid.Cells(4, 1), "ab");
  EXPECT_EQ(grid.Cells(4, 3), "");
  EXPECT_TRUE(port.messages.empty());
  // The note goes to OpenNotice, not to a port message: entries 1 and 3 are named and 共2条 counts
  // the entries affected.
  EXPECT_NE(state.OpenNotice.find("第1、3条信息(共2条)的文本中含有零字节"), std::string::npos)
      << state.OpenNotice;
  // The cut texts are what a save writes, so the length bytes become 2 and 0.
  EXPECT_EQ(Save(), MessageBytes({{1, 1, "ab"}, {2, 2, "next"}, {3, 3, ""}}));

  // Many such entries: the first ten are named; a file without any gives no note.
  std::vector<Entry> many;
  for (int i = 0; i < 12; ++i) many.push_back({i, 0, std::string("x\0", 2)});
  ASSERT_EQ(Open(MessageBytes(many), "Many.wtf"), ot::OpenOutcome::Opened);
  // With twelve such entries only numbers 1 to 10 are listed, followed by 等, and the count still
  // says 12.
  EXPECT_NE(state.OpenNotice.find("第1、2、3、4、5、6、7、8、9、10等条信息(共12条)"), std::string::npos)
      << state.OpenNotice;
  ASSERT_EQ(Open(MessageBytes(SampleEntries()), "Plain.wtf"), ot::OpenOutcome::Opened);
  // A later open of a file without zero bytes clears the note.
  EXPECT_EQ(state.OpenNotice, "");
}

TEST_F(MessageFixture, SaveNeverWritesWhatOpenRefuses) {
  // Entries of 255 bytes up to exactly the largest file Open reads: 28 + 32388 * 259 + 88.
  const size_t limit = static_cast<size_t>(ot::kMaxAnySizeFile);
  ot::GridRows rows = {TitleRow(state.WtfStrGrid)};
  // 32388 entries of 4 + 255 = 259 bytes and a last one of 4 + 84 = 88 bytes: 28 + 8388492 + 88 =
  // 8388608 bytes.
  for (int i = 0; i < 32388; ++i) rows.push_back({"", "1", "2", "", std::string(255, 'b')});
  rows.push_back({"", "3", "4", "", std::string(84, 'c')});
  ASSERT_EQ(Open(MessageBytes(SampleEntries())), ot::OpenOutcome::Opened);
  ot::ApplyGridRows(state, ot::kMessagePage, rows);
  EXPECT_EQ(Save("largest.wtf").size(), limit);
  // Reopening the saved file shows that Open accepts a file of exactly the limit.
  ASSERT_EQ(Open(ottest::ReadFile(dir.File("largest.wtf")), "again.wtf"), ot::OpenOutcome::Opened);
  // 32389 entries plus the title row.
  EXPECT_EQ(grid.RowCount(), 32390);

  // One byte more is refused with the size and the limit, and the target stays as it was.
  state.WtfStrGrid.SetCell(4, 32389, std::string(85, 'c'));
  const std::string target = dir.File("target.wtf");
  ottest::WriteFile(target, "old content");
  port.messages.clear();
  port.answers.push_back(target);
  // The 85-byte text adds one byte, making the file 8388609 bytes.
  EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Refused);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find(std::to_string(limit + 1) + "字节"), std::string::npos)
      << port.messages[0].text;
  EXPECT_NE(port.messages[0].text.find("8 MiB"), std::string::npos) << port.messages[0].text;
  EXPECT_EQ(port.messages[0].caption, std::string(ot::kSaveRefusedCaption));
  // A refused save leaves the chosen file untouched.
  EXPECT_EQ(ottest::ReadFile(target), "old content");
}

TEST_F(MessageFixture, UnchangedFileRoundTripsWithSpareHeadBytesZero) {
  std::vector<Entry> many;
  for (int i = 0; i < 1200; ++i)  // more than the 1000 entries of a fixed buffer
    many.push_back({i % 256, i / 256, "m" + std::to_string(i), i % 7});
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string trailer;
  } cases[] = {
      {"sample", SampleEntries(), ""},
      {"one spare byte after the last entry is kept", SampleEntries(), "\x5A"},
      {"1200 entries", many, ""},
      {"32 bytes", {{0, 0, "", 5}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(MessageBytes(c.entries, c.trailer)), ot::OpenOutcome::Opened);
    EXPECT_EQ(grid.RowCount(), static_cast<int>(c.entries.size()) + 1);
    // Spare bytes read from the file don't survive a save (Saved zeroes them), but a single
    // trailing byte does.
    EXPECT_EQ(Save(), MessageBytes(Saved(c.entries), c.trailer));
  }
  EXPECT_EQ(grid.Cells(0, 1200), "1200");
  EXPECT_EQ(grid.Cells(4, 1200), "m1199");
}

TEST_F(MessageFixture, SecondOpenReplacesEverything) {
  // The first file has a trailer and kHeader; the second has neither, so the save shows nothing of
  // the first file remains.
  ASSERT_EQ(Open(MessageBytes(SampleEntries(), "\x01")), ot::OpenOutcome::Opened);
  const std::string other(28, 'H');
  ASSERT_EQ(Open(MessageBytes({{9, 9, "only"}}, "", other), "Other.wtf"),
            ot::OpenOutcome::Opened);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(4, 1), "only");
  EXPECT_FALSE(state.UnitOfPage(ot::kMessagePage)->RecordBytes(state, 2));
  EXPECT_EQ(Save(), MessageBytes({{9, 9, "only"}}, "", other));
}

TEST_F(MessageFixture, EditsComeOutByTheConversionAndTheTextLength) {
  const std::vector<Entry> entries = {{1, 2, "hello"}, {3, 4, "middle"}, {5, 6, "end"}};
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, std::string>> cells;  // col, row, text
    std::vector<Entry> expected;
  } cases[] = {
      {"serial 300 is stored as 44, -1 as 255, hexadecimal types",
       {{1, 1, "300"}, {2, 1, "$10"}, {1, 2, "-1"}, {2, 2, " 0x7f"}},
       {{44, 16, "hello"}, {255, 127, "middle"}, {5, 6, "end"}}},
      {"an edit of column 3 alone changes nothing", {{3, 1, "99"}, {3, 2, "x"}}, entries},
      {"a longer text grows the file",
       {{4, 2, Gbk("更长的一段信息内容")}},
       {{1, 2, "hello"}, {3, 4, Gbk("更长的一段信息内容")}, {5, 6, "end"}}},
      {"an emptied text shrinks it", {{4, 1, ""}}, {{1, 2, ""}, {3, 4, "middle"}, {5, 6, "end"}}},
      {"255 bytes still fit", {{4, 3, std::string(255, 'z')}},
       {{1, 2, "hello"}, {3, 4, "middle"}, {5, 6, std::string(255, 'z')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(MessageBytes(entries, "\x33")), ot::OpenOutcome::Opened);
    // Cells are written directly through the grid reference, as an edit in place would change
    // them.
    for (const auto& [col, row, text] : c.cells) state.WtfStrGrid.Cells(col, row) = text;
    // Each case reopens the same file, so edits from earlier cases never accumulate.
    EXPECT_EQ(Save(), MessageBytes(c.expected, "\x33"));
  }
}

TEST_F(MessageFixture, RowsAddedOrRemovedBecomeEntries) {
  ASSERT_EQ(Open(MessageBytes({{1, 2, "a"}, {3, 4, "b"}})), ot::OpenOutcome::Opened);
  // Growing the grid by one row makes row 3 a third entry whose length is taken from its text.
  state.WtfStrGrid.SetRowCount(4);
  state.WtfStrGrid.Cells(1, 3) = "7";
  state.WtfStrGrid.Cells(2, 3) = "8";
  state.WtfStrGrid.Cells(4, 3) = "new";
  EXPECT_EQ(Save(), MessageBytes({{1, 2, "a"}, {3, 4, "b"}, {7, 8, "new"}}));

  // Grid text as ot-table apply gives it: column 0 is ignored and numbered afresh.
  ot::ApplyGridRows(state, ot::kMessagePage,
                    {TitleRow(state.WtfStrGrid), {"x", "5", "6", "", "one"}});
  // The grid shrinks to the title row plus one row, and the "x" in column 0 is replaced by the row
  // number 1.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(0, 1), "1");
  EXPECT_EQ(Save(), MessageBytes({{5, 6, "one"}}));
  ot::ApplyGridRows(state, ot::kMessagePage,
                    {TitleRow(state.WtfStrGrid), {"", "1", "1", "", "p"}, {"", "2", "2", "", "q"}});
  EXPECT_EQ(grid.Cells(0, 2), "2");
  EXPECT_EQ(Save(), MessageBytes({{1, 1, "p"}, {2, 2, "q"}}));
}

TEST_F(MessageFixture, BadNumberCellRaisesTheConversionErrorAndWritesNothing) {
  const std::string target = dir.File("target.wtf");
  ottest::WriteFile(target, "old content");
  struct Case {
    int col, row;
    const char* text;
  } cases[] = {{1, 3, "abc"}, {2, 4, ""}, {1, 2, "12 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Open(MessageBytes(SampleEntries())), ot::OpenOutcome::Opened);
    state.WtfStrGrid.Cells(c.col, c.row) = c.text;
    // Both an existing file and a new path are tried; the error comes before either is written.
    for (const auto& path : {target, dir.File("new.wtf")}) {
      port.answers.push_back(path);
      try {
        ot::SaveBtnClick(state, port);
        // Reached only if SaveBtnClick returns instead of throwing.
        ADD_FAILURE() << "saved";
      } catch (const ot::ConversionError& e) {
        // The error records the cell's column, row and page along with the text.
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
        EXPECT_EQ(e.Col, c.col);
        EXPECT_EQ(e.Row, c.row);
        EXPECT_EQ(e.Page, ot::kMessagePage);
      }
    }
    EXPECT_EQ(ottest::ReadFile(target), "old content");
    EXPECT_FALSE(ottest::FileExists(dir.File("new.wtf")));
  }
}

TEST_F(MessageFixture, RefusedSavesNameTheReasonAndWriteNothing) {
  const std::string target = dir.File("target.wtf");
  struct Case {
    const char* name;
    int rows;  // row count of the grid after the edit
    std::string longText;  // put into row 2 when not empty
    std::string words;
  } cases[] = {
      {"a text of 256 bytes", 5, std::string(256, 'y'), "第2行的信息内容有256字节"},
      {"a long text on an added row", 7, "", "第6行的信息内容有300字节"},
      {"no entries left", 1, "", "至少要有一条信息"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(MessageBytes(SampleEntries())), ot::OpenOutcome::Opened);
    port.messages.clear();
    ottest::WriteFile(target, "old content");
    // 5 rows keep the four entries, 7 add rows 5 and 6, and 1 leaves only the title row.
    state.WtfStrGrid.SetRowCount(c.rows);
    for (int r = 5; r < c.rows; ++r) {
      state.WtfStrGrid.Cells(1, r) = "1";
      state.WtfStrGrid.Cells(2, r) = "1";
      // Row 6 gets 300 bytes, over the 255 that one length byte can hold.
      state.WtfStrGrid.Cells(4, r) = r == 6 ? std::string(300, 'w') : "ok";
    }
    if (!c.longText.empty()) state.WtfStrGrid.Cells(4, 2) = c.longText;
    port.answers.push_back(target);
    // Each refusal gives exactly one message naming the row and the byte count, or the lack of
    // entries.
    EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Refused);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find(c.words), std::string::npos) << port.messages[0].text;
    EXPECT_EQ(port.messages[0].caption, std::string(ot::kSaveRefusedCaption));
    EXPECT_EQ(ottest::ReadFile(target), "old content");
  }
}

TEST_F(MessageFixture, MalformedFilesAreRefusedAndLeaveTheShownTableInPlace) {
  const std::string missing(ot::kFileMissingMessage);
  // Sizes: 31 = 28 header + 3 bytes of a head. Entry 1 takes 28 + 4 + 1 = 33 bytes, so entry 2
  // begins there and is one text byte short. One trailing byte is kept, but two or three are read
  // as the incomplete head of a second entry. The last case gives a full head whose length byte
  // 255 runs past the two bytes after it.
  struct Case {
    const char* name;
    std::string bytes;
    std::string words;  // in the refusal
    // An empty file draws kFileMissingMessage before the refusal itself.
    bool empty = false;
  } cases[] = {
      {"empty", "", "文件只有0字节", true},
      {"one byte", "x", "文件只有1字节"},
      {"header alone", kHeader, "文件只有28字节"},
      {"header and part of a head", kHeader + std::string("\x01\x02\x00", 3), "文件只有31字节"},
      {"length byte points past the end", MessageBytes({{1, 1, "abc", 0, 200}}), "第1条信息"},
      {"last entry one byte short", MessageBytes({{1, 1, "a"}, {2, 2, "abc", 0, 4}}),
       "第2条信息(从第33字节起)"},
      {"two bytes after the last entry", MessageBytes({{1, 1, "a"}}, "\x01\x02"), "第2条信息"},
      {"three bytes after the last entry", MessageBytes({{1, 1, "a"}}, "\x01\x02\x03"),
       "第2条信息"},
      {"a head whose length runs past the end", MessageBytes({{1, 1, "a"}}, std::string("\x01\x02\xFF\x00xx", 6)),
       "超出了文件末尾"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port.messages.clear();
    // A good file is opened first, so the test can show that a refused open keeps it shown.
    ASSERT_EQ(Open(MessageBytes({{4, 4, "kept"}})), ot::OpenOutcome::Opened);
    port.messages.clear();
    EXPECT_EQ(Open(c.bytes, "Bad.wtf"), ot::OpenOutcome::Refused);
    ASSERT_EQ(port.messages.size(), c.empty ? 2u : 1u);
    if (c.empty) {
      EXPECT_EQ(port.messages[0].text, missing);
    }
    const auto& refusal = port.messages.back();
    EXPECT_EQ(refusal.caption, std::string(ot::kOpenErrorCaption));
    EXPECT_NE(refusal.text.find("不是有效的Wtf信息文件"), std::string::npos) << refusal.text;
    EXPECT_NE(refusal.text.find(c.words), std::string::npos) << refusal.text;
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(4, 1), "kept");
    // A save after the refusal still writes the file opened before it.
    EXPECT_EQ(Save(), MessageBytes({{4, 4, "kept"}}));
  }
}

TEST_F(MessageFixture, OnlyTheLowerCaseExtensionIsAMessageFile) {
  // Only ".wtf" in lower case is taken as a message file; ".WTF" is refused with the type message.
  EXPECT_EQ(Open(MessageBytes(SampleEntries()), "Message.WTF"), ot::OpenOutcome::Refused);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, std::string(ot::kTypeRefusedMessage));
  // The page and the 20-row start grid stay as they were before the attempt.
  EXPECT_EQ(state.ActivePageIndex, ot::kAboutPage);
  EXPECT_EQ(grid.RowCount(), 20);
}

}  // namespace
