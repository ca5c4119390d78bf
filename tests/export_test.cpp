// SPDX-License-Identifier: GPL-3.0-or-later
// The Export command: text lists of the gate and skill pages, the table file on the others.
#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/filesys.h"
#include "support/support.h"

namespace {

using ottest::Gbk;

// The first line of every gate list, turned into code page 936 by Gbk; each expectation below
// follows it with CRLF and then the layout line.
const std::string kGateHeader =
    Gbk("//编号 标记 地图号 范围坐标X1 范围坐标Y1 范围坐标X2 范围坐标Y2 目标门号 方向 等级限制");

// Each test gets a fresh folder, an editor state that knows every format, and a port whose queued
// answers stand in for the file dialogs, used one per dialog in the order they were queued.
struct ExportFixture : ::testing::Test {
  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;

  // Writes the bytes under the name and queues that path as the open dialog's answer; the ASSERT
  // leaves only this helper, so a failed open is reported and the test goes on.
  void Open(const std::string& name, const std::string& bytes) {
    ottest::WriteFile(dir.File(name), bytes);
    port.answers.push_back(dir.File(name));
    ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened) << name;
  }
  // Runs Export into a fresh file and returns its bytes.
  std::string Export(const std::string& name = "list.txt") {
    port.answers.push_back(dir.File(name));
    EXPECT_EQ(ot::ExportBtnClick(state, port), ot::SaveOutcome::Saved);
    // An empty string when no file was written, so a failed export shows up as a mismatch of
    // contents.
    return ottest::FileExists(dir.File(name)) ? ottest::ReadFile(dir.File(name)) : "";
  }
};

// Gate record k, byte j: (k * 5 + j * 3) mod 256.
std::string PlainGates(int records) {
  // Byte i belongs to record i / 9 and field i % 9; byte 14, for example, is record 1, field 5,
  // and holds (5 + 15) mod 256 = 20.
  std::string s(static_cast<size_t>(records) * 9, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i / 9 * 5 + i % 9 * 3) % 256);
  return s;
}

// The record count picks the layout line: 100 records give the 97->99B+ line, 256 give 1.X, and an
// unopened page also lists 256 rows. Each row line is the record number and then its nine bytes in
// decimal, each after a single blank.
TEST_F(ExportFixture, GateListsHaveTheHeaderAndOneLinePerRecordOfTheLayout) {
  struct Case {
    int records;  // 0: nothing opened since start
    std::string second;
  } cases[] = {{0, "//gate.bmd 1.X"}, {100, "//gate.bmd 97->99B+"}, {256, "//gate.bmd 1.X"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    std::string expected = kGateHeader + "\r\n" + c.second + "\r\n";
    if (c.records) {
      const std::string plain = PlainGates(c.records);
      Open("Gate.bmd", ottest::Scramble(plain, 0, plain.size(), 9));
      // Column 7 of row 2 is byte 6 of record 1, because row 1 holds record 0 and column 1 holds
      // byte 0; the blank in the text is written as it is.
      state.GateStrGrid.Cells(7, 2) = Gbk("改 过");  // listed as the grid holds it
      for (int k = 0; k < c.records; ++k) {
        expected += std::to_string(k);
        for (int j = 0; j < 9; ++j) {
          expected += ' ';
          expected += k == 1 && j == 6
                          ? Gbk("改 过")
                          : std::to_string(static_cast<uint8_t>(plain[static_cast<size_t>(k * 9 + j)]));
        }
        expected += "\r\n";
      }
    } else {
      // With nothing opened every cell is empty, so each of the 256 lines is nine blanks: an empty
      // number, then one blank before each of nine empty fields.
      state.ActivePageIndex = ot::kGatePage;  // the start grid of 50 rows
      for (int k = 0; k < 256; ++k) expected += "         \r\n";
    }
    EXPECT_EQ(Export(), expected);
    EXPECT_EQ(port.dialogs.back(), ot::FileDialog::TextList);
    // The list also stays in MemoTxt, one entry per line: 100 records give 102 entries, counting
    // the header and the layout line.
    EXPECT_EQ(state.MemoTxt.size(), static_cast<size_t>(c.records ? c.records : 256) + 2);
  }
}

// A dialog answered with nothing cancels. The gate page asks with the text-list dialog and a
// message file with the save dialog, and afterwards the folder holds only the opened file.
TEST_F(ExportFixture, CancelledDialogsWriteNothing) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    ot::FileDialog dialog;
  } cases[] = {
      {"gate list", "Gate.bmd", ottest::Scramble(PlainGates(100), 0, 900, 9),
       ot::FileDialog::TextList},
      {"message file", "Message.wtf", std::string(28, 'h') + std::string("\x01\x02\x00\x00", 4),
       ot::FileDialog::Save},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.file, c.bytes);
    // Clearing the log keeps only the export's own dialog, and the single empty answer is the
    // cancel.
    port.dialogs.clear();
    port.answers = {std::nullopt};
    EXPECT_EQ(ot::ExportBtnClick(state, port), ot::SaveOutcome::Cancelled);
    EXPECT_EQ(port.dialogs, std::vector<ot::FileDialog>{c.dialog});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.file});
    // Removed so that the next case's folder listing starts from its own file.
    std::remove(dir.File(c.file).c_str());
  }
}

