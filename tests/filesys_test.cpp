// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/filesys.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "frame/errors.h"
#include "support/support.h"

namespace {

// The old file is 2304 bytes and the new content 3, so reading back exactly new shows that no old
// tail survives; the listing shows that no temporary file is left.
TEST(WriteFileAtomically, ReplacesWholeFileWithExactSize) {
  ottest::TempDir dir;
  const std::string path = dir.File("t.bmd");
  ottest::WriteFile(path, std::string(2304, 'o'));
  ot::WriteFileAtomically(path, "new");
  EXPECT_EQ(ottest::ReadFile(path), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
}

// Saving through a link writes the file it points to and leaves the link a link; the target's mode
// 0640 survives the replacement.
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

// Three targets fail in different ways: a read-only file, a folder, and a path under a missing
// folder. Each error names its target, the read-only file keeps its content, and the listing shows
// that nothing was added.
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

// Fails every write as a full disk would, so the error must carry the system's text for ENOSPC.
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
  // Puts the real write function back so that later tests write for real.
  ot::SetWriteFunctionForTesting(nullptr);
  EXPECT_EQ(ottest::ReadFile(path), "keep");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
}

// The other name still reads old, so the target is replaced by a new file rather than rewritten in
// place.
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
// The file WatchingSync reads at each flush. The hooks are plain function pointers with no
// captured state, so what they watch and record lives in these globals.
std::string gTarget;
std::vector<std::vector<std::string>> gSeen;  // the folder's entries at each look

// Sorted, so that looks compare equal whatever order the folder returns names in.
std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(gFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Looks at the folder before each write call and then writes for real; the test that installs it
// expects one look per save.
ssize_t WatchingWrite(int fd, const void* data, size_t size) {
  gSeen.push_back(FolderEntries());
  return ::write(fd, data, size);
}

// As a handler of SIGTERM does in the middle of a save.
ssize_t RemovingWrite(int fd, const void* data, size_t size) {
  // Takes a look, removes the pending temporary file, takes another look and still writes through
  // the open descriptor; the test then expects the save to fail.
  gSeen.push_back(FolderEntries());
  ot::RemovePendingTemporaryFile();
  gSeen.push_back(FolderEntries());
  return ::write(fd, data, size);
}

// Puts the hooks back however a test ends.
struct Hooks {
  // Sets the globals on construction. On destruction it puts the write and flush functions and
  // unnamed temporary files back to their defaults, so a fatal assertion that ends a test early
  // leaves no hook behind.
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

// With unnamed temporary files, the folder seen during each save's write holds only t.bmd. That
// holds when t.bmd is replaced with 688132 bytes and also when new.bmd is created, which appears
// only after its data is in.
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

// With named temporary files, the only name besides t.bmd at the first look is the temporary file;
// it must start with .ot- and be 10 bytes long.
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

// A target name at the 255-byte limit is saved twice, once created and once replaced, in both
// temporary-file modes, and the listing then holds only that name.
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

// One flush as WatchingSync saw it.
struct Flush {
  bool folder;         // the descriptor flushed is the target's folder
  std::string target;  // the target's content at that moment
};
std::vector<Flush> gFlushes;

// Tells a flush of the folder from a flush of the file by comparing the descriptor's inode with
// the folder's, and records what the target reads at that moment.
int WatchingSync(int fd) {
  struct stat st, folder;
  fstat(fd, &st);
  stat(gFolder.c_str(), &folder);
  const bool isFolder = S_ISDIR(st.st_mode) && st.st_ino == folder.st_ino;
  gFlushes.push_back({isFolder, ottest::ReadFile(gTarget)});
  return ::fsync(fd);
}

// Files flush for real, and a folder fails with EIO, whose system text the error must carry.
int FolderFlushFails(int fd) {
  struct stat st;
  fstat(fd, &st);
  if (!S_ISDIR(st.st_mode)) return ::fsync(fd);
  errno = EIO;
  return -1;
}

// Both temporary-file modes must flush exactly twice; a missing flush or a third one fails the
// size check.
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
  // Only the folder flush fails here, so the error can come only from the step after the rename.
  ot::SetSyncFunctionForTesting(FolderFlushFails);
  try {
    ot::WriteFileAtomically(dir.File("t.bmd"), "new");
    ADD_FAILURE() << "reported as saved";
  } catch (const ot::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Input/output error"), std::string::npos) << e.what();
  }
}

// What the protected_symlinks rule lets through: a link of the user; a link of the folder's
// owner; any link in a folder that is not sticky, or not writable by all.
struct FollowedLink {
  const char* name;
  uid_t linkOwner, folderOwner;
  mode_t folderMode;
};
// The tests run as root, so link owner 0 is the user's own link, and 65534 is the nobody account
// used below. Mode 01777 is sticky and writable by all, 0777 lacks the sticky bit, and 01775
// denies others the right to write.
constexpr FollowedLink kFollowedLinks[] = {
    {"the user's link", 0, 0, 01777},
    {"the folder owner's link", 65534, 65534, 01777},
    {"a folder that is not sticky", 65534, 0, 0777},
    {"a folder that not all can write", 65534, 0, 01775},
};

// Needs root to hand the link to nobody. The folder is root's, sticky and writable by all, and the
// link belongs to neither the user nor the folder's owner. The save must refuse, name the link and
// the sticky bit in its message, leave the secret file as it was and keep the link.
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

  // Each case the rule allows writes through the link to the secret file, which is reset to kept
  // first so that the new content proves the write.
  for (const auto& c : kFollowedLinks) {
    SCOPED_TRACE(c.name);
    // The folder's owner changes per case, while its group stays 0.
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
    ottest::WriteFile(secret, "kept");
    ot::WriteFileAtomically(planted, c.name);
    EXPECT_EQ(ottest::ReadFile(secret), c.name);
  }
}

// The rule holds for a link anywhere in the path, a folder's link included: the kernel's
// protected_symlinks covers every link it follows, and so does the save.
TEST(WriteFileAtomically, FolderLinkPlantedAnywhereInThePathIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  const uid_t nobody = 65534;
  ottest::TempDir dir;
  const std::string shared = dir.File("st"), real = dir.File("real");
  // chmod is run again because the mode given to mkdir is filtered through the umask.
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((real + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(real.c_str(), (shared + "/dir").c_str()), 0);
  // The planted link to real, owned by nobody, sits in the sticky shared folder.
  ASSERT_EQ(lchown((shared + "/dir").c_str(), nobody, nobody), 0);
  // A link of the user's own in the shared folder that leads through the planted one.
  ASSERT_EQ(symlink("dir/sub", (shared + "/mine").c_str()), 0);
  // Each target passes through the planted link as a folder of its path: directly, one level
  // deeper, through the user's own link mine, or after a .. step. Each must fail, name the target
  // and st/dir, and leave both victim files as they were.
  const std::vector<std::string> targets = {
      shared + "/dir/victim.bmd",      // the planted link as a folder of the path
      shared + "/dir/sub/victim.bmd",  // and deeper
      shared + "/mine/victim.bmd",     // reached through a link that may be followed
      dir.File("st/../st/dir/victim.bmd"),
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ottest::WriteFile(real + "/victim.bmd", "kept");
    ottest::WriteFile(real + "/sub/victim.bmd", "kept");
    try {
      ot::WriteFileAtomically(target, "table");
      ADD_FAILURE() << "followed";
    } catch (const ot::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("st/dir"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("粘滞位"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ottest::ReadFile(real + "/victim.bmd"), "kept");
    EXPECT_EQ(ottest::ReadFile(real + "/sub/victim.bmd"), "kept");
  }
  // A relative path from the working folder is walked the same way.
  const auto old = std::filesystem::current_path();
  // The working folder is put back right after the call; EXPECT_THROW does not return on failure,
  // so the restore always runs.
  std::filesystem::current_path(dir.Path());
  EXPECT_THROW(ot::WriteFileAtomically("st/dir/victim.bmd", "table"), ot::FileError);
  std::filesystem::current_path(old);
  EXPECT_EQ(ottest::ReadFile(real + "/victim.bmd"), "kept");
  // Nothing was added at the top of the test folder.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"real", "st"}));

  // What the rule lets through, for a folder's link as for a file's.
  for (const auto& c : kFollowedLinks) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(lchown((shared + "/dir").c_str(), c.linkOwner, c.linkOwner), 0);
    // The deeper target, written through the planted link whenever the rule allows it, while the
    // link itself stays a link.
    ot::WriteFileAtomically(shared + "/dir/sub/victim.bmd", c.name);
    EXPECT_EQ(ottest::ReadFile(real + "/sub/victim.bmd"), c.name);
    struct stat st;
    ASSERT_EQ(lstat((shared + "/dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

// The access ACL of a file: its owner, one more user, its group, the mask and the others, in
// the kernel's form of the system.posix_acl_access attribute.
std::string AccessAcl(uint32_t user) {
  // Builds the attribute's bytes: a 4-byte version 2, then for each entry a 2-byte tag, 2-byte
  // permission bits and a 4-byte id, all little-endian. Entries that name no user carry the
  // all-ones id, and the first put gives the bytes 02 00 00 00.
  std::string acl;
  auto put = [&acl](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>(v >> (8 * i));
  };
  put(2, 4);  // version
  const uint32_t none = 0xFFFFFFFF;
  const uint32_t entries[][3] = {
      {0x01, 6, none}, {0x02, 6, user}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 4, none}};
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}

// Reads up to 256 bytes of the attribute, or gives (none) when it cannot be read, so a lost
// attribute shows up as a plain mismatch.
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(n));
}

// Skipped where the file system keeps no user attributes or ACLs. The replaced file must keep its
// attribute, ACL, mode, owner and group, and when all of these are kept the save returns an empty
// notice.
TEST(WriteFileAtomically, ReplacedFileKeepsItsAttributesAclOwnerAndGroup) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
    ottest::TempDir dir;
    Hooks hooks(dir);
    ot::SetUnnamedTemporaryFilesForTesting(unnamed);
    const std::string target = dir.File("T.bmd");
    ottest::WriteFile(target, "old");
    if (setxattr(target.c_str(), "user.tag", "x", 1, 0) != 0)
      GTEST_SKIP() << "the test folder's file system keeps no user attributes: " << strerror(errno);
    const std::string acl = AccessAcl(65534);
    if (setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "the test folder's file system keeps no ACLs: " << strerror(errno);
    // Root keeps another user's file theirs.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(target.c_str(), 65534, 4242), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    EXPECT_EQ(ot::WriteFileAtomically(target, "new"), "");
    EXPECT_EQ(ottest::ReadFile(target), "new");
    EXPECT_EQ(Attribute(target, "user.tag"), "x");
    EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl);
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"T.bmd"});
  }
}

// An ordinary user who may write another user's file replaces it with a file of their own: the
// group stays where it is one of theirs, and one notice line says what could not be kept.
TEST(WriteFileAtomically, OwnerThatCannotBeKeptIsNamedInANotice) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  ottest::TempDir dir;
  // The folder is open to all so that nobody can create the replacement in it. The file is root's,
  // with group 4242 and mode 0664, so nobody may write it only through group 4242.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string target = dir.File("T.bmd");
  ottest::WriteFile(target, "old");
  ASSERT_EQ(chown(target.c_str(), 0, 4242), 0);
  ASSERT_EQ(chmod(target.c_str(), 0664), 0);
  // The child reports its notice, or what it threw, through this pipe.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const gid_t groups[] = {4242};
    std::string notice = "cannot become nobody";
    // The groups and the group id are set before the user id, because after setuid the process no
    // longer has the right to change them.
    if (setgroups(1, groups) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
      try {
        notice = ot::WriteFileAtomically(target, "new");
      } catch (const std::exception& e) {
        notice = std::string("failed: ") + e.what();
      }
    }
    (void)!write(pipeFds[1], notice.data(), notice.size());
    // _exit ends the child without running exit handlers or static destructors, so the test
    // framework's teardown runs only in the parent.
    _exit(0);
  }
  // The parent closes its write end so that the read loop sees end of file once the child has
  // exited.
  close(pipeFds[1]);
  std::string notice;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    notice.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(ottest::ReadFile(target), "new") << notice;
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // Only the owner changed, to 65534: group 4242 is one of the child's groups, and the mode stays
  // 0664.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 4242u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  // The notice is a single line that names the target and gives the old and new owner and group
  // with the system's reason.
  EXPECT_EQ(notice.find('\n'), std::string::npos) << notice;
  EXPECT_NE(notice.find(target), std::string::npos) << notice;
  EXPECT_NE(notice.find("所有者和所属组 0:4242 (现为 65534:4242, Operation not permitted)"),
            std::string::npos)
      << notice;
}

