// SPDX-License-Identifier: GPL-3.0-or-later
// ot-table over client folders: check (gate numbers naming no gate, Open's notes, files left
// out) and diff of two folders, tables paired by page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frame/editor_state.h"
#include "support/client_folder.h"
#include "support/record_bytes.h"
#include "support/support.h"

namespace {

using ottest::RunCli;
using ottest::TableImage;

// A client folder of every table, its gate numbers as the test sets them.
struct ClientFolderCli : ::testing::Test {
  ottest::TempDir dir;
  // Page number to the image WriteClientFolder wrote for it; a test edits an image here, then
  // writes it out with Rewrite.
  std::map<int, TableImage> images;
  void SetUp() override { images = ottest::WriteClientFolder(dir.Path(), 1); }
  // Stores an image's current bytes under its table's file name; edits made to an image in memory
  // reach the folder only through this call.
  void Rewrite(int page) {
    const TableImage& image = images.at(page);
    ottest::WriteFile(dir.File(image.file->fileName), image.Stored());
  }
};

// Every byte printable or a line end: nothing from outside reaches the terminal.
void ExpectPrintable(const std::string& text) {
  // Allowed: line feeds, carriage returns, and every byte from 0x20 up except DEL. Bytes above
  // 0x7F pass, so UTF-8 names and titles are fine, while any other C0 control fails.
  for (unsigned char ch : text)
    EXPECT_TRUE(ch == '\n' || ch == '\r' || (ch >= 0x20 && ch != 0x7F)) << "byte " << int(ch);
}

// Exit 0 with both streams empty; with no finding, even the CSV form prints no title line.
TEST_F(ClientFolderCli, CheckOfACleanFolderFindsNothing) {
  const ottest::CliResult r = RunCli({"check", dir.Path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(RunCli({"check", dir.Path(), "--format", "csv"}).out, "");
}

TEST_F(ClientFolderCli, CheckNamesEveryGateNumberNamingNoGate) {
  ottest::SetGateNumber(images.at(ot::kGatePage), 2, 200);   // the 100-gate layout: 0 to 99
  ottest::SetGateNumber(images.at(ot::kMovereqPage), 9, 300);
  Rewrite(ot::kGatePage);
  Rewrite(ot::kMovereqPage);
  // A byte copy of Gate.bmd under another name. Only one gate table is checked, and the other is
  // reported as skipped.
  ottest::WriteFile(dir.File("Gate_old.bmd"), ottest::ReadFile(dir.File("Gate.bmd")));
  ottest::WriteFile(dir.File("readme.txt"), "notes");
  // Reports name each file by the folder path given, then a slash.
  const std::string d = dir.Path() + "/";
  const ottest::CliResult r = RunCli({"check", dir.Path()});
  // Status 1 means findings. The move request set at record 9 is reported as record 10, while gate
  // record 2 is reported as 2.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            d + "Gate.bmd: record 2, column 7 (目标门号): 200 names no record of Gate.bmd (" + d +
                "Gate.bmd)\n" + d +
                "Movereq.bmd: record 10, column 6 (Gate编号): 300 names no record of Gate.bmd (" +
                d + "Gate.bmd)\n" + d + "Gate_old.bmd: skipped: a second Gate.bmd table; Gate.bmd is checked\n" +
                d + "readme.txt: skipped: not a table: the extension .txt is not one of a table\n");
  EXPECT_EQ(r.err, "");
  // The option may come before the path. CSV lines end in CR LF, and a skipped file leaves record,
  // column, title and value empty.
  const ottest::CliResult csv = RunCli({"check", "--format=csv", dir.Path()});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.out,
            "file,kind,record,column,title,value,detail\r\n" + d +
                "Gate.bmd,reference,2,7,目标门号,200,names no record of Gate.bmd (" + d +
                "Gate.bmd)\r\n" + d + "Movereq.bmd,reference,10,6,Gate编号,300,names no record of Gate.bmd (" +
                d + "Gate.bmd)\r\n" + d +
                "Gate_old.bmd,skipped,,,,,a second Gate.bmd table; Gate.bmd is checked\r\n" + d +
                "readme.txt,skipped,,,,,not a table: the extension .txt is not one of a table\r\n");

  // Files named are checked together: the move requests alone name no table that is open.
  struct Case {
    std::vector<std::string> files;
    int status;
    size_t lines;
  } cases[] = {
      {{"Movereq.bmd"}, 0, 0},
      {{"Movereq.bmd", "Gate.bmd"}, 1, 2},
      {{"Gate.bmd", "Movereq.bmd", "Gate_old.bmd"}, 1, 3},  // the second gate table left out
      {{"Movereq.bmd", "readme.txt"}, 2, 0},                // a file named that is no table
      {{"Movereq.bmd", "missing"}, 2, 0},
  };
  // Named files are checked as one set. Without Gate.bmd among them, the move requests' gate
  // numbers are not checked. With it, both findings return, and naming Gate_old.bmd too adds its
  // skipped line. A named file that is no table, or is missing, is an error with status 2, not a
  // skip.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"check"};
    for (const std::string& f : c.files) args.push_back(dir.File(f));
    SCOPED_TRACE(args.back());
    const ottest::CliResult named = RunCli(args);
    EXPECT_EQ(named.status, c.status) << named.err;
    EXPECT_EQ(std::count(named.out.begin(), named.out.end(), '\n'), static_cast<long>(c.lines))
        << named.out;
    // Errors go to stderr with the tool's prefix.
    if (c.status == 2) {
      EXPECT_NE(named.err.find("ot-table: "), std::string::npos);
    }
  }
}

