// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/filesys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "frame/errors.h"
#include "support/support.h"

namespace {

TEST(WriteFileAtomically, ReplacesWholeFileWithExactSize) {
  ottest::TempDir dir;
  const std::string path = dir.File("t.bmd");
  ottest::WriteFile(path, std::string(2304, 'o'));
  ot::WriteFileAtomically(path, "new");
  EXPECT_EQ(ottest::ReadFile(path), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
}

TEST(WriteFileAtomically, KeepsPermissionsAndSymbolicLinks) {
  ottest::TempDir dir;
  const std::string real = dir.File("real.bmd");
  ottest::WriteFile(real, "old");
  chmod(real.c_str(), 0640);
  ASSERT_EQ(symlink("real.bmd", dir.File("link.bmd").c_str()), 0);
  ot::WriteFileAtomically(dir.File("link.bmd"), "new");
  struct stat st;
  ASSERT_EQ(lstat(dir.File("link.bmd").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ottest::ReadFile(real), "new");
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, FailuresLeaveTheTargetAndNoTemporaryFile) {
  ottest::TempDir dir;
  const std::string readOnly = dir.File("ro.bmd");
  ottest::WriteFile(readOnly, "keep");
  chmod(readOnly.c_str(), 0444);
  const std::string folder = dir.File("folder");
  mkdir(folder.c_str(), 0700);
  for (const std::string& target : {readOnly, folder, dir.File("missing/x.bmd")}) {
    SCOPED_TRACE(target);
    try {
      ot::WriteFileAtomically(target, "new");
      ADD_FAILURE() << "written";
    } catch (const ot::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ottest::ReadFile(readOnly), "keep");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "ro.bmd"}));
}

ssize_t FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST(WriteFileAtomically, FullDiskIsReported) {
  ottest::TempDir dir;
  const std::string path = dir.File("t.bmd");
  ottest::WriteFile(path, "keep");
  ot::SetWriteFunctionForTesting(FullDisk);
  try {
    ot::WriteFileAtomically(path, "new content");
    ADD_FAILURE() << "written";
  } catch (const ot::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos);
  }
  ot::SetWriteFunctionForTesting(nullptr);
  EXPECT_EQ(ottest::ReadFile(path), "keep");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
}

TEST(WriteFileAtomically, ReplacingSplitsHardLinks) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("t.bmd"), "old");
  ASSERT_EQ(link(dir.File("t.bmd").c_str(), dir.File("other.bmd").c_str()), 0);
  ot::WriteFileAtomically(dir.File("t.bmd"), "new");
  EXPECT_EQ(ottest::ReadFile(dir.File("t.bmd")), "new");
  EXPECT_EQ(ottest::ReadFile(dir.File("other.bmd")), "old");
}

// What the write and flush hooks below watch, and what they saw.
std::string gFolder;
std::string gTarget;
std::vector<std::vector<std::string>> gSeen;  // the folder's entries at each look

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(gFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ssize_t WatchingWrite(int fd, const void* data, size_t size) {
  gSeen.push_back(FolderEntries());
  return ::write(fd, data, size);
}

// As a handler of SIGTERM does in the middle of a save.
ssize_t RemovingWrite(int fd, const void* data, size_t size) {
  gSeen.push_back(FolderEntries());
  ot::RemovePendingTemporaryFile();
  gSeen.push_back(FolderEntries());
  return ::write(fd, data, size);
}

// Puts the hooks back however a test ends.
struct Hooks {
  explicit Hooks(const ottest::TempDir& dir, const std::string& target = "") {
    gFolder = dir.Path();
    gTarget = target;
    gSeen.clear();
  }
  ~Hooks() {
    ot::SetWriteFunctionForTesting(nullptr);
    ot::SetSyncFunctionForTesting(nullptr);
    ot::SetUnnamedTemporaryFilesForTesting(true);
  }
};

TEST(WriteFileAtomically, NoNamedFileExistsWhileTheDataIsWritten) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("t.bmd"), "old");
  Hooks hooks(dir);
  ot::SetWriteFunctionForTesting(WatchingWrite);
  ot::WriteFileAtomically(dir.File("t.bmd"), std::string(688132, 'n'));
  ot::WriteFileAtomically(dir.File("new.bmd"), "n");
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0], std::vector<std::string>{"t.bmd"});
  EXPECT_EQ(gSeen[1], std::vector<std::string>{"t.bmd"});
  EXPECT_EQ(ottest::ReadFile(dir.File("t.bmd")), std::string(688132, 'n'));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"new.bmd", "t.bmd"}));
}

TEST(WriteFileAtomically, WithoutUnnamedFilesTheTemporaryFileIsShortAndCanBeRemoved) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("t.bmd"), "old");
  Hooks hooks(dir);
  ot::SetUnnamedTemporaryFilesForTesting(false);
  ot::SetWriteFunctionForTesting(RemovingWrite);
  EXPECT_THROW(ot::WriteFileAtomically(dir.File("t.bmd"), "new"), ot::FileError);
  ASSERT_EQ(gSeen.size(), 2u);
  ASSERT_EQ(gSeen[0].size(), 2u);
  const std::string temp = gSeen[0][0] == "t.bmd" ? gSeen[0][1] : gSeen[0][0];
  EXPECT_EQ(temp.rfind(".ot-", 0), 0u) << temp;
  EXPECT_EQ(temp.size(), 10u) << temp;
  // Removed as a signal handler does, the save cannot end and says so; the target stays.
  EXPECT_EQ(gSeen[1], std::vector<std::string>{"t.bmd"});
  EXPECT_EQ(ottest::ReadFile(dir.File("t.bmd")), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
}