// Only regular files fail to flush, while the folder flushes for real.
int SyncOfFilesFails(int fd) {
  struct stat st;
  fstat(fd, &st);
  if (!S_ISREG(st.st_mode)) return ::fsync(fd);
  errno = EIO;
  return -1;
}

// Fails every write with ENOSPC, as FullDisk above does.
ssize_t DiskFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// The faults no file system of the tests produces on demand: the new file's flush fails, or
// the disk is full while a named temporary file is written.
TEST(WriteFileAtomically, FailedFlushOrFullDiskLeavesTheTargetAndNothingElse) {
  // Each fault runs in both modes and on both an existing and a new target. Every error names its
  // target and the reason, t.bmd keeps old, and neither new.bmd nor a temporary file is left.
  struct Case {
    const char* name;
    ot::SyncFunction sync;
    ot::WriteFunction write;
    const char* reason;
  } cases[] = {
      {"the file's flush fails", SyncOfFilesFails, nullptr, "Input/output error"},
      {"the disk is full", nullptr, DiskFull, "No space left on device"},
  };
  for (const auto& c : cases) {
    for (bool unnamed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed" : ", named"));
      ottest::TempDir dir;
      ottest::WriteFile(dir.File("t.bmd"), "old");
      Hooks hooks(dir);
      ot::SetUnnamedTemporaryFilesForTesting(unnamed);
      ot::SetSyncFunctionForTesting(c.sync);
      ot::SetWriteFunctionForTesting(c.write);
      for (const char* name : {"t.bmd", "new.bmd"}) {
        try {
          ot::WriteFileAtomically(dir.File(name), "new");
          ADD_FAILURE() << "reported as saved";
        } catch (const ot::FileError& e) {
          EXPECT_NE(std::string(e.what()).find(dir.File(name)), std::string::npos) << e.what();
          EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
      }
      EXPECT_EQ(ottest::ReadFile(dir.File("t.bmd")), "old");
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bmd"});
    }
  }
}

// Plain names pass unquoted, and names with characters the shell treats specially go in single
// quotes. A lone single quote is wrapped in double quotes, but beside some other characters it is
// written as '\''. # and ~ count only as the first character and { only when alone, while control
// characters and bytes that are not whole UTF-8 become octal escapes inside $'...'.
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
  // Each mismatch is reported with the name that produced it.
  for (const auto& c : cases) EXPECT_EQ(ot::QuoteFileName(c.name), c.shown) << c.name;
}

}  // namespace
