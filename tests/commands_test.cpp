// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "formats/formats.h"
#include "frame/editor_state.h"
#include "support/support.h"

namespace {

using ottest::Message;

// Texts the port must receive, copied from the command's own constants so the cases compare plain
// strings.
const std::string kBmd(ot::kBmdRefusedMessage);
const std::string kType(ot::kTypeRefusedMessage);
const std::string kCaption(ot::kOpenErrorCaption);

// One file given to the Open dialog, written as size zero bytes; messages lists the expected texts
// in the order they are shown.
struct OpenCase {
  const char* name;  // file name; nullptr: a path that does not exist
  int64_t size;
  std::vector<std::string> messages;  // texts, all captioned "文件打开出错"
  bool opens;
};

// Size alone decides for .bmd, so 900 and 2304 bytes open under any name. An empty file first gets
// the missing-file message, then the refusal for its extension. A path that does not exist gets
// only the .bmd refusal.
TEST(OpenCommand, RecognitionAndRefusals) {
  const OpenCase cases[] = {
      {"Gate.bmd", 900, {}, true},
      {"any name.bmd", 2304, {}, true},
      {"Gate.BMD", 900, {kType}, false},  // case counts
      {"Gate.bmd", 901, {kBmd}, false},
      {"Gate.bmd", 0, {std::string(ot::kFileMissingMessage), kBmd}, false},
      {"Gate", 900, {kType}, false},
      {"Gate.txt", 900, {kType}, false},
      {"Gate.txt", 0, {std::string(ot::kFileMissingMessage), kType}, false},
      {"dir.d/Gate", 900, {kType}, false},  // the dot of a folder is no extension
      {nullptr, 0, {kBmd}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(missing)");
    ottest::TempDir dir;
    ot::TEditorState state{ot::AllFormats()};
    ottest::ScriptedPort port;
    std::string path;
    if (c.name) {
      path = dir.File(c.name);
      // The folder must exist before WriteFile can create the file inside it.
      if (std::string(c.name).find('/') != std::string::npos) mkdir(dir.File("dir.d").c_str(), 0700);
      ottest::WriteFile(path, std::string(static_cast<size_t>(c.size), '\0'));
    } else {
      path = dir.File("missing.bmd");
    }
    // The scripted port answers the open dialog with this path.
    port.answers.push_back(path);
    const auto outcome = ot::OpenBtnClick(state, port);
    EXPECT_EQ(outcome == ot::OpenOutcome::Opened, c.opens);
    ASSERT_EQ(port.messages.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(port.messages[i].text, c.messages[i]);
      EXPECT_EQ(port.messages[i].caption, kCaption);
    }
    EXPECT_EQ(state.StatusPanels[1], path);  // the path shows whatever the outcome
    // After a refusal the About page stays active and the gate grid keeps its starting 50 rows.
    if (!c.opens) {
      EXPECT_EQ(state.ActivePageIndex, ot::kAboutPage);
      EXPECT_EQ(state.GateStrGrid.RowCount(), 50);
    }
  }
}

// A nullopt answer is a cancelled dialog: no message is shown and the status panel stays empty.
TEST(OpenCommand, CancelledDialogChangesNothing) {
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  port.answers.push_back(std::nullopt);
  EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Cancelled);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.StatusPanels[1], "");
}

TEST(OpenCommand, ReadOnlyTableOpens) {
  ottest::TempDir dir;
  const std::string path = dir.File("Gate.bmd");
  ottest::WriteFile(path, std::string(900, '\0'));
  // Read-only permission is enough to open a table.
  chmod(path.c_str(), 0444);
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  port.answers.push_back(path);
  EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
  EXPECT_TRUE(port.messages.empty());
}

TEST(OpenCommand, RefusedFileLeavesEarlierTableInPlace) {
  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  ottest::WriteFile(dir.File("a.bmd"), ottest::Scramble(std::string(900, '\x05'), 0, 900, 9));
  ottest::WriteFile(dir.File("b.bmd"), std::string(901, '\0'));
  port.answers.push_back(dir.File("a.bmd"));
  port.answers.push_back(dir.File("b.bmd"));
  ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
  EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Refused);
  // A 900-byte table gives 101 rows; the refused 901-byte file leaves them and the cell "5" in
  // place. Only the status panel moves on to b.bmd.
  EXPECT_EQ(state.GateStrGrid.RowCount(), 101);
  EXPECT_EQ(state.GateStrGrid.Cells(1, 1), "5");
  EXPECT_EQ(state.StatusPanels[1], dir.File("b.bmd"));
}

// A port whose replace question is answered by a function; the pages asked are recorded.
struct ReplacePort : ottest::ScriptedPort {
  // Decides each MayReplacePage call; asked records every page in call order.
  std::function<ot::ReplaceAnswer(int)> answer;
  std::vector<int> asked;
  ot::ReplaceAnswer MayReplacePage(int page) override {
    asked.push_back(page);
    return answer(page);
  }
};

