// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of a client folder: which files open onto which page, and what is left out why.

#include "frame/client_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "support/client_folder.h"
#include "support/support.h"

namespace {

using ot::FolderSkip;

// One scanned file reduced to the fields the test compares; page -1 marks a file that was given no
// page.
struct Expected {
  std::string name;
  int page;
  FolderSkip skip;
  std::string detail;
};

// Copies the scan's files in their own order, so comparing the result also checks the order the
// scan returns. Each file's Path must be the folder as passed, one slash, then the name.
std::vector<Expected> Listed(const std::vector<ot::FolderFile>& files, const std::string& folder) {
  std::vector<Expected> listed;
  for (const ot::FolderFile& f : files) {
    // Holds for every file, whether it took a page or was skipped.
    EXPECT_EQ(f.Path, folder + "/" + f.Name);
    // The system's reason of an unreadable file is not compared, only that there is one.
    listed.push_back({f.Name, f.Page, f.Skip, f.Skip == FolderSkip::Unreadable ? "" : f.Detail});
    if (f.Skip == FolderSkip::Unreadable) {
      EXPECT_FALSE(f.Detail.empty());
    }
  }
  return listed;
}

// Lets EXPECT_EQ compare whole vectors of Expected; std::tie compares name, page, skip and detail
// in that order.
bool operator==(const Expected& a, const Expected& b) {
  return std::tie(a.name, a.page, a.skip, a.detail) == std::tie(b.name, b.page, b.skip, b.detail);
}
// Lets gtest print entries that differ; the skip reason prints as its integer value.
std::ostream& operator<<(std::ostream& os, const Expected& e) {
  return os << e.name << " page " << e.page << " skip " << static_cast<int>(e.skip) << " "
            << e.detail;
}

// A written client folder plus extra files. The expected lists give the order the scan must
// return: Skipped is in byte order of names, so upper-case names such as "A copy.bmd" come before
// lower-case ones such as "broken.bmd".
TEST(ClientFolder, EveryTableOntoItsPageTheRestListed) {
  ottest::TempDir dir;
  // Also writes the Gate.bmd and Item.bmd whose bytes are copied below.
  ottest::WriteClientFolder(dir.Path(), 1);
  const std::string gate = ottest::ReadFile(dir.File("Gate.bmd"));
  // Same bytes as Gate.bmd, so it is recognised as a gate table, but Gate.bmd holds that page; it
  // is listed as PageTaken with Gate.bmd as the detail.
  ottest::WriteFile(dir.File("Gate_old.bmd"), gate);   // a second gate table
  // Sorts before Gate.bmd, yet Gate.bmd keeps the page: a file carrying the table's own name wins
  // over the first by name.
  ottest::WriteFile(dir.File("A copy.bmd"), gate);     // before Gate.bmd by name
  ottest::WriteFile(dir.File("readme.txt"), "notes");  // no table's extension
  // Five bytes match no table's size, so the file has a table extension but gets SizeNotTable and
  // page -1.
  ottest::WriteFile(dir.File("Odd.bmd"), "12345");     // no table's size
  // Empty and without an extension: it is listed as NotTable, not SizeNotTable.
  ottest::WriteFile(dir.File("noext"), "");
  // The subfolder shows in neither list, and the Item.bmd inside it does not contend for the item
  // page.
  ASSERT_EQ(::mkdir(dir.File("backup").c_str(), 0755), 0);  // subfolders are no files
  ottest::WriteFile(dir.File("backup/Item.bmd"), ottest::ReadFile(dir.File("Item.bmd")));
  // The link is followed and read as move table bytes, so it loses the page to Movereq.bmd.
  ASSERT_EQ(::symlink("Movereq.bmd", dir.File("link.bmd").c_str()), 0);  // a second move table
  // A link to nothing is listed as Unreadable, with the system's reason as its detail.
  ASSERT_EQ(::symlink("missing.bmd", dir.File("broken.bmd").c_str()), 0);

  const ot::TEditorState state{ot::AllFormats()};
  const ot::FolderScan scan = ot::ScanFolder(state, dir.Path());
  const std::vector<Expected> tables = {
      {"Dialog.bmd", ot::kDialogPage, FolderSkip::None, ""},
      {"Filter.bmd", ot::kFilterPage, FolderSkip::None, ""},
      {"Gate.bmd", ot::kGatePage, FolderSkip::None, ""},
      {"Item.bmd", ot::kItemPage, FolderSkip::None, ""},
      {"Movereq.bmd", ot::kMovereqPage, FolderSkip::None, ""},
      {"Skill.bmd", ot::kSkillPage, FolderSkip::None, ""},
      {"Slide.bmd", ot::kSlidePage, FolderSkip::None, ""},
      {"Text.bmd", ot::kTextPage, FolderSkip::None, ""},
      {"Message.wtf", ot::kMessagePage, FolderSkip::None, ""},
  };
  EXPECT_EQ(Listed(scan.Tables, dir.Path()), tables);
  const std::vector<Expected> skipped = {
      {"A copy.bmd", ot::kGatePage, FolderSkip::PageTaken, "Gate.bmd"},
      {"Gate_old.bmd", ot::kGatePage, FolderSkip::PageTaken, "Gate.bmd"},
      {"Odd.bmd", -1, FolderSkip::SizeNotTable, ""},
      {"broken.bmd", -1, FolderSkip::Unreadable, ""},
      {"link.bmd", ot::kMovereqPage, FolderSkip::PageTaken, "Movereq.bmd"},
      {"noext", -1, FolderSkip::NotTable, ""},
      {"readme.txt", -1, FolderSkip::NotTable, ""},
  };
  EXPECT_EQ(Listed(scan.Skipped, dir.Path()), skipped);
}

TEST(ClientFolder, WhichOfSeveralFilesOfATableTakesItsPage) {
  struct Case {
    std::vector<std::string> names;  // files of the 100-gate layout
    std::string taken;
  } cases[] = {
      {{"b.bmd", "a.bmd"}, "a.bmd"},               // the first by name
      {{"Gate 2.bmd", "GATE.bmd"}, "GATE.bmd"},    // the table's own name, any case
      {{"Gate.bmd", "gate.bmd"}, "Gate.bmd"},      // both: the first by name of them
      {{"x.bmd"}, "x.bmd"},
  };
  // 900 zero bytes, a size the scan takes as the gate table, whatever the file's name.
  const std::string gate(900, '\0');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    ottest::TempDir dir;
    for (const std::string& name : c.names) ottest::WriteFile(dir.File(name), gate);
    const ot::TEditorState state{ot::AllFormats()};
    // Even with the trailing slash, each Path below must equal dir.File(name), a single slash
    // between folder and name.
    const ot::FolderScan scan = ot::ScanFolder(state, dir.Path() + "/");  // a trailing slash
    ASSERT_EQ(scan.Tables.size(), 1u);
    EXPECT_EQ(scan.Tables[0].Name, c.taken);
    EXPECT_EQ(scan.Tables[0].Path, dir.File(c.taken));
    // Every other file is skipped, and each one names the file that took the page.
    EXPECT_EQ(scan.Skipped.size(), c.names.size() - 1);
    for (const ot::FolderFile& f : scan.Skipped) EXPECT_EQ(f.Detail, c.taken);
  }
}

