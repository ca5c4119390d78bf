// SPDX-License-Identifier: GPL-3.0-or-later
// Tables through spreadsheet workbooks (xlsx): ot-table dump and apply against Python's
// openpyxl, an independent reader and writer, and against the tool's own CSV route.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/record_bytes.h"
#include "support/support.h"
#include "support/table_images.h"

namespace {

using ottest::PutBytes;
using ottest::RunCli;

// Every layout: the workbook applies to the very bytes the CSV dump applies to (which are
// the file's own, apart from what Save recomputes), and openpyxl finds text columns as text
// cells and number columns as numbers, the title row bold and frozen.
TEST(Workbook, DumpAndApplyGiveTheBytesOfEveryLayout) {
  ottest::TempDir dir;
  static const char* kTypes = R"(
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.freeze_panes, all(c.font.b for c in ws[1]))
for col in ws.iter_cols(min_row=2):
    kinds = {c.data_type for c in col if c.value is not None}
    print(''.join(sorted(kinds)) or '-')
)";
  for (const ottest::LayoutFile& file : ottest::EveryLayout()) {
    SCOPED_TRACE(file.label);
    const ottest::TableImage image = ottest::BuildTable(file, 5);
    const std::string table = dir.File(file.fileName), sheet = dir.File("t.xlsx");
    ottest::WriteFile(table, image.Stored());
    auto dump = RunCli({"dump", table, "-o", sheet});
    ASSERT_EQ(dump.status, 0) << dump.err;
    auto fromSheet = RunCli({"apply", table, sheet, "-q", "-o", dir.File("a.out")});
    auto fromCsv = RunCli({"apply", table, "-", "-q", "-o", dir.File("b.out")},
                          RunCli({"dump", table}).out);
    EXPECT_EQ(fromSheet.status, fromCsv.status) << fromSheet.err;
    if (fromCsv.status == 0) {
      EXPECT_TRUE(ottest::ReadFile(dir.File("a.out")) == ottest::ReadFile(dir.File("b.out")));
    }
    // The types openpyxl reads, per column: n for numbers, s for texts. Column 0 holds the
    // record numbers; a column of no kind holds what the table computes, or nothing.
    auto types = ottest::RunPython(kTypes, {sheet});
    ASSERT_EQ(types.status, 0) << types.err;
    auto info = RunCli({"info", table, "--fields"});
    std::vector<std::string> expected = {"A2 True", "n"};
    for (size_t at = info.out.find("field\t"); at != std::string::npos;
         at = info.out.find("field\t", at + 1)) {
      const std::string line = info.out.substr(at, info.out.find('\n', at) - at);
      const std::string kind = line.substr(line.rfind('\t') + 1);
      expected.push_back(kind == "text" ? "s" : kind == "none" ? "?" : "n");
    }
    std::vector<std::string> got;
    for (size_t at = 0; at < types.out.size(); at = types.out.find('\n', at) + 1)
      got.push_back(types.out.substr(at, types.out.find('\n', at) - at));
    // Grid columns past the layout's fields are empty.
    ASSERT_GE(got.size(), expected.size()) << types.out;
    expected.resize(got.size(), "?");
    for (size_t i = 0; i < got.size(); ++i) {
      if (expected[i] != "?") {
        EXPECT_EQ(got[i], expected[i]) << "column " << i - 1;
      }
    }
  }
}

// A filter list: 1000 texts of 20 bytes and a check value.
std::string FilterFile(const ottest::TempDir& dir) {
  std::string plain(20004, '\0');
  PutBytes(plain, 0, "first");
  const std::string path = dir.File("Filter.bmd");
  ottest::WriteFile(path, ottest::Scramble(plain, 0, 20000, 20));
  return path;
}

