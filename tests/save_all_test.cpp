// SPDX-License-Identifier: GPL-3.0-or-later
// Save All: every page given converted first, then written, or nothing written at all.

#include "frame/save_all.h"

#include <gtest/gtest.h>

#include "formats/formats.h"
#include "frame/commands.h"
#include "support/client_folder.h"
#include "support/record_bytes.h"
#include "support/support.h"

namespace {

using ottest::TableImage;

struct SaveAll : ::testing::Test {
  ottest::TempDir dir;
  // Each page's image, keyed by page number, gives its file name, plain bytes and record offsets,
  // from which the expected bytes are rebuilt.
  std::map<int, TableImage> images;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;

  void SetUp() override {
    images = ottest::WriteClientFolder(dir.Path(), 7);
    // Each OpenBtnClick takes the next queued port answer as the file to open, so answers are
    // queued one per click, in order.
    for (int page : {ot::kGatePage, ot::kMovereqPage, ot::kSkillPage}) {
      port.answers.push_back(dir.File(images.at(page).file->fileName));
      ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
    }
  }
  std::vector<ot::PageFile> Pages(std::initializer_list<int> pages) {
    std::vector<ot::PageFile> files;
    for (int page : pages) files.push_back({page, dir.File(images.at(page).file->fileName)});
    return files;
  }
  // What the Save command writes of a page, through a state of its own with the same cells.
  std::string SavedAlone(int page) {
    // A separate state with its own port lets the plain Save command produce the reference bytes
    // that Save All must match.
    ot::TEditorState alone{ot::AllFormats()};
    ottest::ScriptedPort p;
    p.answers.push_back(dir.File(images.at(page).file->fileName));
    EXPECT_EQ(ot::OpenBtnClick(alone, p), ot::OpenOutcome::Opened);
    *alone.GridOfPage(page) = *state.GridOfPage(page);
    p.answers.push_back(dir.File("alone.bmd"));
    EXPECT_EQ(ot::SaveBtnClick(alone, p), ot::SaveOutcome::Saved);
    return ottest::ReadFile(dir.File("alone.bmd"));
  }
};

TEST_F(SaveAll, WritesEveryPageGivenAndOnlyThose) {
  state.GateStrGrid.SetCell(2, 5, "77");  // gate 4's map number
  state.MovereqStrGrid.SetCell(5, 1, "1234");
  // Skill is not in the pages given, and it must stay the same byte for byte.
  const std::string skill = ottest::ReadFile(dir.File("Skill.bmd"));
  const std::string expectedMoves = SavedAlone(ot::kMovereqPage);
  const ot::SaveAllResult result =
      ot::SaveAllPages(state, Pages({ot::kGatePage, ot::kMovereqPage}), port);
  EXPECT_TRUE(result.Refused.empty());
  EXPECT_TRUE(result.Failed.empty());
  ASSERT_EQ(result.Written.size(), 2u);
  EXPECT_EQ(result.Written[1].Path, dir.File("Movereq.bmd"));
  // The gate file as written out here: the one byte changed, scrambled again.
  TableImage& gates = images.at(ot::kGatePage);
  // Puts 77 as one byte at offset 1 of record 4 in the plain image; Stored then gives the file
  // bytes the save is expected to produce.
  ottest::PutLe(gates.plain, gates.records[4].first + 1, 1, 77);
  EXPECT_EQ(ottest::ReadFile(dir.File("Gate.bmd")), gates.Stored());
  EXPECT_EQ(ottest::ReadFile(dir.File("Movereq.bmd")), expectedMoves);
  EXPECT_EQ(ottest::ReadFile(dir.File("Skill.bmd")), skill);
}

// One refused cell on Movereq stops the whole save, so even the valid Gate edit is not written.
TEST_F(SaveAll, ARefusedNumberOnAnyPageWritesNone) {
  const std::string gate = ottest::ReadFile(dir.File("Gate.bmd"));
  const std::string moves = ottest::ReadFile(dir.File("Movereq.bmd"));
  state.GateStrGrid.SetCell(2, 5, "77");
  state.MovereqStrGrid.SetCell(4, 3, "abc");
  const ot::SaveAllResult result =
      ot::SaveAllPages(state, Pages({ot::kGatePage, ot::kMovereqPage, ot::kSkillPage}), port);
  ASSERT_EQ(result.Refused.size(), 1u);
  EXPECT_EQ(result.Refused[0].Page, ot::kMovereqPage);
  EXPECT_EQ(result.Refused[0].Reason, "'abc' is not a valid integer value");
  EXPECT_EQ(result.Refused[0].Col, 4);
  EXPECT_EQ(result.Refused[0].Row, 3);
  EXPECT_TRUE(result.Written.empty());
  EXPECT_EQ(ottest::ReadFile(dir.File("Gate.bmd")), gate);
  EXPECT_EQ(ottest::ReadFile(dir.File("Movereq.bmd")), moves);
  // The folder's entry count is checked so that no temporary or partial file remains after the
  // refusal.
  EXPECT_EQ(dir.Entries().size(), 9u);  // no file left behind
}

// Gate comes first and is written; Movereq points into a folder that does not exist and fails with
// a reason naming it; Skill, after it, is not attempted.
TEST_F(SaveAll, AFileThatCannotBeWrittenStopsTheRest) {
  std::vector<ot::PageFile> pages = Pages({ot::kGatePage, ot::kMovereqPage, ot::kSkillPage});
  pages[1].Path = dir.File("missing/Movereq.bmd");
  const std::string skill = ottest::ReadFile(dir.File("Skill.bmd"));
  // Skill is edited so that its unchanged file shows the save stopped, rather than that it had
  // nothing to write.
  state.SkillStrGrid.SetCell(2, 1, "9");
  const ot::SaveAllResult result = ot::SaveAllPages(state, pages, port);
  EXPECT_TRUE(result.Refused.empty());
  ASSERT_EQ(result.Written.size(), 1u);
  EXPECT_EQ(result.Written[0].Page, ot::kGatePage);
  ASSERT_EQ(result.Failed.size(), 1u);
  EXPECT_EQ(result.Failed[0].Page, ot::kMovereqPage);
  EXPECT_NE(result.Failed[0].Reason.find("missing"), std::string::npos) << result.Failed[0].Reason;
  EXPECT_EQ(ottest::ReadFile(dir.File("Skill.bmd")), skill);
}

}  // namespace