TEST(ClientFolder, AMessageFileLargerThanOpenReadsIsLeftOut) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("Message.wtf"), "");
  // truncate makes a sparse file one byte past kMaxAnySizeFile; the scan gives it TooLarge instead
  // of reading it.
  ASSERT_EQ(::truncate(dir.File("Message.wtf").c_str(), ot::kMaxAnySizeFile + 1), 0);
  const ot::FolderScan scan = ot::ScanFolder(ot::TEditorState{ot::AllFormats()}, dir.Path());
  EXPECT_TRUE(scan.Tables.empty());
  ASSERT_EQ(scan.Skipped.size(), 1u);
  EXPECT_EQ(scan.Skipped[0].Skip, FolderSkip::TooLarge);
}

TEST(ClientFolder, AFolderThatCannotBeReadIsAnError) {
  ottest::TempDir dir;
  const ot::TEditorState state{ot::AllFormats()};
  // A missing path and a path to a regular file both throw FileError rather than returning an
  // empty scan.
  EXPECT_THROW(ot::ScanFolder(state, dir.File("missing")), ot::FileError);
  ottest::WriteFile(dir.File("file"), "");
  EXPECT_THROW(ot::ScanFolder(state, dir.File("file")), ot::FileError);
  // IsFolder is true only for the existing directory.
  EXPECT_TRUE(ot::IsFolder(dir.Path()));
  EXPECT_FALSE(ot::IsFolder(dir.File("file")));
  EXPECT_FALSE(ot::IsFolder(dir.File("missing")));
}

}  // namespace
