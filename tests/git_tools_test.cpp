// SPDX-License-Identifier: GPL-3.0-or-later
// ot-table for git: textconv, which turns any file into text that shows every changed byte
// and never fails, and merge, the three-way merge driver; then both in a real repository.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "support/record_bytes.h"
#include "support/support.h"
#include "support/table_images.h"

namespace {

using ottest::PutBytes;
using ottest::PutLe;
using ottest::RunCli;

// A filter list (1000 texts of 20 bytes, then a 4-byte check value) in plain bytes.
std::string PlainFilter() {
  std::string plain(20004, '\0');
  PutBytes(plain, 0, "alpha");
  PutBytes(plain, 20, "beta");
  plain[20 + 10] = 0x7F;  // behind the terminator of record 1
  PutBytes(plain, 20000, std::string("\x4D\x3C\x00\x01", 4));
  return plain;
}

std::string Filter(const std::string& plain) { return ottest::Scramble(plain, 0, 20000, 20); }

std::string WtfBytes(const ottest::MessageEntries& entries) {
  return ottest::MessageFileBytes(std::string(28, 'h'), entries);
}

TEST(Textconv, GridThenTheBytesNoCellShows) {
  ottest::TempDir dir;
  const std::string file = dir.File("Filter.bmd");
  ottest::WriteFile(file, Filter(PlainFilter()));
  auto r = RunCli({"textconv", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n0,alpha\n1,beta\n2,\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\r'), 0);
  const std::string section = r.out.substr(r.out.find("\n\n# ") + 2);
  EXPECT_EQ(section,
            "# Filter.bmd, layout one layout: the bytes that no cell shows, 16 to a line (runs "
            "of zero bytes left out)\n"
            "record 1, bytes 5-19: 00 00 00 00 00 7F 00 00 00 00 00 00 00 00 00\n"
            "trailer, bytes 0-3: 4D 3C 00 01\n");
  // A text that is not code page 936 shows its bytes.
  std::string plain = PlainFilter();
  PutBytes(plain, 40, "\xFF\xFE");
  ottest::WriteFile(file, Filter(plain));
  auto odd = RunCli({"textconv", file});
  EXPECT_EQ(odd.status, 0);
  EXPECT_NE(odd.out.find("\n2,<not code page 936: FF FE>\n"), std::string::npos);
}

TEST(Textconv, AFileItCannotOpenGivesWhyAndAHexDump) {
  ottest::TempDir dir;
  const std::string odd = dir.File("odd.bmd");
  ottest::WriteFile(odd, "0123456789abcdefXYZ");
  auto r = RunCli({"textconv", odd});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ot-table textconv: " + odd +
                       " is not a table the editor opens: 文件打开出错: "
                       "不支持BMD文件类型或者文件被其他编辑器打开 请关闭其他编辑器再打开!!!\n"
                       "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  "
                       "|0123456789abcdef|\n"
                       "0010  58 59 5a                                          |XYZ|\n");
  auto missing = RunCli({"textconv", dir.File("missing.bmd")});
  EXPECT_EQ(missing.status, 0);
  EXPECT_TRUE(missing.out.ends_with("cannot read it: No such file or directory\n")) << missing.out;
  ottest::WriteFile(dir.File("short.wtf"), "tiny");
  auto wtf = RunCli({"textconv", dir.File("short.wtf")});
  EXPECT_EQ(wtf.status, 0);
  EXPECT_NE(wtf.out.find("不是有效的Wtf信息文件"), std::string::npos) << wtf.out;
  EXPECT_EQ(RunCli({"textconv", odd, "-o", dir.File("x")}).status, 2);
}

// Records changed on one side only merge into one file: the file ot-table apply makes of
// both sides' changes together.
TEST(Merge, ChangesToDifferentRecordsMergeInEveryLayout) {
  ottest::TempDir dir;
  for (const ottest::LayoutFile& file : ottest::EveryLayout()) {
    if (file.size == 0) continue;  // the message file: MessageEntriesMergeAsLines
    SCOPED_TRACE(file.label);
    const ottest::TableImage base = ottest::BuildTable(file, 21);
    ottest::TableImage ours = base, theirs = base;
    uint32_t seed = 30;
    std::vector<ottest::ExpectedDifference> changedO, changedT;
    // Seeds whose changes touch different records (and different runs outside them).
    for (;; seed += 2) {
      ours = base;
      theirs = base;
      changedO = ottest::ChangeAtRandom(ours, seed, 3, 3);
      changedT = ottest::ChangeAtRandom(theirs, seed + 1, 3, 3);
      std::set<std::string> places;
      for (const auto& d : changedO) places.insert(d.record);
      bool apart = true;
      for (const auto& d : changedT) apart = apart && !places.contains(d.record);
      if (apart) break;
    }
    ottest::TableImage both = base;
    for (size_t i = 0; i < both.plain.size(); ++i)
      both.plain[i] = ours.plain[i] != base.plain[i] ? ours.plain[i] : theirs.plain[i];
    std::filesystem::create_directories(dir.File("t"));
    const std::string b = dir.File("t/base.bmd"), o = dir.File("t/ours.bmd"),
                      t = dir.File("t/theirs.bmd"), m = dir.File("t/merged.bmd"),
                      expected = dir.File("t/expected.bmd"), together = dir.File("t/both.bmd");
    ottest::WriteFile(b, base.Stored());
    ottest::WriteFile(o, ours.Stored());
    ottest::WriteFile(t, theirs.Stored());
    ottest::WriteFile(together, both.Stored());
    auto r = RunCli({"merge", b, o, t, "-o", m});
    const auto dump = RunCli({"dump", together, "--encoding", "gbk"});
    auto applied = RunCli({"apply", together, "-", "--encoding", "gbk", "-o", expected}, dump.out);
    if (applied.status != 0) {  // a layout that is never written
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("cannot be saved"), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ottest::ReadFile(m) == ottest::ReadFile(expected));
    // Merging with an unchanged side gives the other side back, as Save writes it.
    ASSERT_EQ(RunCli({"merge", b, b, t, "-o", m}).status, 0);
    ASSERT_EQ(RunCli({"apply", t, "-", "--encoding", "gbk", "-o", expected},
                     RunCli({"dump", t, "--encoding", "gbk"}).out)
                  .status,
              0);
    EXPECT_TRUE(ottest::ReadFile(m) == ottest::ReadFile(expected));
  }
}

TEST(Merge, ConflictsKeepOursAndAreListed) {
  ottest::TempDir dir;
  const std::string plain = PlainFilter();
  std::string ours = plain, theirs = plain;
  PutBytes(ours, 0, "ALPHA");    // record 0: both, two ways
  PutBytes(theirs, 0, "alpha!");
  PutBytes(theirs, 40, "gamma");  // record 2: theirs only
  ours[20 + 10] = 0x01;           // behind record 1's terminator: both, two ways
  theirs[20 + 10] = 0x02;
  theirs[20 + 12] = 0x03;          // and theirs alone, next to it
  PutBytes(ours, 20002, "\x11");  // the check value: both, the same way
  PutBytes(theirs, 20002, "\x11");
  const std::string b = dir.File("base.bmd"), o = dir.File("ours.bmd"), t = dir.File("theirs.bmd"),
                    m = dir.File("merged.bmd");
  ottest::WriteFile(b, Filter(plain));
  ottest::WriteFile(o, Filter(ours));
  ottest::WriteFile(t, Filter(theirs));
  auto r = RunCli({"merge", b, o, t, "-o", m});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ot-table: conflict: record 0, column 1 (文本内容     支持版本:97->1.X): base "
            "\"alpha\", ours \"ALPHA\", theirs \"alpha!\"; ours kept\n"
            "ot-table: conflict: record 1, byte 10: base 7F, ours 01, theirs 02; ours kept\n"
            "ot-table: 2 conflicts; ours kept there\n");
  std::string expected = ours;
  PutBytes(expected, 40, "gamma");
  expected[20 + 12] = 0x03;
  EXPECT_TRUE(ottest::ReadFile(m) == Filter(expected));

  // Files that are not one table and layout, and a base that is not a table: nothing written.
  ottest::WriteFile(dir.File("Gate.bmd"), std::string(900, '\0'));
  ottest::WriteFile(dir.File("empty.bmd"), "");
  std::filesystem::remove(m);
  for (const auto& args : {std::vector<std::string>{"merge", b, o, dir.File("Gate.bmd"), "-o", m},
                           std::vector<std::string>{"merge", dir.File("empty.bmd"), o, t, "-o", m},
                           std::vector<std::string>{"merge", b, o, t}}) {
    auto bad = RunCli(args);
    EXPECT_EQ(bad.status, 2) << bad.err;
    EXPECT_FALSE(ottest::FileExists(m));
  }
}

TEST(Merge, MessageEntriesMergeAsLines) {
  ottest::TempDir dir;
  const ottest::MessageEntries base = {{1, 1, "one", 0},  {2, 1, "two", 0},  {3, 1, "three", 0},
                                       {4, 1, "four", 0}, {5, 1, "five", 0}, {6, 1, "six", 0}};
  // Ours: "two" removed, "four" changed, an entry added at the end.
  ottest::MessageEntries ours = {{1, 1, "one", 0},   {3, 1, "three", 0}, {4, 1, "FOUR", 0},
                                 {5, 1, "five", 0},  {6, 1, "six", 0},   {9, 9, "ours", 0}};
  // Theirs: an entry added first, "five" of another type, "six" removed.
  ottest::MessageEntries theirs = {{8, 8, "theirs", 0}, {1, 1, "one", 0},  {2, 1, "two", 0},
                                   {3, 1, "three", 0},  {4, 1, "four", 0}, {5, 7, "five", 0}};
  const std::string b = dir.File("base.wtf"), o = dir.File("ours.wtf"), t = dir.File("theirs.wtf"),
                    m = dir.File("merged.wtf");
  ottest::WriteFile(b, WtfBytes(base));
  ottest::WriteFile(o, WtfBytes(ours));
  ottest::WriteFile(t, WtfBytes(theirs));
  auto r = RunCli({"merge", b, o, t, "-o", m});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ottest::ReadFile(m), WtfBytes({{8, 8, "theirs", 0}, {1, 1, "one", 0}, {3, 1, "three", 0},
                                           {4, 1, "FOUR", 0}, {5, 7, "five", 0}, {9, 9, "ours", 0}}));

