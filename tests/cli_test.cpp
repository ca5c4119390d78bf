// SPDX-License-Identifier: GPL-3.0-or-later
// ot-table as scripts use it: exit statuses, outputs and what is left on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "frame/version.h"
#include "support/record_bytes.h"
#include "support/support.h"
#include "support/table_images.h"

namespace {

using ottest::PutBytes;
using ottest::PutLe;
using ottest::RunCli;

// Plain gate records of nine bytes each, whose bytes count up modulo 251. Record k starts at 9k
// mod 251, so record 3 starts 27, 28 and record 9 starts 81; the tests search dumps for these
// values.
std::string PlainGates(size_t records) {
  std::string s(records * 9, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// Each test gets a 100-record Gate.bmd of 900 bytes, scrambled as nine-byte records from offset 0,
// and plain keeps the unscrambled image. Applying Scramble to a saved file again gives its plain
// bytes back.
struct Cli : ::testing::Test {
  ottest::TempDir dir;
  std::string gate;
  std::string plain;
  void SetUp() override {
    plain = PlainGates(100);
    gate = dir.File("Gate.bmd");
    ottest::WriteFile(gate, ottest::Scramble(plain, 0, plain.size(), 9));
  }
};

// info prints the file, table, layout, size in bytes, record count, page and the page's edit-box
// text, one per line.
TEST_F(Cli, InfoPrintsTableLayoutAndEditBoxTexts) {
  auto r = RunCli({"info", gate});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "file: " + gate +
                       "\ntable: Gate.bmd\nlayout: 97 to 99B+\nsize: 900\nrecords: 100\npage: 2\n"
                       "GateEdit: //Ver:97->99B+ gate.bmd\n");
}

// Each field line gives number, title, byte offset, byte width and kind. A Movereq record of 80
// bytes holds four 32-bit integers and two 32-byte texts.
TEST_F(Cli, InfoFieldsNamesEachColumnsBytes) {
  const std::string movereq = dir.File("Movereq.bmd");
  ottest::WriteFile(movereq, std::string(2884, '\0'));
  auto r = RunCli({"info", movereq, "--fields"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("MovereqEdit: "), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.find("field\t")),
            "field\t1\t序号\t0\t4\ti32\n"
            "field\t2\t中文地图名\t4\t32\ttext\n"
            "field\t3\t英文地图名\t36\t32\ttext\n"
            "field\t4\t所需等级\t68\t4\ti32\n"
            "field\t5\t所需费用\t72\t4\ti32\n"
            "field\t6\tGate编号\t76\t4\ti32\n");
  // Columns without bytes show no offset.
  const std::string slide = dir.File("Slide.bmd");
  // 41008 bytes make a Slide.bmd. Its type column has no bytes of its own, so it shows offset '-'
  // and width 0.
  ottest::WriteFile(slide, std::string(41008, '\0'));
  auto s = RunCli({"info", slide, "--fields"});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.out.find("field\t1\t数据类型\t-\t0\tnone\n"), std::string::npos);
  // --fields belongs to info only.
  EXPECT_EQ(RunCli({"dump", gate, "--fields"}).status, 2);
}

TEST_F(Cli, DumpShowsTheWholeGrid) {
  auto r = RunCli({"dump", gate});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first line is the title row: 编号 is the record number, then the nine byte columns.
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
            "编号,标记,地图号,范围坐标X1,范围坐标Y1,范围坐标X2,范围坐标Y2,目标门号,方向,等级限制");
  // Record 0 holds bytes 0 to 8, and record 1 starts at 9.
  EXPECT_NE(r.out.find("\r\n0,0,1,2,3,4,5,6,7,8\r\n1,9,10,"), std::string::npos);
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  // One title line plus one line per record makes 101.
  EXPECT_EQ(lines, 101u);
  auto tsv = RunCli({"dump", gate, "--format", "tsv", "--encoding", "gbk"});
  ASSERT_EQ(tsv.status, 0);
  // With gbk the title is written as code page 936 bytes, not UTF-8.
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\t')), ottest::Gbk("编号"));
}