TEST(WriteFileAtomically, NamesOfTheLongestLengthAreSaved) {
  // 255 bytes, the longest name a folder holds.
  const std::string name = std::string(251, 'a') + ".bmd";
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
    ottest::TempDir dir;
    Hooks hooks(dir);
    ot::SetUnnamedTemporaryFilesForTesting(unnamed);
    ot::WriteFileAtomically(dir.File(name), "first");
    ot::WriteFileAtomically(dir.File(name), "second");
    EXPECT_EQ(ottest::ReadFile(dir.File(name)), "second");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
  }
}

struct Flush {
  bool folder;         // the descriptor flushed is the target's folder
  std::string target;  // the target's content at that moment
};
std::vector<Flush> gFlushes;

int WatchingSync(int fd) {
  struct stat st, folder;
  fstat(fd, &st);
  stat(gFolder.c_str(), &folder);
  const bool isFolder = S_ISDIR(st.st_mode) && st.st_ino == folder.st_ino;
  gFlushes.push_back({isFolder, ottest::ReadFile(gTarget)});
  return ::fsync(fd);
}

int FolderFlushFails(int fd) {
  struct stat st;
  fstat(fd, &st);
  if (!S_ISDIR(st.st_mode)) return ::fsync(fd);
  errno = EIO;
  return -1;
}

TEST(WriteFileAtomically, TheFolderIsFlushedAfterTheRename) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
    ottest::TempDir dir;
    const std::string target = dir.File("t.bmd");
    ottest::WriteFile(target, "old");
    Hooks hooks(dir, target);
    gFlushes.clear();
    ot::SetUnnamedTemporaryFilesForTesting(unnamed);
    ot::SetSyncFunctionForTesting(WatchingSync);
    ot::WriteFileAtomically(target, "new");
    // The file first, while the target is still the old one; the folder last, after the rename.
    ASSERT_EQ(gFlushes.size(), 2u);
    EXPECT_FALSE(gFlushes[0].folder);
    EXPECT_EQ(gFlushes[0].target, "old");
    EXPECT_TRUE(gFlushes[1].folder);
    EXPECT_EQ(gFlushes[1].target, "new");
  }
  // A folder that cannot be flushed: the save is not reported as done.
  ottest::TempDir dir;
  Hooks hooks(dir);
  ot::SetSyncFunctionForTesting(FolderFlushFails);
  try {
    ot::WriteFileAtomically(dir.File("t.bmd"), "new");
    ADD_FAILURE() << "reported as saved";
  } catch (const ot::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Input/output error"), std::string::npos) << e.what();
  }
}

TEST(WriteFileAtomically, LinkPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  const uid_t nobody = 65534;
  ottest::TempDir dir;
  const std::string shared = dir.File("shared"), secret = dir.File("secret");
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ottest::WriteFile(secret, "kept");
  const std::string planted = shared + "/planted.bmd";
  ASSERT_EQ(symlink(secret.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), nobody, nobody), 0);
  try {
    ot::WriteFileAtomically(planted, "table");
    ADD_FAILURE() << "followed";
  } catch (const ot::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(planted), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("粘滞位"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ottest::ReadFile(secret), "kept");
  struct stat st;
  ASSERT_EQ(lstat(planted.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // What the rule lets through: a link of the user; a link of the folder's owner; any link
  // in a folder that is not sticky, or not writable by all.
  struct Case {
    const char* name;
    uid_t linkOwner, folderOwner;
    mode_t folderMode;
  } cases[] = {
      {"the user's link", 0, 0, 01777},
      {"the folder owner's link", nobody, nobody, 01777},
      {"a folder that is not sticky", nobody, 0, 0777},
      {"a folder that not all can write", nobody, 0, 01775},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
    ottest::WriteFile(secret, "kept");
    ot::WriteFileAtomically(planted, c.name);
    EXPECT_EQ(ottest::ReadFile(secret), c.name);
  }
}

TEST(QuoteFileName, AsCoreutilsLsPrintsIt) {
  // What ls --quoting-style=shell-escape of GNU coreutils 9.1 prints in a UTF-8 locale.
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"Gate.bmd", "Gate.bmd"},
      {"/tmp/x-1/a,b:c@d%e+f_g]h.bmd", "/tmp/x-1/a,b:c@d%e+f_g]h.bmd"},
      {"汉字.bmd", "汉字.bmd"},
      {"a b", "'a b'"},
      {"a$b", "'a$b'"},
      {"a=b", "'a=b'"},
      {"a[b", "'a[b'"},
      {"a\\b", "'a\\b'"},
      {"x?", "'x?'"},
      {"#x", "'#x'"},
      {"x#", "x#"},
      {"~x", "'~x'"},
      {"x~", "x~"},
      {"{", "'{'"},
      {"{a", "{a"},
      {"it's", "\"it's\""},
      {"a@b'c d", "\"a@b'c d\""},
      {"'", "\"'\""},
      {"it's$", "'it'\\''s$'"},
      {"a#'", "'a#'\\'''"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\t", "''$'\\t'"},
      {"\x7F", "''$'\\177'"},
      {"a\x01", "'a'$'\\001'"},
      {"\x1B]0;x\a", "''$'\\033'']0;x'$'\\a'"},
      {"\xFF\xFE.bmd", "''$'\\377\\376''.bmd'"},
      {"\xC2\x85", "''$'\\302\\205'"},          // U+0085, a control character
      {"\xE2\x80\xA8", "''$'\\342\\200\\250'"},  // U+2028, a line separator
      {"\xE6\xB1", "''$'\\346\\261'"},           // a character cut off
      {"ab'cd\ne", "'ab'\\''cd'$'\\n''e'"},
      {"\n'", "''$'\\n'\\'''"},
  };
  for (const auto& c : cases) EXPECT_EQ(ot::QuoteFileName(c.name), c.shown) << c.name;
}

}  // namespace
