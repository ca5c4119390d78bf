// SPDX-License-Identifier: GPL-3.0-or-later
// Saving onto failing file systems: every failure is reported with the file's name, the old
// file stays as it was, and no temporary file is left behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/filesys.h"
#include "support/support.h"

extern char** environ;

namespace {

const std::string kOld = "old table bytes";

// A tmpfs mounted on a folder of the test (root only), unmounted at the end.
class Mount {
 public:
  Mount(const std::string& dir, const std::string& options) : dir_(dir) {
    mkdir(dir.c_str(), 0755);
    ok_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~Mount() {
    if (ok_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Ok() const { return ok_; }
  void Remount(unsigned long flags, const std::string& options) {
    ok_ = ok_ && ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

ssize_t FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

ssize_t ShortThenFull(int fd, const void* data, size_t size) {
  static bool first = true;
  if (first) {
    first = false;
    return ::write(fd, data, size / 2);
  }
  first = true;
  errno = ENOSPC;
  return -1;
}

struct Fault {
  const char* name;
  // Prepares the folder and returns the target path ("" to skip the case here).
  std::function<std::string(const ottest::TempDir&, std::unique_ptr<Mount>&)> prepare;
  ot::WriteFunction write = nullptr;
  const char* reason;  // part of the message
};

TEST(SaveFaults, EveryFailureIsReportedAndLeavesTheTarget) {
  const Fault faults[] = {
      {"read-only target",
       [](const ottest::TempDir& d, auto&) {
         ottest::WriteFile(d.File("t.bmd"), kOld);
         chmod(d.File("t.bmd").c_str(), 0444);
         return d.File("t.bmd");
       },
       nullptr, "Permission denied"},
      {"read-only folder",
       [](const ottest::TempDir& d, std::unique_ptr<Mount>& m) -> std::string {
         const std::string dir = d.File("ro");
         if (geteuid() == 0) {
           // Root writes into any folder whose mode forbids it: use a read-only file system.
           m = std::make_unique<Mount>(dir, "size=64k");
           if (!m->Ok()) return "";
           ottest::WriteFile(dir + "/t.bmd", kOld);
           m->Remount(MS_RDONLY, "size=64k");
           if (!m->Ok()) return "";
         } else {
           mkdir(dir.c_str(), 0755);
           ottest::WriteFile(dir + "/t.bmd", kOld);
           chmod(dir.c_str(), 0555);
         }
         return dir + "/t.bmd";
       },
       nullptr, geteuid() == 0 ? "Read-only file system" : "Permission denied"},
      {"missing folder", [](const ottest::TempDir& d, auto&) { return d.File("none/t.bmd"); },
       nullptr, "No such file or directory"},
      {"path is a folder",
       [](const ottest::TempDir& d, auto&) {
         mkdir(d.File("t.bmd").c_str(), 0755);
         return d.File("t.bmd");
       },
       nullptr, "Is a directory"},
      {"full disk (injected)",
       [](const ottest::TempDir& d, auto&) {
         ottest::WriteFile(d.File("t.bmd"), kOld);
         return d.File("t.bmd");
       },
       FullDisk, "No space left on device"},
      {"disk full after a partial write (injected)",
       [](const ottest::TempDir& d, auto&) {
         ottest::WriteFile(d.File("t.bmd"), kOld);
         return d.File("t.bmd");
       },
       ShortThenFull, "No space left on device"},
      {"full disk (tmpfs)",
       [](const ottest::TempDir& d, std::unique_ptr<Mount>& m) -> std::string {
         if (geteuid() != 0) return "";
         const std::string dir = d.File("small");
         m = std::make_unique<Mount>(dir, "size=4k");
         if (!m->Ok()) return "";
         ottest::WriteFile(dir + "/t.bmd", kOld);  // takes the only page
         return dir + "/t.bmd";
       },
       nullptr, "No space left on device"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    ottest::TempDir dir;
    std::unique_ptr<Mount> mount;
    const std::string target = f.prepare(dir, mount);
    if (target.empty()) {
      std::printf("skipped here: %s\n", f.name);
      continue;
    }
    const std::string folder = target.substr(0, target.rfind('/'));
    struct stat st;
    const bool existed = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    auto entries = [&] {
      std::vector<std::string> names;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    ot::TEditorState state{ot::AllFormats()};
    ottest::ScriptedPort port;
    ottest::WriteFile(dir.File("Gate.bmd"), std::string(900, '\0'));
    const std::vector<std::string> before = entries();
    port.answers = {dir.File("Gate.bmd"), target};
    ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
    ot::SetWriteFunctionForTesting(f.write);
    try {
      ot::SaveBtnClick(state, port);
      ADD_FAILURE() << "reported as saved";
    } catch (const ot::FileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(target), std::string::npos) << message;
      EXPECT_NE(message.find(f.reason), std::string::npos) << message;
    }
    ot::SetWriteFunctionForTesting(nullptr);
    if (existed) {
      EXPECT_EQ(ottest::ReadFile(target), kOld);
    }
    // No temporary file stays behind in the target's folder.
    EXPECT_EQ(entries(), before);
  }
}

TEST(SaveFaults, SymbolicLinkStaysAndItsTargetIsReplacedWithItsPermissions) {
  ottest::TempDir dir;
  mkdir(dir.File("real").c_str(), 0755);
  ottest::WriteFile(dir.File("real/Gate.bmd"), std::string(2304, 'x'));
  chmod(dir.File("real/Gate.bmd").c_str(), 0604);
  ASSERT_EQ(symlink("real/Gate.bmd", dir.File("link.bmd").c_str()), 0);
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
  ottest::WriteFile(dir.File("in.bmd"), std::string(900, '\0'));
  port.answers = {dir.File("in.bmd"), dir.File("link.bmd")};
  ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
  ASSERT_EQ(ot::SaveBtnClick(state, port), ot::SaveOutcome::Saved);
  struct stat st;
  ASSERT_EQ(lstat(dir.File("link.bmd").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ottest::ReadFile(dir.File("real/Gate.bmd")), std::string(900, '\0'));
  ASSERT_EQ(stat(dir.File("real/Gate.bmd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.bmd", "link.bmd", "real"}));
}

// ot-table export of a table into a target, started without waiting for it; signals that end
// a process are at their defaults in it.
pid_t StartExport(const std::string& source, const std::string& target) {
  std::vector<std::string> args = {ottest::OtTablePath(), "export", source, "-o", target};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Saves of the largest table, 688132 bytes, ended by signals at random moments and at the
// moment a save makes its first entry in the folder: after each, the target is the old file
// or the complete new one, and the folder holds nothing else.
TEST(SaveFaults, KilledSavesLeaveTheOldFileOrTheNewOneAndNothingElse) {
  ottest::TempDir dir;
  const std::string source = dir.File("Item.bmd");
  const std::string plain = ottest::PatternBytes(688132, 17);
  ottest::WriteFile(source, ottest::Scramble(plain, 0, plain.size(), 84));
  const std::string folder = dir.File("out"), target = folder + "/Item.bmd";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string old = ottest::PatternBytes(688132, 18);
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"Item.bmd"});
    const std::string now = ottest::ReadFile(target);
    EXPECT_TRUE(now == old || now == ottest::ReadFile(source)) << now.size() << " bytes";
    // The next save replaces the old file again.
    ottest::WriteFile(target, old);
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename() != "Item.bmd") std::filesystem::remove(e.path());
  };

  // One save undisturbed: what it writes, and how long it takes.
  ottest::WriteFile(target, old);
  auto begun = std::chrono::steady_clock::now();
  int status = 0;
  const pid_t first = StartExport(source, target);
  ASSERT_GT(first, 0);
  waitpid(first, &status, 0);
  const auto took = std::chrono::steady_clock::now() - begun;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(ottest::ReadFile(target), ottest::ReadFile(source));
  check("undisturbed");

  const unsigned seed = std::random_device{}();
  std::printf("kill moments from seed %u\n", seed);
  std::mt19937 random(seed);
  using std::chrono::duration_cast;
  const long tookUs = duration_cast<std::chrono::microseconds>(took).count();
  std::uniform_int_distribution<long> moment(0, tookUs * 6 / 5);
  for (int round = 0; round < 8; ++round) {
    const pid_t pid = StartExport(source, target);
    ASSERT_GT(pid, 0);
    const long at = moment(random);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    check("SIGKILL after " + std::to_string(at) + " us");
  }

  // The signals a handler may catch, sent the moment the save makes an entry in the folder.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
    const pid_t pid = StartExport(source, target);
    ASSERT_GT(pid, 0);
    pollfd p = {watch, POLLIN, 0};
    const int timeout = static_cast<int>(tookUs / 1000) * 5 + 1000;
    const bool seen = poll(&p, 1, timeout) == 1;
    kill(pid, sig);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(seen) << "the save made no entry in the folder";
    char events[4096];
    while (poll(&p, 1, 0) == 1 && read(watch, events, sizeof events) > 0) {
    }
    check(std::string(strsignal(sig)) + " at the first entry");
  }
  close(watch);
}

// ot-table export of a table into a target through a named temporary file, as on a file system
// without unnamed ones, with every signal at its default (or SIGXFSZ ignored) and the file
// size limited where asked; started without waiting for it.
pid_t StartNamedExport(const std::string& source, const std::string& target, rlim_t sizeLimit,
                       bool ignoreSizeSignal) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  if (!ignoreSizeSignal) dup2(null, 2);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  if (ignoreSizeSignal) signal(SIGXFSZ, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (sizeLimit != RLIM_INFINITY) {
    const rlimit limit = {sizeLimit, sizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  setenv("OT_TABLE_TEST_NAMED_TEMPORARY_FILES", "1", 1);
  execl(ottest::OtTablePath(), ottest::OtTablePath(), "export", source.c_str(), "-o",
        target.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Every signal that ends a process and can be caught, sent the moment the save names its
// temporary file: the process ends by that signal, and leaves the old file and nothing else.
TEST(SaveFaults, EveryEndingSignalLeavesNoNamedTemporaryFile) {
  ottest::TempDir dir;
  const std::string source = dir.File("Item.bmd");
  const std::string plain = ottest::PatternBytes(688132, 19);
  ottest::WriteFile(source, ottest::Scramble(plain, 0, plain.size(), 84));
  const std::string folder = dir.File("out"), target = folder + "/Item.bmd";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string old = ottest::PatternBytes(688132, 20);
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    return names;
  };
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  for (int sig : {SIGQUIT, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
                  SIGPROF, SIGHUP, SIGINT, SIGTERM, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(sig));
    ottest::WriteFile(target, old);
    const pid_t pid = StartNamedExport(source, target, RLIM_INFINITY, false);
    ASSERT_GT(pid, 0);
    pollfd p = {watch, POLLIN, 0};
    const bool seen = poll(&p, 1, 20000) == 1;
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(seen) << "the save named no file in the folder";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    char events[4096];
    while (poll(&p, 1, 0) == 1 && read(watch, events, sizeof events) > 0) {
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"Item.bmd"});
    const std::string now = ottest::ReadFile(target);
    EXPECT_TRUE(now == old || now == ottest::ReadFile(source)) << now.size() << " bytes";
  }
  close(watch);

  // A file-size limit below the table: the signal ends the save, or where it is ignored the
  // write fails with EFBIG and says so; the target stays either way.
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    ottest::WriteFile(target, "old table");
    const std::string err = dir.File("err");
    int status = 0;
    {
      // The child's stderr goes to a file when it is to be read.
      const int saved = dup(2);
      const int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 2);
      const pid_t pid = StartNamedExport(source, target, 100000, ignored);
      dup2(saved, 2);
      close(saved);
      close(file);
      ASSERT_GT(pid, 0);
      waitpid(pid, &status, 0);
    }
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_NE(ottest::ReadFile(err).find("File too large"), std::string::npos)
          << ottest::ReadFile(err);
      EXPECT_NE(ottest::ReadFile(err).find(target), std::string::npos) << ottest::ReadFile(err);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    EXPECT_EQ(ottest::ReadFile(target), "old table");
    EXPECT_EQ(entries(), std::vector<std::string>{"Item.bmd"});
  }
}

}  // namespace