// Dumping and then applying the unchanged text gives the input file back byte for byte, in both
// formats.
TEST_F(Cli, ApplyOfAnUnchangedDumpCopiesTheFile) {
  for (const char* format : {"csv", "tsv"}) {
    auto dump = RunCli({"dump", gate, "--format", format, "-o", dir.File("grid")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    auto r = RunCli({"apply", gate, dir.File("grid"), "--format", format, "-o", dir.File("out.bmd")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::ReadFile(gate)) << format;
  }
}

TEST_F(Cli, ApplyStoresEditsByTheConversion) {
  auto dump = RunCli({"dump", gate});
  std::string grid = dump.out;
  const std::string row1 = "\r\n0,0,1,2,3,4,5,6,7,8\r\n";
  // 300 and -1 do not fit a byte and are stored as 300 − 256 = 44 and −1 + 256 = 255. $10 and 0x11
  // are hexadecimal 16 and 17, and ' 5' loses its blank. The first five bytes become 2C FF 10 11
  // 05: five changed cells, columns 1 to 5.
  grid.replace(grid.find(row1), row1.size(), "\r\n0,300,-1,$10,0x11, 5,5,6,7,8\r\n");
  auto r = RunCli({"apply", gate, "-", "-o", dir.File("out.bmd")}, grid);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = ottest::ReadFile(dir.File("out.bmd"));
  const std::string saved = ottest::Scramble(out, 0, out.size(), 9);
  EXPECT_EQ(saved.substr(0, 5), std::string("\x2C\xFF\x10\x11\x05", 5));
  // Every byte after record 0's first five is untouched.
  EXPECT_EQ(saved.substr(5), plain.substr(5));
  // The two values stored other than typed are named; the others ($10, 0x11, " 5") are
  // stored as the values typed.
  EXPECT_EQ(r.err,
            "ot-table: record 0, column 1 (标记), row 2 of the grid text: '300' is stored as '44'\n"
            "ot-table: record 0, column 2 (地图号), row 2 of the grid text: '-1' is stored as '255'\n"
            "ot-table: changed 5 cells in 1 record\n");
}

// apply says what it changed; --dry-run writes nothing and prints what would change as diff
// does; --strict refuses, before writing, a value that would be stored other than typed.
TEST_F(Cli, ApplySaysWhatChangedDryRunWritesNothingStrictRefuses) {
  const std::string dump = RunCli({"dump", gate}).out;
  auto replaced = [](std::string grid, const std::string& from, const std::string& to) {
    return grid.replace(grid.find(from), from.size(), to);
  };
  // Record 3's column 2 goes from 28 to 29 and record 7's column 3 from 65 to 0: two cells in two
  // records.
  const std::string edited =
      replaced(replaced(dump, "\r\n3,27,28,", "\r\n3,27,29,"), "\r\n7,63,64,65,", "\r\n7,63,64,0,");
  // 337 is stored as 81, the value there: no change.
  const std::string wrapped = replaced(edited, "\r\n9,81,", "\r\n9,337,");
  const std::string out = dir.File("out.bmd");
  // Grid text rows count the title as row 1, so record 9 is row 11.
  const std::string stored = "ot-table: record 9, column 1 (标记), row 11 of the grid text: '337' is stored as '81'\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string grid;
    int status;
    bool written;
    std::string err;
  } cases[] = {
      {"two records", {}, edited, 0, true, "ot-table: changed 2 cells in 2 records\n"},
      {"quiet", {"--quiet"}, wrapped, 0, true, stored},
      {"unchanged", {"-q"}, dump, 0, true, ""},
      {"strict without such values", {"--strict"}, edited, 0, true,
       "ot-table: changed 2 cells in 2 records\n"},
      {"strict", {"--strict"}, wrapped, 1, false,
       stored + "ot-table: --strict: 1 value would be stored other than typed; nothing was written\n"},
      {"dry run", {"--dry-run"}, wrapped, 1, false, stored},
      {"dry run of nothing", {"--dry-run"}, dump, 0, false, ""},
      {"dry run of a bad grid", {"--dry-run"}, "a,\"b\n", 2, false, "unbalanced quotes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(out);
    std::vector<std::string> args = {"apply", gate, "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // A dry run is recognised only as the case's sole option. Those cases run without -o, which a
    // dry run refuses.
    const bool dryRun = c.options == std::vector<std::string>{"--dry-run"};
    if (!dryRun) args.insert(args.end(), {"-o", out});
    auto r = RunCli(args, c.grid);
    EXPECT_EQ(r.status, c.status);
    // Most cases must end stderr with the given text; for status 2 the text need only appear
    // somewhere.
    EXPECT_TRUE(r.err.ends_with(c.err) || (c.status == 2 && r.err.find(c.err) != std::string::npos))
        << r.err;
    EXPECT_EQ(ottest::FileExists(out), c.written);
    // A dry run that parsed must print exactly what diff prints between the input and the file a
    // real apply writes. Its output is empty exactly when its status is 0, as with diff's exit
    // status.
    if (dryRun && c.status != 2) {
      // What diff says of the file against the file the apply would write.
      ottest::WriteFile(out, "");
      std::filesystem::remove(out);
      ASSERT_EQ(RunCli({"apply", gate, "-", "-q", "-o", out}, c.grid).status, 0);
      EXPECT_EQ(r.out, RunCli({"diff", gate, out}).out);
      EXPECT_EQ(r.out.empty(), c.status == 0);
    }
  }
  // --dry-run together with -o is a command-line error.
  EXPECT_EQ(RunCli({"apply", gate, "-", "--dry-run", "-o", out}, dump).status, 2);
  // --strict belongs to apply; dump refuses it with status 2.
  EXPECT_EQ(RunCli({"dump", gate, "--strict"}).status, 2);
}

// Values stored other than typed are named on stderr, at most twenty, then how many more;
// the exit status stays that of the save, and a refused save names none.
TEST_F(Cli, ApplyNamesValuesStoredOtherThanTyped) {
  const std::string dump = RunCli({"dump", gate}).out;
  const struct {
    const char* name;
    int changed;  // rows whose flag (column 1) becomes 256 + row
    bool bad;     // and a cell that does not convert
    int status;
    int lines;
    const char* last;
  } cases[] = {
      {"none", 0, false, 0, 1, "ot-table: changed 0 cells in 0 records\n"},
      {"one", 1, false, 0, 2,
       "ot-table: record 0, column 1 (标记), row 2 of the grid text: '257' is stored as '1'\n"
       "ot-table: changed 1 cell in 1 record\n"},
      {"twenty", 20, false, 0, 21,
       "ot-table: record 19, column 1 (标记), row 21 of the grid text: '276' is stored as '20'\n"
       "ot-table: changed 20 cells in 20 records\n"},
      {"twenty-five", 25, false, 0, 22,
       "ot-table: and 5 more\not-table: changed 25 cells in 25 records\n"},
      {"refused", 25, true, 1, 1, "(record 99, column 9 (等级限制), row 101 of the grid text)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string grid = dump;
    // Loop row k rewrites column 1 of record k − 1 to 256 + k, which is stored as k. Record 0 gets
    // '257', stored as 1 against its old 0; no row used here keeps its old value, so each is a
    // changed cell.
    for (int row = 1; row <= c.changed; ++row) {
      const std::string from = "\r\n" + std::to_string(row - 1) + ",";
      const size_t at = grid.find(from) + from.size();
      grid.replace(at, grid.find(',', at) - at, std::to_string(256 + row));
    }
    // Everything after the last comma is the last cell of record 99, column 9; it becomes 'x',
    // which does not convert.
    if (c.bad) grid.replace(grid.rfind(',') + 1, std::string::npos, "x\r\n");
    auto r = RunCli({"apply", gate, "-", "-o", dir.File("out.bmd")}, grid);
    EXPECT_EQ(r.status, c.status) << r.err;
    // At most twenty values are named, then 'and N more', then the summary: 1, 2, 21 and 22 lines.
    // The refused save prints only its error.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
    EXPECT_TRUE(r.err.ends_with(c.last)) << r.err;
  }
}

TEST_F(Cli, ApplyRefusalsLeaveTheOutputAsItWas) {
  const std::string dump = RunCli({"dump", gate}).out;
  std::string bad = dump;
  // Replaces the 8 bytes '\r\n0,0,1,' so that record 0's column 1 reads 'abc'.
  bad.replace(bad.find("\r\n0,0,1,"), 8, "\r\n0,abc,1,");
  // Cuts the last record's line: searching back from before the final CR LF finds the line end
  // ahead of it, which leaves 99 data rows.
  std::string shortGrid = dump.substr(0, dump.rfind("\r\n", dump.size() - 3) + 2);
  struct Case {
    std::string grid;
    std::string words;
  } cases[] = {
      {bad, "'abc' is not a valid integer value. (record 0, column 1 (标记), row 2 of the grid text)"},
      {shortGrid, "99 data rows; this table has 100 records"},
      {"a,\"b\n", "unbalanced quotes"},
  };
  const std::string out = dir.File("out.bmd");
  for (const auto& c : cases) {
    ottest::WriteFile(out, "previous");
    auto r = RunCli({"apply", gate, "-", "-o", out}, c.grid);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    // Each refusal leaves the existing output as it was.
    EXPECT_EQ(ottest::ReadFile(out), "previous");
  }
  // No temporary file is left beside it either.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Gate.bmd", "out.bmd"}));
}

TEST_F(Cli, RefusedFilesAndBadCommandLines) {
  // 901 bytes match no BMD size the tool knows; the empty file beside it is reported as missing.
  ottest::WriteFile(dir.File("odd.bmd"), std::string(901, '\0'));
  ottest::WriteFile(dir.File("empty.bmd"), "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string words;
  } cases[] = {
      {{"info", dir.File("odd.bmd")}, 1, "不支持BMD文件类型"},
      {{"dump", dir.File("empty.bmd")}, 1, "文件不存在"},
      {{"info", dir.File("Gate.txt")}, 1, "不支持文件类型"},
      {{}, 2, "no command"},
      {{"frobnicate", gate}, 2, "unknown command"},
      {{"dump", gate, "--encoding", "latin1"}, 2, "--encoding"},
      {{"apply", gate, "grid.csv"}, 2, "-o OUT"},
      {{"info"}, 2, "takes 1 file"},
  };
  // Refused files exit 1 with the Open command's message, and bad command lines exit 2. Gate.txt
  // is never written, yet its extension alone gives the unsupported-type message.
  for (const auto& c : cases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.words;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  }
  auto empty = RunCli({"dump", dir.File("empty.bmd")});
  // For the empty file, the missing-file message comes before the unsupported-BMD one.
  EXPECT_LT(empty.err.find("文件不存在"), empty.err.find("不支持BMD文件类型"));
}

TEST_F(Cli, HelpAndVersion) {
  auto v = RunCli({"--version"});
  EXPECT_EQ(v.status, 0);
  // The version that the window caption shows after its two blanks and its V.
  const std::string caption(ot::kWindowCaption);
  // Everything after the caption's last ' V' is the version printed.
  EXPECT_EQ(v.out, "ot-table (Orvel Tarn Client Tools) " + caption.substr(caption.rfind(" V") + 2) +
                       "\n");
  auto h = RunCli({"--help"});
  EXPECT_EQ(h.status, 0);
  const std::vector<std::string> commands = {"info", "dump", "apply", "export"};
  for (const auto& cmd : commands) {
    // One line each: the command at the start of exactly one line, after two blanks.
    size_t lines = 0;
    // Counts lines starting with two blanks, the command and a blank; the overall help has exactly
    // one per command.
    for (size_t at = h.out.find("\n  " + cmd + " "); at != std::string::npos;
         at = h.out.find("\n  " + cmd + " ", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << cmd;
    // Help for one command is reached three ways, the last with -h after a file. Each starts with
    // its usage line and has more than two line ends.
    for (const auto& args : {std::vector<std::string>{cmd, "--help"},
                             std::vector<std::string>{"--help", cmd},
                             std::vector<std::string>{cmd, gate, "-h"}}) {
      auto one = RunCli(args);
      EXPECT_EQ(one.status, 0) << cmd;
      EXPECT_EQ(one.out.rfind("usage: ot-table " + cmd + " FILE", 0), 0u) << one.out;
      EXPECT_GT(std::count(one.out.begin(), one.out.end(), '\n'), 2) << cmd;
    }
  }
  // --help after an unknown command is still an error: status 2, with nothing on stdout.
  auto unknown = RunCli({"frobnicate", "--help"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST_F(Cli, DoubleDashEndsTheOptions) {
  // A file whose name starts with a dash, reached after "--".
  ottest::WriteFile(dir.File("-gate.bmd"), ottest::ReadFile(gate));
  const std::string dashed = "-gate.bmd";
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"info", "--", dashed}, 0},
      {{"--", "info", dashed}, 0},
      {{"info", dashed}, 2},
  };
  // Without '--', the dashed name is read as an option and the run ends with status 2.
  for (const auto& c : cases) {
    // A name starting with a dash is a relative one: run in the folder that holds it.
    const auto old = std::filesystem::current_path();
    // dir.File("") names the folder itself. The old working folder is restored right after each
    // run, so later cases and tests start where they did.
    std::filesystem::current_path(dir.File(""));
    auto r = RunCli(c.args);
    std::filesystem::current_path(old);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("table: Gate.bmd"), std::string::npos);
    }
  }
}

TEST_F(Cli, OptionValuesAfterAnEqualsSign) {
  // The '=' forms must give the same bytes as the separated forms, and applying that TSV gives the
  // table back.
  auto dump = RunCli(
      {"dump", gate, "--format=tsv", "--encoding=gbk", "--output=" + dir.File("grid")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(ottest::ReadFile(dir.File("grid")) ==
              RunCli({"dump", gate, "--format", "tsv", "--encoding", "gbk"}).out);
  auto apply = RunCli({"apply", gate, dir.File("grid"), "--format=tsv", "--encoding=gbk",
                       "--output=" + dir.File("out.bmd")});
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::ReadFile(gate));
  struct Case {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"info", gate, "--fields=yes"}, "option --fields takes no value"},
      {{"--version=2"}, "option --version takes no value"},
      {{"dump", gate, "--format="}, "--format takes csv, tsv or xlsx"},
      {{"dump", gate, "--encoding=latin1"}, "--encoding takes utf-8 or gbk"},
      {{"dump", gate, "--bogus=1"}, "unknown option '--bogus=1'"},
  };
  // Options that take no value refuse one. An empty or unknown format or encoding, and an unknown
  // option with its value, each exit 2.
  for (const auto& c : cases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.status, 2) << c.words;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  }
}

// A grid from a process substitution or a named pipe is read as standard input is.
TEST_F(Cli, GridFromAPipeIsReadAsAStream) {
  const std::string tool = ottest::OtTablePath();
  const std::string edited = dir.File("edited.bmd");
  // bash's process substitution hands apply a path to a pipe. sed rewrites record 0's column 1
  // from 0 to 7, so only the first plain byte changes.
  const std::string line = "bash -c \"'" + tool + "' apply '" + gate + "' <('" + tool + "' dump '" +
                           gate + "' | sed 's/^0,0,1,/0,7,1,/') -o '" + edited + "'\"";
  ASSERT_EQ(std::system(line.c_str()), 0) << line;
  std::string expected = plain;
  expected[0] = 7;
  EXPECT_EQ(ottest::ReadFile(edited), ottest::Scramble(expected, 0, expected.size(), 9));

  const std::string fifo = dir.File("grid.fifo");
  // A named pipe. The dump runs in the background, because opening a FIFO for writing blocks until
  // apply opens it for reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string feed = "'" + tool + "' dump '" + gate + "' --format tsv > '" + fifo + "' &";
  ASSERT_EQ(std::system(feed.c_str()), 0);
  auto r = RunCli({"apply", gate, fifo, "--format", "tsv", "-o", dir.File("copy.bmd")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("copy.bmd")), ottest::ReadFile(gate));
}

// On /dev/full every write fails with ENOSPC. Commands whose stdout is their result exit 1; diff
// exits 2, its trouble status. other.bmd differs from the gate file, so diff has lines to lose.
TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
  // Standard output on a full device: the data is lost, so the exit status says so.
  ottest::WriteFile(dir.File("other.bmd"), std::string(900, '\1'));
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"dump '" + gate + "'", 1},
      {"info '" + gate + "'", 1},
      {"--help", 1},
      {"--version", 1},
      {"dump --help", 1},
      {"diff --help", 1},
      {"diff '" + gate + "' '" + dir.File("other.bmd") + "'", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string err = dir.File("err");
    // stderr goes to a file so that the message can be read back.
    const std::string line =
        std::string(ottest::OtTablePath()) + " " + c.args + " >/dev/full 2>'" + err + "'";
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_NE(ottest::ReadFile(err).find("cannot write to standard output: No space left on device"),
              std::string::npos)
        << ottest::ReadFile(err);
  }
}

// What is written over a file must be that file's table: a grid text or a text list never
// replaces its own input, whatever the name that reaches it.
TEST_F(Cli, OutputThatIsItsOwnInputIsRefusedUnlessItIsTheTable) {
  const std::string grid = RunCli({"dump", gate}).out;
  ottest::WriteFile(dir.File("g.csv"), grid);
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  // A hard link, a symbolic link and a path through sub/.. all reach Gate.bmd under other names.
  ASSERT_EQ(link(gate.c_str(), dir.File("hard.bmd").c_str()), 0);
  ASSERT_EQ(symlink("Gate.bmd", dir.File("soft.bmd").c_str()), 0);
  const std::string table = ottest::ReadFile(gate);
  struct Case {
    std::vector<std::string> args;
    std::string input;  // the file that must stay as it was
  } refused[] = {
      {{"dump", gate, "-o", gate}, gate},
      {{"dump", gate, "-o", dir.File("sub/../Gate.bmd")}, gate},
      {{"dump", dir.File("hard.bmd"), "--format", "tsv", "-o", gate}, gate},
      {{"dump", gate, "-o", dir.File("soft.bmd")}, gate},
      {{"export", gate, "-o", gate}, gate},
      {{"export", gate, "-o", dir.File("hard.bmd")}, gate},
      {{"apply", gate, dir.File("g.csv"), "--force", "-o", dir.File("g.csv")}, dir.File("g.csv")},
  };
  // Each refused run exits 1, says the output is the input 'itself', and leaves the input's bytes
  // as they were. --force does not lift this for the grid text.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args[0] + " -o " + c.args.back());
    const std::string before = ottest::ReadFile(c.input);
    const ottest::CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("itself"), std::string::npos) << r.err;
    EXPECT_EQ(ottest::ReadFile(c.input), before);
  }
  // An edit in place writes the table over itself.
  const ottest::CliResult inPlace = RunCli({"apply", gate, dir.File("g.csv"), "-o", gate});
  EXPECT_EQ(inPlace.status, 0) << inPlace.err;
  EXPECT_EQ(ottest::ReadFile(gate), table);
  // No temporary file is left behind.
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"Gate.bmd", "g.csv", "hard.bmd", "soft.bmd", "sub"}));
}