  // Theirs changes what ours removed and changed: conflicts, ours kept.
  theirs = base;
  std::get<2>(theirs[1]) = "TWO";
  std::get<2>(theirs[3]) = "vier";
  ottest::WriteFile(t, WtfBytes(theirs));
  auto c = RunCli({"merge", b, o, t, "-o", m});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "ot-table: conflict: base record 2, removed in ours, changed in theirs: base "
            "\"2,1,3,two\", ours (none), theirs \"2,1,3,TWO\"; ours kept\n"
            "ot-table: conflict: record 3, column 4 (信息内容): base \"four\", ours \"FOUR\", "
            "theirs \"vier\"; ours kept\n"
            "ot-table: 2 conflicts; ours kept there\n");
  EXPECT_EQ(ottest::ReadFile(m), WtfBytes(ours));
}

// Runs a shell command line in DIR/repo with git's configuration kept inside DIR; its
// output, and its exit status in *status (or a failure when it is not 0 and status is null).
std::string Shell(const ottest::TempDir& dir, const std::string& command, int* status = nullptr) {
  const std::string out = dir.File("shell.out");
  const std::string line = "cd '" + dir.Path() + "/repo' && HOME='" + dir.Path() +
                           "' GIT_CONFIG_NOSYSTEM=1 LC_ALL=C.UTF-8 " + command + " >'" + out +
                           "' 2>&1";
  const int raw = std::system(line.c_str());
  const int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
  if (status)
    *status = code;
  else
    EXPECT_EQ(code, 0) << command << "\n" << ottest::ReadFile(out);
  return ottest::ReadFile(out);
}