// Two targets that cannot be created: a read-only file, whose content must stay, and a path under
// a missing folder, which must stay absent. Both raise FileError with the path as QuoteFileName
// shows it.
TEST_F(ExportFixture, ListThatCannotBeWrittenReportsCannotCreateFile) {
  Open("Gate.bmd", ottest::Scramble(PlainGates(100), 0, 900, 9));
  const std::string readOnly = dir.File("readonly.txt");
  ottest::WriteFile(readOnly, "kept");
  chmod(readOnly.c_str(), 0444);
  struct Case {
    std::string path;
    std::string content;  // afterwards; empty: no file
  } cases[] = {{readOnly, "kept"}, {dir.File("no such folder/list.txt"), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    port.answers.push_back(c.path);
    try {
      ot::ExportBtnClick(state, port);
      ADD_FAILURE() << "exported";
    } catch (const ot::FileError& e) {
      // The name as ls prints it: the folder's name holds blanks.
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + ot::QuoteFileName(c.path));
    }
    if (c.content.empty())
      EXPECT_FALSE(ottest::FileExists(c.path));
    else
      EXPECT_EQ(ottest::ReadFile(c.path), c.content);
  }
  // No temporary file is left beside the two files.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Gate.bmd", "readonly.txt"}));
}

// The About page has no table: Export returns NoTable before any dialog, so the queued answer is
// never used and MemoTxt keeps its start lines.
TEST_F(ExportFixture, AboutPageDoesNothing) {
  Open("Gate.bmd", ottest::Scramble(PlainGates(100), 0, 900, 9));
  state.ActivePageIndex = ot::kAboutPage;
  port.dialogs.clear();
  port.answers.push_back(dir.File("list.txt"));
  EXPECT_EQ(ot::ExportBtnClick(state, port), ot::SaveOutcome::NoTable);
  EXPECT_TRUE(port.dialogs.empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Gate.bmd"});
  EXPECT_EQ(state.MemoTxt, (std::vector<std::string>{"Memo", "Txt"}));
}

// Skill record i of a plain table: name "S<i>", required level i mod 256, mana cost 258.
std::string PlainSkills(int recordLength) {
  // 256 records plus 4 more bytes. The name sits at the record start, the level at byte 32 and the
  // mana cost at bytes 34 and 35, little-endian: 2 + 1 * 256 = 258.
  std::string s(static_cast<size_t>(recordLength) * 256 + 4, '\0');
  for (int i = 0; i < 256; ++i) {
    const size_t at = static_cast<size_t>(recordLength * i);
    const std::string name = "S" + std::to_string(i);
    s.replace(at, name.size(), name);
    s[at + 32] = static_cast<char>(i);
    s[at + 34] = 2;
    s[at + 35] = 1;
  }
  return s;
}

// A record length of 52 gives the 15-field layout and 60 the 23-field one. Row lines start with a
// blank before the number, and every field after the mana cost is 0 except the edited one.
TEST_F(ExportFixture, SkillListsOfBothLayouts) {
  struct Case {
    int recordLength;
    int fields;  // per row line
    std::string header;
    std::string second;
  } cases[] = {
      {52, 15,
       Gbk("编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown unknown "
           "unknown 所需魔力  unknown 技能属性 unknown"),
       "//skill.bmd Ver:99B+"},
      {60, 23,
       Gbk("编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown unknown "
           "unknown 所需魔力  unknown 技能属性 unknown unknown unknown unknown unknown 法师 战士 "
           "精灵 魔剑士 unknown"),
       "//skill.bmd Ver:1.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string plain = PlainSkills(c.recordLength);
    Open("Skill.bmd", ottest::Scramble(plain, 0, plain.size(), static_cast<size_t>(c.recordLength)));
    // Column 6 of row 3 is field 6 of record 2, the field the loop below swaps for edited.
    state.SkillStrGrid.Cells(6, 3) = "edited";
    std::string expected = c.header + "\r\n" + c.second + "\r\n";
    for (int i = 0; i < 256; ++i) {
      expected += " " + std::to_string(i) + " S" + std::to_string(i) + " " + std::to_string(i) + " 0 258";
      for (int f = 5; f < c.fields; ++f) expected += i == 2 && f == 6 ? " edited" : " 0";
      expected += "\r\n";
    }
    EXPECT_EQ(Export(), expected);
    EXPECT_EQ(port.dialogs.back(), ot::FileDialog::TextList);
  }
}

// The skill page with no skill table loaded yet returns NoTable with neither a dialog nor a
// message, and it writes nothing.
TEST_F(ExportFixture, SkillPageBeforeAnySkillTableDoesNothing) {
  Open("Gate.bmd", ottest::Scramble(PlainGates(100), 0, 900, 9));
  state.ActivePageIndex = ot::kSkillPage;
  port.dialogs.clear();
  port.answers.push_back(dir.File("list.txt"));
  EXPECT_EQ(ot::ExportBtnClick(state, port), ot::SaveOutcome::NoTable);
  EXPECT_TRUE(port.dialogs.empty());
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Gate.bmd"});
}

}  // namespace