// A table goes only where the Open command would take it for that table again.
TEST_F(Cli, OutputNamesOpenWouldNotTakeForTheTableNeedForce) {
  ottest::WriteFile(dir.File("g.csv"), RunCli({"dump", gate}).out);
  const std::string wtf = dir.File("Message.wtf");
  // A message file of one entry, the source for the export cases.
  ottest::WriteFile(wtf, ottest::MessageFileBytes(std::string(28, '\0'), {{1, 2, "a", 0}}));
  struct Case {
    std::vector<std::string> args;
    std::string out;
    bool written;
  } cases[] = {
      {{"apply", gate, dir.File("g.csv")}, "OUT.BMD", false},
      {{"apply", gate, dir.File("g.csv")}, "Gate.wtf", false},
      {{"apply", gate, dir.File("g.csv")}, "Gate", false},
      {{"apply", gate, dir.File("g.csv")}, "Gate.bmd.bak", false},
      {{"export", wtf}, "Message.bmd", false},
      {{"export", wtf}, "Message.txt", false},
      {{"apply", gate, dir.File("g.csv")}, "new.bmd", true},
      {{"export", wtf}, "copy.wtf", true},
  };
  // Each name is tried without and then with --force. Names marked not written are refused with
  // status 1, a message naming the path and --force, and an empty folder. With --force every name
  // is written.
  for (const auto& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(c.args[0] + " -o " + c.out + (force ? " --force" : ""));
      const std::string out = dir.File("out/" + c.out);
      // A fresh empty folder for each run, so is_empty shows a refusal wrote nothing at all, not
      // even a temporary file.
      std::filesystem::remove_all(dir.File("out"));
      ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
      std::vector<std::string> args = c.args;
      if (force) args.push_back("--force");
      args.insert(args.end(), {"-o", out});
      const ottest::CliResult r = RunCli(args);
      if (c.written || force) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ottest::FileExists(out));
        continue;
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(out), std::string::npos) << r.err;
      EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
    }
  }
  // --force without an output is a command-line error.
  EXPECT_EQ(RunCli({"dump", gate, "--force"}).status, 2);
}

// Texts that come from outside reach the terminal with their control characters escaped:
// no escape sequence, bell or forged line gets through.
TEST_F(Cli, ControlCharactersFromOutsideAreEscaped) {
  // The first cell of row 1 holds ESC ] 0 ; x BEL, a line feed and "forged": the conversion
  // error names it.
  std::string cellGrid = RunCli({"dump", gate}).out;
  // The start of record 0's column 1: the cell after the first comma of the first data row.
  const size_t first = cellGrid.find(',', cellGrid.find("\r\n")) + 1;
  // Quoted for CSV, the cell holds ESC ] 0 ; x BEL, a line feed and 'forged'. The conversion error
  // quotes it back as \033, \a and \n.
  cellGrid.replace(first, cellGrid.find(',', first) - first, "\"\x1b]0;x\x07\nforged\"");
  std::string titles = RunCli({"dump", gate}).out;
  // An escape sequence ahead of the title row; the error about the titles must quote it.
  titles.insert(0, "\x1b[31m");
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string words;
  } cases[] = {
      {{"--\x1b]0;x\x07"}, "", "unknown option '--\\033]0;x\\a'"},
      {{"\x1b[2Jinfo", gate}, "", "unknown command '\\033[2Jinfo'"},
      {{"apply", gate, "-", "-o", dir.File("out.bmd")}, cellGrid,
       "'\\033]0;x\\a\\nforged"},
      {{"apply", gate, "-", "-o", dir.File("out.bmd")}, titles, "holds \"\\033[31m"},
      {{"info", dir.File("a\x1b[2J.txt")}, "", "a'$'\\033''[2J.txt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const ottest::CliResult r = RunCli(c.args, c.stdinText);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    // Every stderr byte is printable or a line feed; UTF-8 bytes above 0x7F pass.
    for (unsigned char ch : r.err)
      EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch != 0x7F)) << "byte " << int(ch) << " in " << r.err;
    // Every line is one of the tool's own.
    for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
      EXPECT_TRUE(r.err.compare(at, 10, "ot-table: ") == 0 || r.err.compare(at, 4, "Try ") == 0)
          << r.err.substr(at);
  }
}

// Every command, run out of memory at Open or after it: a clear message, exit 1 (diff 2), and
// nothing written. A message file of 400,000 entries takes some 40 MiB to open; the program
// with its libraries (the workbook ones among them) takes some 30 MiB before it reads a byte,
// so with 38 MiB the file is read and the command runs out after it.
TEST(CliMemory, EveryCommandOutOfMemorySaysSoAndWritesNothing) {
  ottest::TempDir dir;
  ottest::MessageEntries entries, others;
  // 400,000 entries whose serials cycle through 0 to 255, each with a one-letter text. B differs
  // from A only in that letter, so every entry differs.
  for (int i = 0; i < 400000; ++i) {
    entries.emplace_back(i % 256, 1, "a", 0);
    others.emplace_back(i % 256, 1, "b", 0);
  }
  const std::string a = dir.File("A.wtf"), b = dir.File("B.wtf"), out = dir.File("out.wtf");
  ottest::WriteFile(a, ottest::MessageFileBytes(std::string(28, '\0'), entries));
  ottest::WriteFile(b, ottest::MessageFileBytes(std::string(28, '\0'), others));
  // The grid for the apply cases is dumped without a memory limit.
  ottest::WriteFile(dir.File("grid.csv"), RunCli({"dump", a}).out);
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    std::vector<std::string> args;
    size_t addressSpace;
    int status;
    std::string words;
  } cases[] = {
      {{"info", a}, 20 * kMiB, 1, "文件打开出错\not-table: 无法读取文件 " + a + ": 内存不足"},
      {{"dump", a, "-o", out}, 20 * kMiB, 1, "文件打开出错\not-table: 无法读取文件 " + a},
      {{"apply", a, dir.File("grid.csv"), "-o", out}, 20 * kMiB, 1, "内存不足"},
      {{"export", a, "-o", out}, 20 * kMiB, 1, "内存不足"},
      {{"diff", a, b}, 20 * kMiB, 2, "内存不足"},
      {{"dump", a, "-o", out}, 38 * kMiB, 1, "not enough memory for this command"},
      {{"apply", a, dir.File("grid.csv"), "-o", out}, 38 * kMiB, 1, "not enough memory"},
      {{"diff", a, b}, 100 * kMiB, 2, "not enough memory for this command"},
  };
  // 20 MiB runs out while Open reads the file, and 38 MiB after it; diff opens two files, so its
  // late case gets 100 MiB. Each case must exit with stdout empty, out.wtf still 'previous', and
  // no new file in the folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " in " + std::to_string(c.addressSpace / kMiB) + " MiB");
    ottest::WriteFile(out, "previous");
    const ottest::CliResult r = ottest::RunCliInAddressSpace(c.args, "", c.addressSpace);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ottest::ReadFile(out), "previous");
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"A.wtf", "B.wtf", "grid.csv", "out.wtf"}));
  }
}