// A workbook written by openpyxl with texts that look like numbers, dates and formulas is
// read as those texts, and numbers in a number column as their integers.
TEST(Workbook, TextCellsThatLookLikeNumbersDatesAndFormulasStayText) {
  ottest::TempDir dir;
  const std::string filter = FilterFile(dir);
  const std::vector<std::string> texts = {"007", "00", " 1", "9 ", "=1+1", "1e5",
                                          "2024-01-01", "12345678901234567890", "TRUE",
                                          "名字", "", "3/4"};
  static const char* kWrite = R"(
import openpyxl, sys
texts = [bytes.fromhex(l).decode('utf-8') if l != '-' else '' for l in sys.stdin.read().split()]
wb = openpyxl.Workbook()
ws = wb.active
ws.append(sys.argv[2].split('\t'))
for i in range(1000):
    ws.append([i, None])
for i, t in enumerate(texts):
    c = ws.cell(row=i + 2, column=2)
    c.value = t
    c.data_type = 's'   # a text cell, whatever it looks like
wb.save(sys.argv[1])
)";
  std::string lines;
  for (const auto& t : texts) lines += ottest::HexRows({{t}});
  const std::string sheet = dir.File("filter.xlsx");
  // The title row is the page's own, as apply requires.
  auto titles = RunCli({"dump", filter, "--format", "tsv"});
  ASSERT_EQ(titles.status, 0) << titles.err;
  auto written =
      ottest::RunPython(kWrite, {sheet, titles.out.substr(0, titles.out.find_first_of("\r\n"))}, lines);
  ASSERT_EQ(written.status, 0) << written.err;
  auto r = RunCli({"apply", filter, sheet, "-o", dir.File("out.bmd")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto dump = RunCli({"dump", dir.File("out.bmd"), "--format", "tsv"});
  std::string expected;
  for (size_t i = 0; i < texts.size(); ++i)
    expected += std::to_string(i) + "\t" + texts[i] + "\n";
  EXPECT_EQ(dump.out.substr(dump.out.find('\n') + 1, expected.size()), expected);
}

// Texts a workbook must escape (characters XML cannot hold, a CR, a text that looks like an
// escape) come back as they were.
TEST(Workbook, TextsThatNeedEscapesComeBackAsTheyWere) {
  ottest::TempDir dir;
  std::string plain(20004, '\0');
  const char* texts[] = {"a_x0041_b", "cr\rlf", "crlf\r\nx", "tab\there", "\x01\x1f ctl", "_x005F_"};
  for (size_t i = 0; i < std::size(texts); ++i) PutBytes(plain, 20 * i, texts[i]);
  const std::string table = dir.File("Filter.bmd");
  ottest::WriteFile(table, ottest::Scramble(plain, 0, 20000, 20));
  ASSERT_EQ(RunCli({"dump", table, "-o", dir.File("t.xlsx")}).status, 0);
  auto r = RunCli({"apply", table, dir.File("t.xlsx"), "-o", dir.File("out.bmd")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ot-table: changed 0 cells in 0 records\n");
  EXPECT_TRUE(ottest::ReadFile(dir.File("out.bmd")) == ottest::ReadFile(table));
}

TEST(Workbook, NumbersInTextColumnsFractionsAndOtherCellsAreRefusedWithTheirCell) {
  ottest::TempDir dir;
  const std::string filter = FilterFile(dir);
  static const char* kWrite = R"(
import openpyxl, sys, datetime
wb = openpyxl.Workbook()
ws = wb.active
ws.append(sys.argv[2].split('\t'))
for i in range(1000):
    ws.append([i, 'x'])
value = {'number': 5, 'fraction': 2.5, 'bool': True, 'date': datetime.date(2024, 1, 1)}[sys.argv[2]]
ws.cell(row=4, column=2).value = value
wb.save(sys.argv[1])
)";
  struct Case {
    const char* kind;
    std::string words;
  } cases[] = {
      {"number", "record 2, column 1 (文本内容     支持版本:97->1.X), cell B4 of the workbook: the cell holds the number 5 in a text column"},
      {"fraction", "record 2, column 1 (文本内容     支持版本:97->1.X), cell B4 of the workbook: the cell holds the number 2.5 in a text column"},
      {"bool", "record 2, column 1 (文本内容     支持版本:97->1.X), cell B4 of the workbook: the cell holds a true/false value"},
      {"date", "record 2, column 1 (文本内容     支持版本:97->1.X), cell B4 of the workbook: the cell holds the number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string sheet = dir.File(std::string(c.kind) + ".xlsx");
    ASSERT_EQ(ottest::RunPython(kWrite, {sheet, c.kind}).status, 0);
    auto r = RunCli({"apply", filter, sheet, "-o", dir.File("out.bmd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_FALSE(ottest::FileExists(dir.File("out.bmd")));
  }
  // A fraction in a number column, and bytes that are no workbook.
  const std::string gate = dir.File("Gate.bmd");
  ottest::WriteFile(gate, std::string(900, '\0'));
  ASSERT_EQ(RunCli({"dump", gate, "-o", dir.File("gate.xlsx")}).status, 0);
  static const char* kFraction = R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
wb.active.cell(row=3, column=4).value = 7.25
wb.save(sys.argv[1])
)";
  ASSERT_EQ(ottest::RunPython(kFraction, {dir.File("gate.xlsx")}).status, 0);
  auto fraction = RunCli({"apply", gate, dir.File("gate.xlsx"), "-o", dir.File("out.bmd")});
  EXPECT_EQ(fraction.status, 1);
  EXPECT_NE(fraction.err.find("record 1, column 3 (范围坐标X1), cell D3 of the workbook: the cell holds the "
                              "number 7.25, which is not a whole number"),
            std::string::npos)
      << fraction.err;
  ottest::WriteFile(dir.File("bad.xlsx"), "not a zip");
  auto bad = RunCli({"apply", gate, dir.File("bad.xlsx"), "-o", dir.File("out.bmd")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("not a spreadsheet workbook"), std::string::npos) << bad.err;
  EXPECT_EQ(RunCli({"dump", gate, "--format", "xlsx", "--encoding", "gbk"}).status, 2);
}

}  // namespace