// A repository set up as the README says: textconv for diffs, the merge driver for merges.
TEST(Git, DiffsLogAndMergesOfTablesThroughTextconvAndTheMergeDriver) {
  ottest::TempDir dir;
  std::filesystem::create_directory(dir.File("repo"));
  const std::string tool = std::string("'") + ottest::OtTablePath() + "'";
  Shell(dir, "git init -q -b main . && git config user.name Tester && "
             "git config user.email t@example.org");
  Shell(dir, "git config diff.ottable.textconv \"" + tool + " textconv\"");
  Shell(dir, "git config merge.ottable.name 'ot-table merge' && git config "
             "merge.ottable.driver \"" + tool + " merge %O %A %B -o %A --name %P\"");
  ottest::WriteFile(dir.File("repo/.gitattributes"),
                    "*.bmd diff=ottable merge=ottable\n*.wtf diff=ottable merge=ottable\n");
  std::string gate(900, '\0');
  for (size_t i = 0; i < gate.size(); ++i) gate[i] = static_cast<char>(i % 100);
  auto writeGate = [&](const std::string& plain) {
    ottest::WriteFile(dir.File("repo/Gate.bmd"), ottest::Scramble(plain, 0, 900, 9));
  };
  std::string movereq(2884, '\0');
  PutLe(movereq, 0, 4, 3);  // the count word
  auto writeMovereq = [&](const std::string& plain) {
    ottest::WriteFile(dir.File("repo/Movereq.bmd"), ottest::Scramble(plain, 4, 2880, 80));
  };
  std::string filter = PlainFilter();
  PutBytes(filter, 60, "\xFF\xFF");  // not code page 936
  writeGate(gate);
  writeMovereq(movereq);
  ottest::WriteFile(dir.File("repo/Filter.bmd"), Filter(filter));
  ottest::WriteFile(dir.File("repo/odd.bmd"), "not a table");
  Shell(dir, "git add . && git commit -q -m first");
  PutLe(movereq, 0, 4, 5);
  writeMovereq(movereq);
  PutBytes(filter, 60, "\xFF\xFE");
  ottest::WriteFile(dir.File("repo/Filter.bmd"), Filter(filter));
  ottest::WriteFile(dir.File("repo/odd.bmd"), "not a table either");
  Shell(dir, "git commit -q -a -m second && git tag base");

  const std::string log = Shell(dir, "git log -p");
  EXPECT_EQ(log.find("Binary files"), std::string::npos) << log;
  EXPECT_NE(log.find("\n-header, bytes 0-3: 03 00 00 00\n+header, bytes 0-3: 05 00 00 00\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\n-3,<not code page 936: FF FF>\n+3,<not code page 936: FF FE>\n"),
            std::string::npos);
  EXPECT_NE(log.find("|not a table|"), std::string::npos);
  EXPECT_NE(Shell(dir, "git diff HEAD~1 -- Movereq.bmd").find("+header, bytes 0-3: 05 00 00 00"),
            std::string::npos);

  // Two branches that change different cells merge cleanly through the driver.
  std::string ours = gate, theirs = gate;
  ours[9 * 3 + 1] = 55;    // record 3, column 2
  theirs[9 * 7 + 4] = 66;  // record 7, column 5
  Shell(dir, "git checkout -q -b theirs");
  writeGate(theirs);
  Shell(dir, "git commit -q -a -m theirs");
  Shell(dir, "git checkout -q main");
  writeGate(ours);
  Shell(dir, "git commit -q -a -m ours");
  Shell(dir, "git merge -q --no-edit theirs");
  std::string both = ours;
  both[9 * 7 + 4] = 66;
  EXPECT_TRUE(ottest::ReadFile(dir.File("repo/Gate.bmd")) == ottest::Scramble(both, 0, 900, 9));

  // The same cell changed two ways is a conflict: ours stays, theirs' other change comes in.
  Shell(dir, "git checkout -q -b other base");
  std::string other = gate;
  other[9 * 3 + 1] = 77;
  other[9 * 9] = 88;  // record 9, column 1
  writeGate(other);
  Shell(dir, "git commit -q -a -m other");
  Shell(dir, "git checkout -q main");
  int status = 0;
  const std::string conflict = Shell(dir, "git merge --no-edit other", &status);
  EXPECT_NE(status, 0) << conflict;
  EXPECT_NE(conflict.find("conflict: record 3, column 2 (地图号): base \"28\", ours \"55\", "
                          "theirs \"77\"; ours kept"),
            std::string::npos)
      << conflict;
  EXPECT_NE(Shell(dir, "git status --short").find("UU Gate.bmd"), std::string::npos);
  std::string kept = both;
  kept[9 * 9] = 88;
  EXPECT_TRUE(ottest::ReadFile(dir.File("repo/Gate.bmd")) == ottest::Scramble(kept, 0, 900, 9));
}

}  // namespace