// The filter list, slide messages, dialogue and text tables through ot-table.

// Writes a text into a field of a plain record image: the text, then a NUL when shorter.
void PutText(std::string& s, size_t at, size_t width, const std::string& text) {
  // A text as long as its field gets no NUL. Longer texts are not cut here, so callers keep within
  // the width.
  s.replace(at, text.size(), text);
  if (text.size() < width) s[at + text.size()] = '\0';
}

void PutLe32(std::string& s, size_t at, int32_t v) {
  // Cast to unsigned so that negative values are written in two's complement: −40 becomes D8 FF FF
  // FF.
  const auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A plain image, and its stored, scrambled bytes as the file holds them.
struct TableFile {
  std::string name;  // a label for messages
  std::string plain;
  std::string stored;
};

// Plain images whose texts are valid code page 936 (some needing CSV quotes), with
// pattern bytes behind every terminator.
TableFile FilterFile() {
  // 1000 records of 20 bytes plus a 4-byte trailer, with pattern bytes behind each terminator.
  // Records 0 to 3 get texts that need CSV quotes: a comma, a quote, a CR LF, and two Chinese
  // characters.
  std::string s = ottest::PatternBytes(20004, 21);
  for (size_t k = 0; k < 1000; ++k) PutText(s, 20 * k, 20, "f" + std::to_string(k));
  PutText(s, 0, 20, "a,b");
  PutText(s, 20, 20, "say \"hi\"");
  PutText(s, 40, 20, "two\r\nlines");
  PutText(s, 60, 20, ottest::Gbk("中文"));
  // The trailer lies outside the scrambled 20000 bytes; info reads it little-endian and prints
  // 1A2B3C4D.
  s.replace(20000, 4, "\x4D\x3C\x2B\x1A");
  return {"filter", s, ottest::Scramble(s, 0, 20000, 20)};
}

TableFile SlideFile() {
  std::string s = ottest::PatternBytes(41008, 22);
  // Five blocks 8200 bytes apart from offset 16, each of 32 entries of 256 bytes. Entries 3, 10,
  // 17, 24 and 31 have e % 7 == 3 and are empty: five per block.
  for (size_t b = 0; b < 5; ++b)
    for (size_t e = 0; e < 32; ++e)
      PutText(s, 16 + 8200 * b + 256 * e, 256,
              e % 7 == 3 ? "" : "s" + std::to_string(b) + "," + std::to_string(e));
  return {"slide", s, ottest::Scramble(s, 0, 41008, 3)};
}

TableFile DialogFile() {
  std::string s = ottest::PatternBytes(204800, 23);
  // 200 records of 1024 bytes each: a 300-byte text, six 32-bit numbers k·10 + j − 50 (record 1
  // holds −40 to −35), a 60-byte text, and ten 64-byte sub texts from offset 384 to the record's
  // end.
  for (size_t k = 0; k < 200; ++k) {
    const size_t r = 1024 * k;
    PutText(s, r, 300, "main " + std::to_string(k));
    for (size_t j = 0; j < 6; ++j)
      PutLe32(s, r + 300 + 4 * j, static_cast<int32_t>(k * 10 + j) - 50);
    PutText(s, r + 324, 60, "c60");
    for (size_t j = 0; j < 10; ++j) PutText(s, r + 384 + 64 * j, 64, "sub" + std::to_string(j));
  }
  return {"dialog", s, ottest::Scramble(s, 0, 204800, 1024)};
}

TableFile TextFile(size_t records) {
  // 300-byte records; 1500 and 2048 of them are the two Text.bmd layouts. Record 1 holds a code
  // page 936 text with a comma.
  std::string s = ottest::PatternBytes(300 * records, 24);
  for (size_t k = 0; k < records; ++k) PutText(s, 300 * k, 300, "text " + std::to_string(k));
  PutText(s, 300, 300, ottest::Gbk("第二行,带逗号"));
  return {"text " + std::to_string(records), s, ottest::Scramble(s, 0, s.size(), 300)};
}

TEST_F(Cli, InfoOfTheTextTables) {
  struct Case {
    TableFile file;
    std::string lines;  // what follows the file line
  } cases[] = {
      {FilterFile(),
       "table: Filter.bmd\nlayout: one layout\nsize: 20004\nrecords: 1000\npage: 1\n"
       "FilterCrcOldEdit: 1A2B3C4D\n"},
      {SlideFile(), "table: Slide.bmd\nlayout: one layout\nsize: 41008\nrecords: 160\npage: 6\n"},
      {DialogFile(),
       "table: Dialog.bmd\nlayout: one layout\nsize: 204800\nrecords: 200\npage: 0\n"},
      {TextFile(1500),
       "table: Text.bmd\nlayout: 99J, 99B+\nsize: 450000\nrecords: 1500\npage: 7\n"},
      {TextFile(2048), "table: Text.bmd\nlayout: 1.x\nsize: 614400\nrecords: 2048\npage: 7\n"},
  };
  // Every image is written as t.bmd, so info tells the table by its size, not by its name.
  for (const auto& c : cases) {
    const std::string path = dir.File("t.bmd");
    ottest::WriteFile(path, c.file.stored);
    auto r = RunCli({"info", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "file: " + path + "\n" + c.lines) << c.file.name;
  }
}

TEST_F(Cli, DumpAndApplyOfEveryTextTableLayout) {
  // The count words of the slide file are what Save recomputes: 31 minus the empty entries
  // (five of the 32 entries of every block are empty).
  TableFile slide = SlideFile();
  std::string slideSaved = slide.plain;
  // Save rewrites each block's count word at 12 + 8200·b to 26, so the expected file differs from
  // the input only there.
  for (size_t b = 0; b < 5; ++b) PutLe32(slideSaved, 12 + 8200 * b, 26);
  slideSaved = ottest::Scramble(slideSaved, 0, slideSaved.size(), 3);
  struct Case {
    TableFile file;
    std::string title;  // the title row of the dump
    std::string row;    // one data row of the dump, with its line end
    std::string saved;  // what apply of the unchanged dump writes; the file when empty
  } cases[] = {
      {FilterFile(), "编号,文本内容     支持版本:97->1.X",
       "\r\n0,\"a,b\"\r\n1,\"say \"\"hi\"\"\"\r\n2,\"two\r\nlines\"\r\n3,中文\r\n4,f4\r\n", ""},
      {slide, "编号,数据类型,数据项序号,文本内容             支持版本 98C->1.X",
       "\r\n4,1,4,\r\n5,1,5,\"s0,4\"\r\n", slideSaved},
      {DialogFile(),
       "编号,文本内容 //Ver 97->1.x Dialog.bmd,子文本数量,触发事件编号1,触发事件编号2,"
       "触发事件编号3,触发事件编号4,触发事件编号5,unknown_c60,子文本内容1,子文本内容2,"
       "子文本内容3,子文本内容4,子文本内容5,子文本内容6,子文本内容7,子文本内容8,"
       "子文本内容9,子文本内容10",
       "\r\n1,main 1,-40,-39,-38,-37,-36,-35,c60,sub0,sub1,sub2,sub3,sub4,sub5,sub6,sub7,"
       "sub8,sub9\r\n",
       ""},
      {TextFile(1500), "编号,\"文本内容 //Ver 99J,99B+ Text.bmd\"",
       "\r\n1,text 0\r\n2,\"第二行,带逗号\"\r\n3,text 2\r\n", ""},
      {TextFile(2048), "编号,文本内容 //Ver 1.x Text.bmd", "\r\n2048,text 2047\r\n", ""},
  };
  // For each layout: dump to a file, check its title row and one data row, apply the unchanged
  // grid, and expect export to write what apply wrote. Slide row 4 is block 0's empty entry 3 and
  // row 5 its entry 4, 's0,4'. Dialog rows count from 0 and text rows from 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.name);
    const std::string path = dir.File("t.bmd");
    ottest::WriteFile(path, c.file.stored);
    auto dump = RunCli({"dump", path, "-o", dir.File("grid.csv")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string grid = ottest::ReadFile(dir.File("grid.csv"));
    EXPECT_EQ(grid.substr(0, grid.find("\r\n")), c.title);
    EXPECT_NE(grid.find(c.row), std::string::npos);
    auto r = RunCli({"apply", path, dir.File("grid.csv"), "-o", dir.File("out.bmd")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), c.saved.empty() ? c.file.stored : c.saved);
    // Export on these pages writes the table file as Save does.
    auto e = RunCli({"export", path, "-o", dir.File("export.bmd")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(ottest::ReadFile(dir.File("export.bmd")), ottest::ReadFile(dir.File("out.bmd")));
  }
}

TEST_F(Cli, ApplyEditsTextTablesByTheTextFieldRule) {
  TableFile text = TextFile(1500);
  const std::string path = dir.File("Text.bmd");
  ottest::WriteFile(path, text.stored);
  std::string grid = RunCli({"dump", path}).out;
  const std::string long301(301, 'L');
  // Record 0 becomes 'ab', stored as a, b, NUL with the record's pattern bytes after. The 301 L's
  // fill record 3's 300 bytes with no NUL, and the last L is dropped.
  grid.replace(grid.find("\r\n1,text 0\r\n"), 12, "\r\n1,ab\r\n");
  grid.replace(grid.find("\r\n4,text 3\r\n"), 12, "\r\n4," + long301 + "\r\n");
  auto r = RunCli({"apply", path, "-", "-o", dir.File("out.bmd")}, grid);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = text.plain;
  expected.replace(0, 3, std::string("ab\0", 3));
  expected.replace(900, 300, std::string(300, 'L'));
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::Scramble(expected, 0, 450000, 300));
}

TEST_F(Cli, NamesArePrintedQuotedAsLsDoes) {
  // A line feed, an escape sequence and bytes that are not UTF-8 in a name: info's output
  // keeps its seven lines, holds no control character and stays UTF-8.
  const std::string name = dir.File("a\nrecords: 9\x1B[2J\xFF.bmd");
  ottest::WriteFile(name, ottest::ReadFile(gate));
  // ls-style quoting: plain runs go in single quotes, the line feed as $'\n', ESC as $'\033', and
  // the non-UTF-8 byte 0xFF in octal as $'\377'.
  const std::string quoted = "'" + dir.File("a") + "'$'\\n''records: 9'$'\\033''[2J'$'\\377''.bmd'";
  auto r = RunCli({"info", name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "file: " + quoted +
                       "\ntable: Gate.bmd\nlayout: 97 to 99B+\nsize: 900\nrecords: 100\npage: 2\n"
                       "GateEdit: //Ver:97->99B+ gate.bmd\n");
  // The names in messages are quoted alike: one line each.
  const std::string missing = dir.File("no\nsuch\x1B[31m/out.bmd");
  struct Case {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"export", name, "-o", missing},
       "'" + dir.File("no") + "'$'\\n''such'$'\\033''[31m/out.bmd'"},
      {{"apply", name, missing, "-o", dir.File("x.bmd")},
       "cannot read '" + dir.File("no") + "'$'\\n''such'$'\\033''[31m/out.bmd'"},
  };
  for (const auto& c : cases) {
    auto e = RunCli(c.args);
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find(c.words), std::string::npos) << e.err;
    EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
    EXPECT_EQ(e.err.find('\x1B'), std::string::npos) << e.err;
  }
}

TEST_F(Cli, DashAsOutputIsStandardOutput) {
  // Run in the folder: a file named "-" would appear there.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::string filter = dir.File("Filter.bmd");
  ottest::WriteFile(filter, FilterFile().stored);
  const std::string grid = RunCli({"dump", gate}).out;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinText;
    std::string expected;  // on standard output
  } cases[] = {
      {"dump", {"dump", gate, "-o", "-"}, "", grid},
      {"apply", {"apply", gate, "-", "-o", "-"}, grid, ottest::ReadFile(gate)},
      {"export of a table file", {"export", filter, "-o", "-"}, "", ottest::ReadFile(filter)},
      {"export of a text list", {"export", gate, "-o", "-"}, "", ""},
  };
  // The text list that export writes for the gate table, read back as the last case's expected
  // stdout.
  RunCli({"export", gate, "-o", dir.File("list.txt")});
  cases[3].expected = ottest::ReadFile(dir.File("list.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RunCli(c.args, c.stdinText);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
  std::filesystem::current_path(old);
  // No file named '-' appeared in the folder.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Filter.bmd", "Gate.bmd", "list.txt"}));
}

TEST_F(Cli, TextLongerThanItsFieldIsCutAtAWholeCharacter) {
  // "a" and ten two-byte characters are 21 bytes: the field of 20 keeps "a" and nine of them,
  // ended by the NUL, so that the saved file dumps in UTF-8 again.
  TableFile filter = FilterFile();
  const std::string path = dir.File("Filter.bmd");
  ottest::WriteFile(path, filter.stored);
  std::string grid = RunCli({"dump", path}).out;
  std::string ten;
  // Each 汉 is three bytes in UTF-8 and two in code page 936.
  for (int i = 0; i < 10; ++i) ten += "汉";
  grid.replace(grid.find("\r\n4,f4\r\n"), 8, "\r\n4,a" + ten + "\r\n");
  auto r = RunCli({"apply", path, "-", "-o", dir.File("out.bmd")}, grid);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = ottest::ReadFile(dir.File("out.bmd"));
  std::string expected = filter.plain;
  // ten.substr(0, 27) is nine characters. 'a' plus nine two-byte characters makes 19 bytes, and
  // the NUL fills the 20-byte field of record 4 at offset 80.
  PutText(expected, 80, 20, "a" + ottest::Gbk(ten.substr(0, 27)));
  EXPECT_EQ(ottest::Scramble(out, 0, 20000, 20), expected);
  auto dump = RunCli({"dump", dir.File("out.bmd")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\r\n4,a" + ten.substr(0, 27) + "\r\n"), std::string::npos);
}

TEST_F(Cli, DialogNumbersAreSigned32BitAndABadOneWritesNothing) {
  TableFile dialog = DialogFile();
  const std::string path = dir.File("Dialog.bmd");
  ottest::WriteFile(path, dialog.stored);
  const std::string grid = RunCli({"dump", path}).out;
  const std::string row2 = "\r\n2,main 2,-30,";
  std::string edited = grid;
  // −2147483648 fits a signed 32-bit number and goes into record 2's first number, at 2048 + 300.
  edited.replace(edited.find(row2), row2.size(), "\r\n2,main 2,-2147483648,");
  auto ok = RunCli({"apply", path, "-", "-o", dir.File("out.bmd")}, edited);
  ASSERT_EQ(ok.status, 0) << ok.err;
  std::string expected = dialog.plain;
  PutLe32(expected, 2048 + 300, INT32_MIN);
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::Scramble(expected, 0, 204800, 1024));

  std::string bad = grid;
  // 2147483648 is one past the largest signed 32-bit value and refuses the whole save. Record 2 is
  // row 4 of the grid text, after the title and records 0 and 1.
  bad.replace(bad.find(row2), row2.size(), "\r\n2,main 2,2147483648,");
  ottest::WriteFile(dir.File("out.bmd"), "previous");
  auto r = RunCli({"apply", path, "-", "-o", dir.File("out.bmd")}, bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'2147483648' is not a valid integer value. (record 2, column 2 (子文本数量), "
                         "row 4 of the grid text)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), "previous");
  // A refused apply to a new path creates no file.
  auto fresh = RunCli({"apply", path, "-", "-o", dir.File("fresh.bmd")}, bad);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(ottest::FileExists(dir.File("fresh.bmd")));
}

TEST_F(Cli, CellsThatAreNotCodePage936PassRawOnly) {
  std::string plain = FilterFile().plain;
  // Records 5 and 6 get texts that are not valid code page 936.
  PutText(plain, 20 * 5, 20, "bad\x81\x20");
  PutText(plain, 20 * 6, 20, "\xFF\xFE");
  const std::string stored = ottest::Scramble(plain, 0, 20000, 20);
  const std::string path = dir.File("Filter.bmd");
  ottest::WriteFile(path, stored);
  auto utf8 = RunCli({"dump", path, "-o", dir.File("grid.csv")});
  // A UTF-8 dump refuses the table, names the first bad cell and writes no grid. The gbk dump
  // passes the bytes through, and its apply gives the file back.
  EXPECT_EQ(utf8.status, 1);
  EXPECT_NE(utf8.err.find("record 5, column 1 (文本内容     支持版本:97->1.X): not valid code page 936 text"), std::string::npos) << utf8.err;
  EXPECT_FALSE(ottest::FileExists(dir.File("grid.csv")));
  auto raw = RunCli({"dump", path, "--encoding", "gbk", "-o", dir.File("grid.csv")});
  ASSERT_EQ(raw.status, 0) << raw.err;
  auto r = RunCli({"apply", path, dir.File("grid.csv"), "--encoding", "gbk", "-o",
                   dir.File("out.bmd")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), stored);
}

// The fixed-record tables beside the gate table: each layout as a file of its own.
struct FixedTable {
  const char* name;
  size_t size;
  size_t start;      // first scrambled byte
  size_t length;     // record length
  const char* info;  // the lines of info after "size:"
};
// Each size is the records plus four bytes: 4 + 36·80 = 2884, 4 + 256·52 = 13316, 4 + 256·60 =
// 15364, 4 + 512·64 = 32772, 4 + 512·76 = 38916 and 4 + 8192·84 = 688132.
const FixedTable kFixedTables[] = {
    {"Movereq.bmd", 2884, 4, 80, "records: 36\npage: 4\nMovereqEdit: MoveReq.bmd有36项数据\n"},
    {"Skill.bmd", 13316, 0, 52, "records: 256\npage: 5\nSkillEdit: //Ver:99B+ Skill.bmd\n"},
    {"Skill.bmd", 15364, 0, 60, "records: 256\npage: 5\nSkillEdit: //Ver:1.x Skill.bmd\n"},
    {"Item.bmd", 32772, 0, 64, "records: 512\npage: 3\nItemEdit: //Ver:96Y,97,98C Item.bmd\n"},
    {"Item.bmd", 38916, 0, 76, "records: 512\npage: 3\nItemEdit: //Ver:99B+,1.x Item.bmd\n"},
    {"Item.bmd", 688132, 0, 84, "records: 8192\npage: 3\nItemEdit: //Ver:Kor 1.02B Item.bmd\n"},
};

// Pattern bytes; the move-request count is set to the rows that Save will count, so that an
// unchanged apply gives the file back (no serial number of this pattern is 0).
std::string PlainTable(const FixedTable& t) {
  std::string plain = ottest::PatternBytes(t.size, 21);
  // Movereq.bmd's first word is its row count, set to all 36 rows.
  if (t.start == 4) PutLe(plain, 0, 4, 36);
  return plain;
}

std::string WriteTable(const ottest::TempDir& dir, const FixedTable& t, const std::string& plain) {
  // The size in front keeps files of one table in different layouts apart in one folder.
  const std::string path = dir.File(std::to_string(t.size) + "-" + t.name);
  ottest::WriteFile(path, ottest::Scramble(plain, t.start, t.size - t.start, t.length));
  return path;
}

TEST(CliTables, InfoNamesTableLayoutAndEditBoxTexts) {
  // Layout names in the order of kFixedTables.
  const char* layouts[] = {"one layout", "99B+", "1.x", "96Y, 97, 98C", "99B+, 1.x", "Kor 1.02B"};
  ottest::TempDir dir;
  for (size_t i = 0; i < std::size(kFixedTables); ++i) {
    const FixedTable& t = kFixedTables[i];
    const std::string path = WriteTable(dir, t, PlainTable(t));
    auto r = RunCli({"info", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "file: " + path + "\ntable: " + t.name + "\nlayout: " + layouts[i] +
                         "\nsize: " + std::to_string(t.size) + "\n" + t.info);
  }
}

TEST(CliTables, RawDumpAndApplyGiveEveryWritableLayoutBack) {
  ottest::TempDir dir;
  for (const FixedTable& t : kFixedTables) {
    SCOPED_TRACE(std::to_string(t.size));
    const std::string plain = PlainTable(t);
    if (t.start == 4) {
      // Save counts only rows whose serial is not 0. No pattern serial is 0, so the count of 36
      // survives the apply.
      for (size_t k = 0; k < 36; ++k) ASSERT_NE(ottest::GetLe(plain, 4 + 80 * k, 4), 0u);
    }
    const std::string path = WriteTable(dir, t, plain);
    const std::string grid = dir.File("grid.csv"), out = dir.File("out.bmd");
    // Pattern bytes are not valid code page 936 text, so the round trip uses the raw gbk encoding.
    auto dump = RunCli({"dump", path, "--encoding", "gbk", "-o", grid});
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::remove(out.c_str());
    auto r = RunCli({"apply", path, grid, "--encoding", "gbk", "-o", out});
    // 32772 bytes is the 96Y, 97, 98C item layout.
    if (t.size == 32772) {
      // The 96Y, 97, 98C layout opens but is never written.
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("不能保存"), std::string::npos) << r.err;
      EXPECT_FALSE(ottest::FileExists(out));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ottest::ReadFile(out), ottest::ReadFile(path));
  }
}

TEST(CliTables, NameThatIsNotCodePage936SurvivesARawDumpOnly) {
  ottest::TempDir dir;
  const FixedTable& skill = kFixedTables[1];
  std::string plain(skill.size, '\0');
  // Record 2's name holds FF FE, which is not valid code page 936; record 2 is row 3 of the grid
  // text.
  PutBytes(plain, 2 * 52, std::string("ab\xFF\xFE", 4) + '\0');  // record 2: row 3
  const std::string path = WriteTable(dir, skill, plain);
  auto utf8 = RunCli({"dump", path});
  EXPECT_EQ(utf8.status, 1);
  EXPECT_NE(utf8.err.find("record 2, column 1 (魔法名称): not valid code page 936 text"), std::string::npos) << utf8.err;
  EXPECT_EQ(utf8.out, "");

  auto raw = RunCli({"dump", path, "--encoding", "gbk"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  // Another name edited in the raw grid reaches the file as its bytes.
  std::string grid = raw.out;
  // The row of record 4, with its empty name. The new name goes in as code page 936 bytes through
  // the raw grid.
  const std::string row5 = "\r\n4,,";
  grid.replace(grid.find(row5), row5.size(), "\r\n4," + ottest::Gbk("冰封") + ",");
  const std::string out = dir.File("out.bmd");
  auto r = RunCli({"apply", path, "-", "--encoding", "gbk", "-o", out}, grid);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string saved = ottest::Scramble(ottest::ReadFile(out), 0, skill.size, 52);
  std::string expected = plain;
  PutBytes(expected, 4 * 52, ottest::Gbk("冰封") + '\0');
  EXPECT_EQ(saved, expected);
}

TEST(CliTables, Utf8ApplyStoresNamesInCodePage936AndCountsRows) {
  ottest::TempDir dir;
  const FixedTable& movereq = kFixedTables[0];
  const std::string path = WriteTable(dir, movereq, std::string(movereq.size, '\0'));
  auto dump = RunCli({"dump", path});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out.substr(0, dump.out.find("\r\n")),
            "编号,序号,中文地图名,英文地图名,所需等级,所需费用,Gate编号");
  std::string grid = dump.out;
  // Row 2 is record 1, at 4 + 80 = 84 in the file.
  const std::string row2 = "\r\n2,0,,,0,0,0\r\n";
  grid.replace(grid.find(row2), row2.size(), "\r\n2,0,勇者大陆,\"Lorencia, east\",-1,300,7\r\n");
  const std::string out = dir.File("out.bmd");
  auto r = RunCli({"apply", path, "-", "-o", out}, grid);
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the 2880 record bytes from offset 4 are scrambled; unscrambling them gives the plain
  // image.
  const std::string saved = ottest::Scramble(ottest::ReadFile(out), 4, 2880, 80);
  std::string expected(movereq.size, '\0');
  PutLe(expected, 0, 4, 1);  // one row in use: its Chinese name is not empty
  PutBytes(expected, 84 + 4, ottest::Gbk("勇者大陆") + '\0');
  PutBytes(expected, 84 + 36, std::string("Lorencia, east") + '\0');
  PutLe(expected, 84 + 68, 4, -1);
  PutLe(expected, 84 + 72, 4, 300);
  PutLe(expected, 84 + 76, 4, 7);
  EXPECT_EQ(saved, expected);
}

TEST(CliTables, ExportWritesTheSkillListAndTheItemFile) {
  ottest::TempDir dir;
  const std::string skill =
      WriteTable(dir, kFixedTables[2], std::string(kFixedTables[2].size, '\0'));
  auto r = RunCli({"export", skill, "-o", dir.File("skills.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string list = ottest::ReadFile(dir.File("skills.txt"));
  EXPECT_EQ(
      list.substr(0, list.find("\r\n")),
      ottest::Gbk("编号 魔法名称 需求等级 基本攻击力 消耗魔法值 消耗AG 有效距离 unknown unknown "
                  "unknown unknown 所需魔力  unknown 技能属性 unknown unknown unknown unknown "
                  "unknown 法师 战士 精灵 魔剑士 unknown"));
  // Row 0 follows the version line: a blank, its number, an empty name between two blanks, and 21
  // zeros.
  EXPECT_NE(
      list.find("\r\n//skill.bmd Ver:1.x\r\n 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"),
      std::string::npos);
  std::string lastLine = "\r\n 255 ";  // the row number, an empty name, 21 numbers
  for (int c = 2; c <= 22; ++c) lastLine += " 0";
  EXPECT_EQ(list.substr(list.size() - lastLine.size() - 2), lastLine + "\r\n");

  // Export of an item table writes the table file itself, byte for byte.
  const std::string item = WriteTable(dir, kFixedTables[4], PlainTable(kFixedTables[4]));
  r = RunCli({"export", item, "-o", dir.File("item.bmd")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("item.bmd")), ottest::ReadFile(item));
}

TEST(CliTables, BadItemCellIsRefusedWithItsPositionAndNothingWritten) {
  ottest::TempDir dir;
  const FixedTable& kor = kFixedTables[5];
  const std::string path = WriteTable(dir, kor, std::string(kor.size, '\0'));
  auto dump = RunCli({"dump", path});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string grid = dump.out;
  // The last data row: row number 511, an empty name, 43 numbers and an empty tail.
  std::string row = "511,";
  // Columns 2 to 44 follow the empty name; column 10 gets 'abc'.
  for (int c = 2; c <= 44; ++c) row += c == 10 ? ",abc" : ",0";
  row += ",\r\n";
  // The start of the last data line; the search begins before the final CR LF.
  const size_t last = grid.rfind("\r\n", grid.size() - 3) + 2;
  ASSERT_EQ(grid.substr(last, 8), "511,,0,0");
  grid.replace(last, std::string::npos, row);
  const std::string out = dir.File("out.bmd");
  ottest::WriteFile(out, "previous");
  auto r = RunCli({"apply", path, "-", "-o", out}, grid);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'abc' is not a valid integer value. (record 511, column 10 (防御率), row 8193 of "
                         "the grid text)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ottest::ReadFile(out), "previous");
}

}  // namespace

namespace {

// A message file: header, then entries of serial, type, length, spare byte and keyed text.
std::string WtfBytes(const ottest::MessageEntries& entries) {
  // Every header byte is 'h'.
  return ottest::MessageFileBytes(std::string(28, 'h'), entries);
}

struct MessageCli : ::testing::Test {
  ottest::TempDir dir;
  std::string wtf;
  void SetUp() override {
    wtf = dir.File("Message.wtf");
    // Spare bytes are 7, 0 and 255. Each entry is a 4-byte head plus its text, so the file is 28 +
    // (4 + 5) + (4 + 12) + (4 + 0) = 57 bytes.
    ottest::WriteFile(wtf, WtfBytes({{1, 2, "plain", 7},
                                     {3, 4, ottest::Gbk("你好, \"世界\""), 0},
                                     {5, 6, "", 255}}));
  }
};

TEST_F(MessageCli, InfoAndDumpShowTheEntries) {
  auto info = RunCli({"info", wtf});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out, "file: " + wtf +
                          "\ntable: Message.wtf\nlayout: one layout\nsize: 57\nrecords: 3\n"
                          "page: 8\n");
  // The length column counts code page 936 bytes, so the second text is 12.
  auto dump = RunCli({"dump", wtf});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "编号,信息序号,信息类型,信息长度,信息内容\r\n"
            "1,1,2,5,plain\r\n"
            "2,3,4,12,\"你好, \"\"世界\"\"\"\r\n"
            "3,5,6,0,\r\n");
}

TEST_F(MessageCli, ApplyAndExportWriteTheEntriesOfTheGrid) {
  // What Save writes for the fixture: the same entries with every spare byte 0.
  const std::string unchanged = WtfBytes({{1, 2, "plain", 0},
                                          {3, 4, ottest::Gbk("你好, \"世界\""), 0},
                                          {5, 6, "", 0}});
  struct Case {
    const char* name;
    std::string grid;
    std::string expected;
    std::string said;  // the last line on stderr
  } cases[] = {
      // The spare bytes of the heads are written as 0.
      {"unchanged dump", RunCli({"dump", wtf}).out, unchanged,
       "ot-table: changed 0 cells in 0 records and 2 bytes that no cell shows\n"},
      {"rows removed and added, lengths and numbers ignored",
       "编号,信息序号,信息类型,信息长度,信息内容\n9,300,0x10,0,longer text\n,7,8,99,\n,9,10,,新的\n",
       WtfBytes({{44, 16, "longer text", 0}, {7, 8, "", 0}, {9, 10, ottest::Gbk("新的"), 0}}),
       "ot-table: changed 2 cells in 1 record, added 2 records, removed 2 records and 1 byte "
       "that no cell shows\n"},
  };
  // In the second grid the number and length columns are ignored; 300 is stored as 44 and 0x10 as
  // 16. The summary fits the second row being paired with the old third entry, both with empty
  // text: serial and type change (2 cells) and its spare 255 becomes 0 (1 byte). The other two
  // rows on each side count as added and removed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RunCli({"apply", wtf, "-", "-o", dir.File("out.wtf")}, c.grid);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ottest::ReadFile(dir.File("out.wtf")), c.expected);
    EXPECT_TRUE(r.err.ends_with(c.said)) << r.err;
  }
  // Export writes the entries as Save does, with spare bytes 0.
  auto e = RunCli({"export", wtf, "-o", dir.File("export.wtf")});
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("export.wtf")), unchanged);
}

TEST_F(MessageCli, ZeroByteInATextIsNamedOnStderr) {
  // The text "Hi", a zero byte and "the": shown and saved as "Hi", its length as Save writes it.
  const std::string k = dir.File("k.wtf");
  ottest::WriteFile(k, std::string(28, '\0') + "\x01\x02\x06" + std::string(1, '\0') +
                           "\x16\x37\x5e\x2a\x36\x3b");
  for (const char* cmd : {"info", "dump"}) {
    // Open's note about the zero byte goes to stderr, while info and dump still succeed. dump
    // shows the text cut at the zero byte, with length 2.
    auto r = RunCli({cmd, k});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("第1条信息(共1条)的文本中含有零字节"), std::string::npos) << cmd << r.err;
  }
  EXPECT_EQ(RunCli({"dump", k}).out, "编号,信息序号,信息类型,信息长度,信息内容\r\n1,1,2,2,Hi\r\n");
  // The fixture file has no zero byte and gives no message.
  EXPECT_EQ(RunCli({"info", wtf}).err, "");
}

TEST_F(MessageCli, RefusalsExitWithTheReasonAndLeaveTheOutput) {
  // 30 bytes of 'h' are too short for a message file.
  ottest::WriteFile(dir.File("short.wtf"), std::string(30, 'h'));
  const std::string out = dir.File("out.wtf");
  struct Case {
    std::vector<std::string> args;
    std::string grid;
    std::string words;
  } cases[] = {
      {{"apply", wtf, "-", "-o", out}, "编号,信息序号,信息类型,信息长度,信息内容\n1,1,1,1,ok\n2,abc,1,1,x\n",
       "'abc' is not a valid integer value. (record 2, column 1 (信息序号), row 3 of the grid text)"},
      {{"apply", wtf, "-", "-o", out}, "编号,信息序号,信息类型,信息长度,信息内容\n1,1,1,1,ok\n2,1,1,1," + std::string(256, 'x') + "\n",
       "第2行的信息内容有256字节"},
      {{"apply", wtf, "-", "-o", out}, "编号,信息序号,信息类型,信息长度,信息内容\n", "至少要有一条信息"},
      {{"export", dir.File("short.wtf"), "-o", out}, "", "文件只有30字节"},
  };
  // Refused: a non-number, a 256-byte text, a grid with no entry, and a too-short file. Each
  // leaves out.wtf as 'previous' and no other file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ottest::WriteFile(out, "previous");
    auto r = RunCli(c.args, c.grid);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(ottest::ReadFile(out), "previous");
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Message.wtf", "out.wtf", "short.wtf"}));
}

}  // namespace

// ot-table diff: two tables compared by record and field, with diff(1)'s exit statuses.
namespace {

// One CSV field by RFC 4180.
std::string CsvField(const std::string& text) {
  // Quoted only when it holds a comma, quote, CR or LF; quotes inside are doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> CsvLines(const std::vector<ottest::ExpectedDifference>& differences) {
  std::vector<std::string> lines;
  for (const auto& d : differences)
    lines.push_back(CsvField(d.record) + "," + (d.col > 0 ? std::to_string(d.col) : "") + "," +
                    CsvField(d.title) + "," + CsvField(d.a) + "," + CsvField(d.b));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines after the title line, sorted.
std::vector<std::string> DataLines(const std::string& csv) {
  std::vector<std::string> lines;
  // Starts at the end of the title line and takes each line ended by CR LF; the last CR LF ends
  // the loop.
  size_t at = csv.find("\r\n");
  while (at != std::string::npos && at + 2 < csv.size()) {
    const size_t end = csv.find("\r\n", at + 2);
    lines.push_back(csv.substr(at + 2, end - at - 2));
    at = end;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(CliDiff, EveryLayoutAgainstItselfAndASeededCopy) {
  ottest::TempDir dir;
  // Each layout compared with itself must be silent, with status 0 in both formats.
  for (const ottest::LayoutFile& file : ottest::EveryLayout()) {
    SCOPED_TRACE(file.label);
    ottest::TableImage image = ottest::BuildTable(file, 11);
    std::filesystem::create_directory(dir.File("a"));
    std::filesystem::create_directory(dir.File("b"));
    const std::string a = dir.File("a/") + file.fileName, b = dir.File("b/") + file.fileName;
    ottest::WriteFile(a, image.Stored());
    for (const char* format : {"text", "csv"}) {
      auto same = RunCli({"diff", a, a, "--format", format});
      EXPECT_EQ(same.status, 0) << same.err;
      EXPECT_EQ(same.out, "");
      EXPECT_EQ(same.err, "");
    }
    // ChangeAtRandom alters the image and returns the differences diff must report; the text form
    // prints one line per difference.
    const auto expected = ottest::ChangeAtRandom(image, 12, 4, 4);
    ottest::WriteFile(b, image.Stored());
    auto r = RunCli({"diff", a, b, "--format", "csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), "record,column,title,a,b");
    EXPECT_EQ(DataLines(r.out), CsvLines(expected)) << r.out;
    auto text = RunCli({"diff", a, b});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(static_cast<size_t>(std::count(text.out.begin(), text.out.end(), '\n')),
              expected.size());
  }
}

TEST(CliDiff, TextLinesQuoteTheCellsAndShowBytesInHexadecimal) {
  ottest::TempDir dir;
  std::string plain(20004, '\0');
  PutBytes(plain, 20 * 3, "old");
  PutBytes(plain, 20 * 4, ottest::Gbk("旧"));
  std::string changed = plain;
  // A quote, a backslash, CR and LF. The text form escapes them with backslashes; the CSV form
  // quotes the field and doubles the quote.
  PutBytes(changed, 20 * 3, std::string("a\"b\\c\r\n", 7));
  PutBytes(changed, 20 * 4, ottest::Gbk("新"));
  changed[20 * 5 + 18] = 0x7F;  // behind the empty text's terminator
  // The first two trailer bytes change; the trailer is reported by byte range, in hexadecimal.
  PutBytes(changed, 20000, "\x4D\x3C");
  const std::string a = dir.File("a.bmd"), b = dir.File("b.bmd");
  ottest::WriteFile(a, ottest::Scramble(plain, 0, 20000, 20));
  ottest::WriteFile(b, ottest::Scramble(changed, 0, 20000, 20));
  const std::string title = "文本内容     支持版本:97->1.X";
  auto r = RunCli({"diff", a, b});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "record 3, column 1 (" + title + "): \"old\" -> \"a\\\"b\\\\c\\r\\n\"\n" +
                       "record 4, column 1 (" + title + "): \"旧\" -> \"新\"\n" +
                       "record 5, byte 18: 00 -> 7F\n" +
                       "trailer, bytes 0-1: 00 00 -> 4D 3C\n");
  auto csv = RunCli({"diff", a, b, "--format", "csv"});
  EXPECT_EQ(csv.out, "record,column,title,a,b\r\n3,1," + title + ",old,\"a\"\"b\\c\r\n\"\r\n" +
                         "4,1," + title + ",旧,新\r\n5,,byte 18,00,7F\r\n" +
                         "trailer,,bytes 0-1,00 00,4D 3C\r\n");
  auto gbk = RunCli({"diff", a, b, "--encoding", "gbk"});
  EXPECT_NE(gbk.out.find("(" + ottest::Gbk(title) + "): \"" + ottest::Gbk("旧") + "\" -> \""),
            std::string::npos);

  // A cell that is not code page 936 is printed raw only.
  PutBytes(changed, 20 * 4, "\xFF\xFE");
  ottest::WriteFile(b, ottest::Scramble(changed, 0, 20000, 20));
  auto bad = RunCli({"diff", a, b});
  // A cell that is not code page 936 makes the UTF-8 diff exit 2; the gbk diff compares bytes and
  // finds the differences.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("record 4, column 1 of " + b + " is not valid code page 936"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(RunCli({"diff", a, b, "--encoding", "gbk"}).status, 1);
}

TEST(CliDiff, MessageFilesWithAddedAndRemovedEntries) {
  ottest::TempDir dir;
  const std::string a = dir.File("a.wtf"), b = dir.File("b.wtf");
  ottest::WriteFile(a, WtfBytes({{1, 2, "one", 0}, {3, 4, "two", 7}}));
  // Entry 2's type goes from 4 to 5 and its spare byte from 7 to 0 (byte 3 of its head), and entry
  // 3 is new. An added or removed entry is shown as its CSV row, with length 12 for the new text.
  ottest::WriteFile(b, WtfBytes({{1, 2, "one", 0}, {3, 5, "two", 0}, {6, 7, "new, \"three\"", 0}}));
  auto added = RunCli({"diff", a, b});
  EXPECT_EQ(added.status, 1) << added.err;
  EXPECT_EQ(added.out,
            "record 2, column 2 (信息类型): \"4\" -> \"5\"\n"
            "record 2, byte 3: 07 -> 00\n"
            "record 3: added \"6,7,12,\\\"new, \\\"\\\"three\\\"\\\"\\\"\"\n");
  auto removed = RunCli({"diff", b, a, "--format", "csv"});
  EXPECT_EQ(removed.status, 1) << removed.err;
  EXPECT_EQ(removed.out,
            "record,column,title,a,b\r\n"
            "2,2,信息类型,5,4\r\n"
            "2,,byte 3,00,07\r\n"
            "3,,removed,\"6,7,12,\"\"new, \"\"\"\"three\"\"\"\"\"\"\",\r\n");
}

// Entries are aligned as diff(1) aligns lines: one entry deleted from 200 is one removed
// entry, one text changed is one changed cell, whatever follows them.
TEST(CliDiff, MessageEntriesAreAlignedNotPairedByPosition) {
  ottest::TempDir dir;
  ottest::MessageEntries entries;
  for (int k = 1; k <= 200; ++k)
    entries.emplace_back(k % 256, k % 7, "message " + std::to_string(k), 0);
  ottest::MessageEntries edited = entries;
  // After the erase, edited[148] is the old entry 150.
  edited.erase(edited.begin() + 99);         // entry 100
  std::get<2>(edited[148]) = "message 15X";  // entry 150, now the 149th
  const std::string a = dir.File("a.wtf"), b = dir.File("b.wtf");
  ottest::WriteFile(a, WtfBytes(entries));
  ottest::WriteFile(b, WtfBytes(edited));
  auto r = RunCli({"diff", a, b});
  EXPECT_EQ(r.status, 1) << r.err;
  // Record numbers are those of the first file: 150 in a, and 149 when b comes first. '100,2,11'
  // is serial 100, type 100 % 7 = 2 and length 11.
  EXPECT_EQ(r.out,
            "record 100: removed \"100,2,11,message 100\"\n"
            "record 150, column 4 (信息内容): \"message 150\" -> \"message 15X\"\n");
  auto back = RunCli({"diff", b, a, "--format", "csv"});
  EXPECT_EQ(back.out,
            "record,column,title,a,b\r\n"
            "100,,added,,\"100,2,11,message 100\"\r\n"
            "149,4,信息内容,message 15X,message 150\r\n");
}

TEST(CliDiff, OtherTablesLayoutsFilesAndCommandLinesExitTwo) {
  ottest::TempDir dir;
  const std::string gate100 = dir.File("Gate.bmd"), gate256 = dir.File("gate-1x.bmd"),
                    skill = dir.File("Skill.bmd"), odd = dir.File("odd.bmd"),
                    strange = dir.File("two\nlines.bmd"), csi = dir.File("x\x9b.bmd");
  // 900 and 2304 bytes are two Gate.bmd layouts: 100 and 256 records of nine bytes.
  ottest::WriteFile(gate100, std::string(900, '\0'));
  ottest::WriteFile(gate256, std::string(2304, '\0'));
  ottest::WriteFile(skill, std::string(15364, '\0'));
  // 901 bytes match no layout.
  ottest::WriteFile(odd, std::string(901, '\0'));
  ottest::WriteFile(strange, std::string(900, '\0'));
  ottest::WriteFile(csi, std::string(900, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string words;
    long lines;  // of the message on stderr
  } cases[] = {
      {{"diff", gate100, gate256},
       "cannot compare " + gate100 + " (Gate.bmd, layout 97 to 99B+) with " + gate256 +
           " (Gate.bmd, layout 1.X): not the same table and layout",
       1},
      {{"diff", skill, gate100},
       "cannot compare " + skill + " (Skill.bmd, layout 1.x) with " + gate100 +
           " (Gate.bmd, layout 97 to 99B+)",
       1},
      // The Open command's message, then a line naming the file and the reason.
      {{"diff", gate100, odd}, odd + ": 文件打开出错: 不支持BMD文件类型", 2},
      {{"diff", odd, gate100}, "\not-table: " + odd + ": a .bmd file of 901 bytes", 2},
      {{"diff", strange, gate256}, "'" + dir.File("two") + "'$'\\n''lines.bmd' (Gate.bmd", 1},
      // A byte that is not UTF-8 (a terminal's CSI) is written out in octal.
      {{"diff", gate256, csi}, "with '" + dir.File("x") + "'$'\\233''.bmd' (Gate.bmd", 1},
      {{"diff", gate100}, "diff takes 2 files", 2},
      {{"diff", gate100, gate100, gate100}, "diff takes 2 files", 2},
      {{"diff", gate100, gate100, "--format", "tsv"}, "--format takes text or csv", 2},
      {{"diff", gate100, gate100, "-o", dir.File("out")}, "takes no -o", 2},
  };
  // Every case exits 2 with nothing on stdout, and the line count shows that a file name never
  // adds a line of its own.
  for (const auto& c : cases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.status, 2) << c.words;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    // A name can never break the message's line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
  }
  EXPECT_FALSE(ottest::FileExists(dir.File("out")));
  auto help = RunCli({"diff", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind("usage: ot-table diff A B [--format text|csv] [--encoding utf-8|gbk] [-q]\n", 0),
      0u);
  EXPECT_NE(RunCli({"--help"}).out.find("\n  diff   A B "), std::string::npos);
}

// Runs a shell command line in a folder, with git's configuration kept inside the folder.
std::string Shell(const ottest::TempDir& dir, const std::string& command) {
  const std::string out = dir.File("shell.out");
  // HOME points at the temporary folder and GIT_CONFIG_NOSYSTEM drops the system file, so git
  // config writes and reads only there; LC_ALL fixes the locale. Output and errors go to one file,
  // which is returned.
  const std::string line = "cd '" + dir.Path() + "/repo' && HOME='" + dir.Path() +
                           "' GIT_CONFIG_NOSYSTEM=1 LC_ALL=C.UTF-8 " + command + " >'" + out +
                           "' 2>&1";
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << command << "\n" << ottest::ReadFile(out);
  return ottest::ReadFile(out);
}

TEST(CliDiff, GitShowsTableChangesCellByCellThroughTextconv) {
  ottest::TempDir dir;
  std::filesystem::create_directory(dir.File("repo"));
  Shell(dir, "git init -q . && git config user.name Tester && git config user.email t@example.org");
  // git runs 'ot-table dump' on both versions of each file marked diff=ottable, then diffs the
  // grid texts.
  Shell(dir, std::string("git config diff.ottable.textconv \"'") + ottest::OtTablePath() +
                 "' dump\"");
  ottest::WriteFile(dir.File("repo/.gitattributes"), "*.bmd diff=ottable\n*.wtf diff=ottable\n");
  std::string plain = PlainGates(100);
  const std::string table = dir.File("repo/Gate.bmd");
  ottest::WriteFile(table, ottest::Scramble(plain, 0, plain.size(), 9));
  Shell(dir, "git add . && git commit -q -m first");
  plain[9 * 10 + 2] = 91;  // record 10, column 3 (范围坐标X1): 92 -> 91
  ottest::WriteFile(table, ottest::Scramble(plain, 0, plain.size(), 9));
  Shell(dir, "git commit -q -a -m second");
  for (const char* command : {"git diff HEAD~1", "git log -p"}) {
    SCOPED_TRACE(command);
    const std::string out = Shell(dir, command);
    // Without textconv git prints 'Binary files'. With it, the change shows as one removed and one
    // added grid row, CR LF included.
    EXPECT_EQ(out.find("Binary files"), std::string::npos) << out;
    EXPECT_NE(out.find("\n-10,90,91,92,93,94,95,96,97,98\r\n+10,90,91,91,93,94,95,96,97,98\r\n"),
              std::string::npos)
        << out;
  }
}

}  // namespace