// The second open asks about the gate page before reading. Keep cancels and leaves the first table
// and its path. With ReplaceAfterSaving, the file rewritten during the question (2304 bytes) is
// what gets read, giving 257 rows and the cell "9".
TEST(OpenCommand, ReplacingAPageAsksBeforeReading) {
  ottest::TempDir dir;
  const std::string first = dir.File("first.bmd");
  const std::string second = dir.File("second.bmd");
  ottest::WriteFile(first, ottest::Scramble(std::string(900, '\x05'), 0, 900, 9));
  ottest::WriteFile(second, ottest::Scramble(std::string(900, '\x07'), 0, 900, 9));
  struct Case {
    const char* name;
    ot::ReplaceAnswer answer;
    bool rewrite;  // the answer writes the second file anew as a 1.X table meanwhile
    ot::OpenOutcome outcome;
    int rows;
    const char* cell;
    std::string panel;
  };
  const Case cases[] = {
      {"replace", ot::ReplaceAnswer::Replace, false, ot::OpenOutcome::Opened, 101, "7", second},
      {"keep", ot::ReplaceAnswer::Keep, false, ot::OpenOutcome::Cancelled, 101, "5", first},
      {"saved meanwhile", ot::ReplaceAnswer::ReplaceAfterSaving, true, ot::OpenOutcome::Opened,
       257, "9", second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for every case, because the saved-meanwhile case replaces the file during its
    // question.
    ottest::WriteFile(second, ottest::Scramble(std::string(900, '\x07'), 0, 900, 9));
    ot::TEditorState state{ot::AllFormats()};
    ReplacePort port;
    // The first open fills an empty page: the answer under test is the second one.
    port.answer = [&](int) {
      if (port.asked.size() == 1) return ot::ReplaceAnswer::Replace;
      if (c.rewrite) ottest::WriteFile(second, ottest::Scramble(std::string(2304, '\x09'), 0, 2304, 9));
      return c.answer;
    };
    port.answers = {first, second};
    ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
    EXPECT_EQ(ot::OpenBtnClick(state, port), c.outcome);
    // The first open is asked about too, so each case expects two questions, both for the gate
    // page.
    EXPECT_EQ(port.asked, (std::vector<int>{ot::kGatePage, ot::kGatePage}));
    EXPECT_EQ(state.GateStrGrid.RowCount(), c.rows);
    EXPECT_EQ(state.GateStrGrid.Cells(1, 1), c.cell);
    EXPECT_EQ(state.StatusPanels[1], c.panel);
    EXPECT_TRUE(port.messages.empty());
  }
}

TEST(OpenCommand, RefusedFilesAreNotAskedAbout) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("b.bmd"), std::string(901, '\0'));
  ot::TEditorState state{ot::AllFormats()};
  ReplacePort port;
  port.answer = [](int) { return ot::ReplaceAnswer::Replace; };
  port.answers = {dir.File("b.bmd")};
  // A file refused by its size is turned away before any replace question.
  EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Refused);
  EXPECT_TRUE(port.asked.empty());
}

// A file that changes between the look at its size and its reading: the Open command's
// message, then the file and the reason on the next line.
TEST(OpenCommand, FileChangedWhileReadNamesTheFileAndTheReason) {
  ottest::TempDir dir;
  const std::string wtf = dir.File("grow.wtf");
  const std::string bytes =
      ottest::MessageFileBytes(std::string(28, '\0'), {{1, 2, "abc", 0}, {3, 4, "de", 0}});
  for (const bool grows : {true, false}) {
    SCOPED_TRACE(grows ? "grows" : "shrinks");
    ottest::WriteFile(wtf, bytes);
    ot::TEditorState state{ot::AllFormats()};
    ReplacePort port;
    port.answer = [&](int) {
      // Either appends four bytes or cuts the file to its first 30 bytes; both give the same
      // refusal.
      ottest::WriteFile(wtf, grows ? bytes + "more" : bytes.substr(0, 30));
      return ot::ReplaceAnswer::Replace;
    };
    port.answers = {wtf};
    EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Refused);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].caption, std::string(ot::kOpenFailedCaption));
    // The text is the open-failed message, a line break, then the path and the system-style
    // reason.
    EXPECT_EQ(port.messages[0].text, std::string(ot::kOpenFailedMessage) + "\n无法读取文件 " + wtf +
                                         ": file changed while being read");
  }
}

TEST(SaveCommand, AboutPageAndCancelDoNothing) {
  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  port.answers.push_back(dir.File("x"));
  // On the About page, Save and Export both return NoTable without opening any dialog.
  EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::NoTable);
  EXPECT_TRUE(port.dialogs.empty());  // no dialog on the About page
  EXPECT_EQ(ot::ExportBtnClick(state, port), ot::SaveOutcome::NoTable);
  EXPECT_TRUE(port.dialogs.empty());
  state.ActivePageIndex = ot::kGatePage;
  port.answers = {std::nullopt};
  // With a table page active, Save opens one Save dialog; cancelling it returns Cancelled and
  // writes nothing into the folder.
  EXPECT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Cancelled);
  EXPECT_EQ(port.dialogs, std::vector<ot::FileDialog>{ot::FileDialog::Save});
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace

namespace {

TEST(OpenCommand, FilesFarLargerThanAnyTableAreRefusedUnread) {
  // Sparse files: 300 MiB that take no disk space. A .bmd is judged by its size alone; a
  // message file that large is refused before it is read.
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {{"huge.bmd", std::string(ot::kBmdRefusedMessage)}, {"huge.wtf", "文件太大"}};
  for (const auto& c : cases) {
    ottest::TempDir dir;
    const std::string path = dir.File(c.name);
    ottest::WriteFile(path, "");
    // 300ll << 20 is 314,572,800 bytes, set by truncate without writing data.
    ASSERT_EQ(truncate(path.c_str(), 300ll << 20), 0);
    ot::TEditorState state{ot::AllFormats()};
    ottest::ScriptedPort port;
    port.answers.push_back(path);
    EXPECT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Refused);
    ASSERT_EQ(port.messages.size(), 1u);
    // Only checks that the expected text appears, since the shown message may carry more around
    // it.
    EXPECT_NE(port.messages[0].text.find(c.message), std::string::npos) << port.messages[0].text;
  }
}

}  // namespace