// A note from Open counts as a finding: status 1, and the note on standard output right after the
// file's name.
TEST(CliCheck, OpensNoteIsAFinding) {
  // A message text holding a zero byte: Open notes it.
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("Message.wtf"), std::string(28, '\0') + "\x01\x02\x06" +
                                                 std::string(1, '\0') + "\x16\x37\x5e\x2a\x36\x3b");
  const ottest::CliResult r = RunCli({"check", dir.Path()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.find(dir.File("Message.wtf") + ": note: "), 0u) << r.out;
  EXPECT_NE(r.out.find("第1条信息(共1条)的文本中含有零字节"), std::string::npos) << r.out;
}

// A name holding ESC [ 2 J is printed shell-quoted, with the escape as \033, so no terminal
// sequence reaches the output. The .txt file is only skipped, so the status stays 0.
TEST(CliCheck, NamesFromOutsideAreEscapedAndTroubleIsSaid) {
  ottest::TempDir dir;
  ottest::WriteFile(dir.File("a\x1b[2J.txt"), "");
  const ottest::CliResult r = RunCli({"check", dir.Path()});
  EXPECT_EQ(r.status, 0) << r.err;  // a file left out is no finding
  EXPECT_NE(r.out.find("a'$'\\033''[2J.txt'"), std::string::npos) << r.out;
  ExpectPrintable(r.out);
  ExpectPrintable(RunCli({"check", dir.Path(), "--format", "csv"}).out);

  // No path, an -o output and a TSV format are each refused with status 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check"}, {"check", dir.Path(), "-o", dir.File("x")},
        {"check", dir.Path(), "--format", "tsv"}})
    EXPECT_EQ(RunCli(args).status, 2);
  // A missing folder, named with a trailing slash, is an error, not an empty check.
  const ottest::CliResult missing = RunCli({"check", dir.File("missing/")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(RunCli({"check", "--help"}).out.find("usage: ot-table check PATH..."), std::string::npos);
}

TEST(CliDiffFolders, TablesPairedByPage) {
  ottest::TempDir a, b;
  std::map<int, TableImage> images = ottest::WriteClientFolder(a.Path(), 1);
  ottest::WriteClientFolder(b.Path(), 1);
  // B: gate 5's map number changed, no text table, the other skill layout, a file that is no
  // table, and the item table under another name.
  TableImage& gates = images.at(ot::kGatePage);
  // One byte after the start of record 5; the expected output names it column 2 (地图号).
  const size_t mapAt = gates.records[5].first + 1;
  const int oldMap = static_cast<unsigned char>(gates.plain[mapAt]);
  // Modulo 256 keeps the new value a single byte that always differs from the old one.
  const int newMap = (oldMap + 1) % 256;
  ottest::PutLe(gates.plain, mapAt, 1, newMap);
  ottest::WriteFile(b.File("Gate.bmd"), gates.Stored());
  ASSERT_EQ(::remove(b.File("Text.bmd").c_str()), 0);
  // 15364 zero bytes: a Skill.bmd of another layout than the folder's, so the pair is reported as
  // layouts that differ.
  ottest::WriteFile(b.File("Skill.bmd"), std::string(15364, '\0'));
  ottest::WriteFile(b.File("notes.txt"), "x");
  // Renamed, but still the item page. Tables are paired by page, so the item tables are compared
  // and, being equal, print nothing.
  ASSERT_EQ(::rename(b.File("Item.bmd").c_str(), b.File("Item-copy.bmd").c_str()), 0);

  const std::string pa = a.Path() + "/", pb = b.Path() + "/";
  const ottest::CliResult r = RunCli({"diff", a.Path(), b.Path()});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string gateLines = "diff " + pa + "Gate.bmd " + pb + "Gate.bmd\nrecord 5, column 2 (地图号): \"" +
                                std::to_string(oldMap) + "\" -> \"" + std::to_string(newMap) + "\"\n";
  EXPECT_EQ(r.out.find(gateLines), 0u) << r.out;
  EXPECT_NE(r.out.find("\nLayouts differ: " + pa + "Skill.bmd (Skill.bmd, layout "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nOnly in " + a.Path() + ": Text.bmd (Text.bmd)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Item"), std::string::npos) << r.out;  // paired by page, not by name
  // Four lines: the diff header and the one changed gate cell, the skill layouts, and Text.bmd
  // found only in A; notes.txt adds nothing.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;

  // -q replaces the header and cell lines with one 'Tables … differ' line, for three lines in all.
  const ottest::CliResult q = RunCli({"diff", "-q", a.Path(), b.Path()});
  EXPECT_EQ(q.status, 1);
  EXPECT_EQ(q.out.find("Tables " + pa + "Gate.bmd and " + pb + "Gate.bmd differ\nLayouts differ: "), 0u)
      << q.out;
  EXPECT_EQ(std::count(q.out.begin(), q.out.end(), '\n'), 3) << q.out;

  // Each CSV line pairs the two file paths. A table only in A leaves b_file and the cell fields
  // empty, and names the folder in the title field.
  const ottest::CliResult csv = RunCli({"diff", "--format", "csv", a.Path(), b.Path()});
  EXPECT_EQ(csv.out.find("a_file,b_file,record,column,title,a,b\r\n" + pa + "Gate.bmd," + pb +
                         "Gate.bmd,5,2,地图号," + std::to_string(oldMap) + "," +
                         std::to_string(newMap) + "\r\n"),
            0u)
      << csv.out;
  EXPECT_NE(csv.out.find(pa + "Text.bmd,,,,only in " + a.Path() + ",,\r\n"), std::string::npos) << csv.out;

  // The same folder twice; a folder and a file.
  const ottest::CliResult same = RunCli({"diff", a.Path(), a.Path() + "/"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(RunCli({"diff", a.Path(), a.File("Gate.bmd")}).status, 2);
}

}  // namespace
