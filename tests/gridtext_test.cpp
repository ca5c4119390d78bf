// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/gridtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "formats/formats.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "support/support.h"

namespace {

using ot::GridEncoding;
using ot::GridFormat;
using ot::GridRows;

TEST(GridText, CsvQuotesOnlyWhatNeedsIt) {
  ot::StringGrid g(3, 2);
  g.Cells(0, 0) = "a";
  g.Cells(1, 0) = "b,c";
  g.Cells(2, 0) = "say \"hi\"";
  g.Cells(0, 1) = " 7 ";
  g.Cells(1, 1) = "two\nlines";
  g.Cells(2, 1) = "";
  EXPECT_EQ(ot::WriteGridText(g, GridFormat::Csv, GridEncoding::Gbk),
            "a,\"b,c\",\"say \"\"hi\"\"\"\r\n 7 ,\"two\nlines\",\r\n");
}

TEST(GridText, CsvRoundTripKeepsEveryCell) {
  ot::StringGrid g(3, 3);
  const char* texts[] = {"", " ", "a,b", "\"", "x\r\ny", "  lead", "trail  ", "\t", "plain"};
  for (int i = 0; i < 9; ++i) g.Cells(i % 3, i / 3) = texts[i];
  for (auto enc : {GridEncoding::Gbk, GridEncoding::Utf8}) {
    const GridRows rows = ot::ReadGridText(ot::WriteGridText(g, GridFormat::Csv, enc),
                                           GridFormat::Csv, enc);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(rows[static_cast<size_t>(i / 3)][static_cast<size_t>(i % 3)], texts[i]) << i;
  }
}

TEST(GridText, CellsTextWritesTheListedRowsAndColumnsStraightFromTheGrid) {
  ot::StringGrid g(4, 5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) g.Cells(c, r) = std::to_string(r) + (c % 2 ? ",x" : "") + std::to_string(c);
  // Rows in the order a sorted view shows them; a column and a row outside the grid are empty.
  const std::vector<int> rows = {4, 1, 3, 7};
  const GridRows expected = {{"4,x1", "42", "4,x3", ""},
                             {"1,x1", "12", "1,x3", ""},
                             {"3,x1", "32", "3,x3", ""},
                             {"", "", "", ""}};
  for (auto format : {GridFormat::Csv, GridFormat::Tsv})
    EXPECT_EQ(ot::WriteCellsText(g, rows, 1, 4, format, GridEncoding::Utf8),
              ot::WriteRowsText(expected, format, GridEncoding::Utf8));
  EXPECT_EQ(ot::WriteCellsText(g, rows, 2, 1, GridFormat::Tsv, GridEncoding::Gbk), "\n\n\n\n");
  // A cell that cannot be written is named by its place in the text written, its row counted
  // from 1.
  g.Cells(2, 3) = "\xFF\xFF";
  try {
    ot::WriteCellsText(g, rows, 1, 4, GridFormat::Tsv, GridEncoding::Utf8);
    ADD_FAILURE() << "a cell that is not code page 936 was written as UTF-8";
  } catch (const ot::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("row 3 of the grid text, column 1"), std::string::npos) << e.what();
  }
}

TEST(GridText, ReadAcceptsLineEndsAndByteOrderMark) {
  const GridRows expected = {{"a", "b"}, {"c", ""}};
  for (const char* text : {"a,b\nc,\n", "a,b\r\nc,\r\n", "a,b\nc,", "\xEF\xBB\xBF" "a,b\nc,\n"}) {
    EXPECT_EQ(ot::ReadGridText(text, GridFormat::Csv, GridEncoding::Utf8), expected) << text;
  }
}

// TSV as spreadsheets write and read it: the cells TSV text stands for (one row each), and
// the text written for them.
TEST(GridText, TsvQuotesWhatHoldsATabALineBreakOrAQuote) {
  struct Case {
    std::string text;
    std::vector<std::string> cells;
    bool written;  // the text is also what is written for the cells
  } cases[] = {
      {"a\tb\n", {"a", "b"}, true},
      {"\"a\tb\"\tc\n", {"a\tb", "c"}, true},
      {"\"two\nlines\"\t\"cr\r\nlf\"\n", {"two\nlines", "cr\r\nlf"}, true},
      {"\"say \"\"hi\"\"\"\t\"\"\"\"\n", {"say \"hi\"", "\""}, true},
      {"\"\"\"lead\"\tin\"side\"\"\n", {"\"lead", "in\"side\"\""}, false},  // mid-field quote
      {"\"\"\"lead\"\t\"in\"\"side\"\"\"\n", {"\"lead", "in\"side\""}, true},
      {"\t\t\n", {"", "", ""}, true},
      {"\"\"\t\"\"\n", {"", ""}, false},  // quoted empty fields
      {"\"\"\n", {""}, true},               // a row of one empty field
      {"a,b\t \"\n", {"a,b", " \""}, false},
      {"a,b\t\" \"\"\"\n", {"a,b", " \""}, true},
      {"x\ty\r\n", {"x", "y"}, false},       // CR LF line end
      {"\"a\"\"\"", {"a\""}, false},        // no line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ot::ReadGridText(c.text, GridFormat::Tsv, GridEncoding::Gbk), GridRows{c.cells});
    if (c.written) {
      EXPECT_EQ(ot::WriteRowsText({c.cells}, GridFormat::Tsv, GridEncoding::Gbk), c.text);
    }
  }
  for (const char* bad : {"\"open\tfield\n", "\"a\"b\tc\n", "a\rb\n"})
    EXPECT_THROW(ot::ReadGridText(bad, GridFormat::Tsv, GridEncoding::Gbk), ot::DataError) << bad;
}

// TSV written here is read by Python's csv module (dialect excel-tab) as the same cells, and
// TSV that module writes, with either line end, is read here as the same cells.
TEST(GridText, TsvRoundTripsWithPythonsExcelTabDialect) {
  const GridRows rows = {
      {"plain", "名字", "", " lead and trail ", "a,b"},
      {"tab\there", "line\nbreak", "cr\rlf", "crlf\r\nend", "say \"hi\""},
      {"\"", "\"\"", "\"start", "end\"", "mid\"dle"},
      {"", "", "", "", ""},
      {""},
      {"\t", "\n", "\r\n", "=1+1", "007"},
  };
  static const char* kScript = R"(
import csv, io, sys
if sys.argv[1] == 'read':
    text = sys.stdin.buffer.read().decode('utf-8')
    for row in csv.reader(io.StringIO(text, newline=''), dialect='excel-tab'):
        print(' '.join(c.encode('utf-8').hex() or '-' for c in row))
else:
    rows = [[bytes.fromhex(c).decode('utf-8') if c != '-' else '' for c in line.split(' ')]
            for line in sys.stdin.read().splitlines()]
    out = io.StringIO(newline='')
    csv.writer(out, dialect='excel-tab', lineterminator=sys.argv[2]).writerows(rows)
    sys.stdout.buffer.write(out.getvalue().encode('utf-8'))
)";
  const std::string ours = ot::WriteRowsText(rows, GridFormat::Tsv, GridEncoding::Gbk);
  const ottest::CliResult read = ottest::RunPython(kScript, {"read"}, ours);
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(ottest::RowsFromHex(read.out), rows) << ours;
  // Python quotes a lone CR only when its line end holds one: with LF line ends it writes
  // such a cell bare, where it would end the line for any reader, so the LF round trip
  // leaves that cell out.
  GridRows lfRows = rows;
  lfRows[1][2] = "cr";
  using Sent = std::pair<const char*, const GridRows*>;
  for (const auto& [eol, sent] : {Sent{"\r\n", &rows}, Sent{"\n", &lfRows}}) {
    SCOPED_TRACE(eol == std::string("\n") ? "LF" : "CR LF");
    const ottest::CliResult written =
        ottest::RunPython(kScript, {"write", eol}, ottest::HexRows(*sent));
    ASSERT_EQ(written.status, 0) << written.err;
    GridRows cp936 = *sent;
    cp936[0][1] = ottest::Gbk("名字");
    EXPECT_EQ(ot::ReadGridText(written.out, GridFormat::Tsv, GridEncoding::Utf8), cp936)
        << written.out;
    // With LF line ends Python writes the very bytes written here.
    if (sent == &lfRows) {
      EXPECT_EQ(written.out, ot::WriteRowsText(lfRows, GridFormat::Tsv, GridEncoding::Gbk));
    }
  }
}

TEST(GridText, ReadRefusesMalformedText) {
  struct Case {
    const char* text;
    size_t size;
    GridFormat format;
    const char* words;  // part of the message
  } cases[] = {
      {"a,\"b\n", 5, GridFormat::Csv, "unbalanced quotes"},
      {"a,b\"c\n", 6, GridFormat::Csv, "unbalanced quotes"},
      {"\"a\"b\n", 5, GridFormat::Csv, "after the closing quote"},
      {"a,b\0c\n", 6, GridFormat::Csv, "NUL"},
      {"a\rb\n", 4, GridFormat::Csv, "CR"},
      {"a,\xFF\xFE\n", 5, GridFormat::Csv, "not valid UTF-8"},
      {"a\t\xC3\n", 4, GridFormat::Tsv, "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      ot::ReadGridText(std::string_view(c.text, c.size), c.format, GridEncoding::Utf8);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ot::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

TEST(GridText, WriteRefusesWhatTheFormatCannotHold) {
  ot::StringGrid g(2, 2);
  g.Cells(1, 1) = "\xFF\xFF";  // not code page 936
  try {
    ot::WriteGridText(g, GridFormat::Csv, GridEncoding::Utf8);
    ADD_FAILURE();
  } catch (const ot::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("row 2 of the grid text, column 1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ot::WriteGridText(g, GridFormat::Csv, GridEncoding::Gbk), ",\r\n,\xFF\xFF\r\n");
}

TEST(GridText, Utf8ConvertsToCodePage936) {
  const GridRows rows = ot::ReadGridText("编号,名\n", GridFormat::Csv, GridEncoding::Utf8);
  EXPECT_EQ(rows, (GridRows{{ottest::Gbk("编号"), ottest::Gbk("名")}}));
}

// The cells of a page's grid, rows of columns.
GridRows CellsOf(const ot::StringGrid& g) {
  GridRows rows(static_cast<size_t>(g.RowCount()));
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c)
      rows[static_cast<size_t>(r)].emplace_back(g.Cells(c, r));
  return rows;
}

// An editor state whose gate grid has the shape of the table of 100 gates.
struct GateState : ot::TEditorState {
  GateState() : TEditorState(ot::AllFormats()) { GateStrGrid.SetRowCount(101); }
};

// A grid text of the gate page's shape (10 columns, title row and 100 records).
// The title row of a page's grid as grid text, without its line end.
std::string TitleLine(int page) {
  GateState state;
  const ot::StringGrid& grid = *state.GridOfPage(page);
  const int row = 0;
  std::string line = ot::WriteCellsText(grid, std::span<const int>(&row, 1), 0, grid.ColCount() - 1,
                                        GridFormat::Csv, GridEncoding::Utf8);
  return line.substr(0, line.size() - 2);
}

std::string GateText(size_t dataRows = 100, const std::string& extra = "") {
  std::string text = TitleLine(ot::kGatePage) + "\r\n";
  for (size_t r = 0; r < dataRows; ++r) text += std::to_string(r) + ",1,2,3,4,5,6,7,8,9\r\n";
  return text + extra;
}

// ApplyGridText reads the text once and agrees with ReadGridText and ApplyGridRows: the same
// cells, or the same refusal, on both kinds of page.
TEST(GridText, ApplyInOnePassAgreesWithReadAndApplyRows) {
  const std::string wtf = TitleLine(ot::kMessagePage) + "\n1,7,8,,\"a,b\"\n,9,10,x,\n";
  struct Case {
    const char* name;
    int page;
    std::string text;
  } cases[] = {
      {"gate grid", ot::kGatePage, GateText()},
      {"gate grid with a byte-order mark and LF", ot::kGatePage,
       "\xEF\xBB\xBF" + GateText().substr(0, GateText().size() - 2) + "\n"},
      {"a row short", ot::kGatePage, GateText(99)},
      {"a row too many", ot::kGatePage, GateText(101)},
      {"a column short", ot::kGatePage, GateText(4) + "4,1,2\r\n" + GateText(95).substr(21)},
      {"a column too many", ot::kGatePage, GateText(4) + "4,1,2,3,4,5,6,7,8,9,10\r\n"},
      {"empty", ot::kGatePage, ""},
      {"message rows", ot::kMessagePage, wtf},
      {"message rows, the last without a line end", ot::kMessagePage, wtf + ",1,1,,"},
      {"message title alone", ot::kMessagePage, TitleLine(ot::kMessagePage)},
      {"message row of four columns", ot::kMessagePage, wtf + "1,2,3,4\n"},
      {"unbalanced quotes", ot::kMessagePage, wtf + "1,2,\"3,4,5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GateState one, two;
    std::string oneError, twoError;
    try {
      ot::ApplyGridText(one, c.page, c.text, GridFormat::Csv, GridEncoding::Utf8);
    } catch (const ot::DataError& e) {
      oneError = e.what();
    }
    try {
      ot::ApplyGridRows(two, c.page, ot::ReadGridText(c.text, GridFormat::Csv, GridEncoding::Utf8));
    } catch (const ot::DataError& e) {
      twoError = e.what();
    }
    EXPECT_EQ(oneError.empty(), twoError.empty()) << oneError << " / " << twoError;
    EXPECT_EQ(CellsOf(*one.GridOfPage(c.page)), CellsOf(*two.GridOfPage(c.page)));
    // A refused text changes no cell.
    if (!oneError.empty()) {
      GateState fresh;
      EXPECT_EQ(CellsOf(*one.GridOfPage(c.page)), CellsOf(*fresh.GridOfPage(c.page)));
    }
  }
}

// The parse stops at the first row or column past the grid's shape: what follows is never
// read, so a fault behind it is not the one reported.
TEST(GridText, ApplyStopsAtTheFirstRowOrColumnPastTheShape) {
  const std::string unread = "\"never closed";
  struct Case {
    const char* name;
    int page;
    std::string text;
    const char* words;
  } cases[] = {
      {"a row too many", ot::kGatePage, GateText(100, "100," + unread),
       "more than 100 data rows; this table has 100 records"},
      {"a blank line too many", ot::kGatePage, GateText(100, "\n" + unread),
       "more than 100 data rows"},
      {"a column too many in the title", ot::kGatePage, TitleLine(ot::kGatePage) + "," + unread,
       "row 1 of the grid text has more than 10 columns"},
      {"a column too many further down", ot::kMessagePage, TitleLine(ot::kMessagePage) + "\n1,2,3,4,5,6" + unread,
       "row 2 of the grid text has more than 5 columns"},
      {"a row of too few columns", ot::kMessagePage, TitleLine(ot::kMessagePage) + "\n1,2\n" + unread,
       "row 2 of the grid text has 2 columns; the grid has 5"},
      {"bare line feeds", ot::kGatePage, std::string(100000, '\n') + unread,
       "row 1 of the grid text has 1 columns"},
      {"commas", ot::kMessagePage, std::string(100000, ',') + unread, "more than 5 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GateState state;
    try {
      ot::ApplyGridText(state, c.page, c.text, GridFormat::Csv, GridEncoding::Utf8);
      ADD_FAILURE() << "applied";
    } catch (const ot::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// The first row of a grid text is the page's title row: a text without it (a dump cut by
// tail -n +2) would lose its first entry as titles.
TEST(GridText, FirstRowMustBeThePagesTitleRow) {
  const std::string wtfRows = "1,7,8,,first\n2,9,10,,second\n";
  std::string gateTitles = TitleLine(ot::kGatePage);
  gateTitles.replace(gateTitles.rfind(',') + 1, std::string::npos, "\x1b[2J");
  struct Case {
    const char* name;
    int page;
    std::string text;
    const char* found;  // what the message names; nullptr: applied
  } cases[] = {
      {"message rows without titles", ot::kMessagePage, wtfRows,
       "column 0 holds \"1\" where the title is \"编号\""},
      {"gate rows without titles", ot::kGatePage, GateText().substr(GateText().find('\n') + 1) +
       "100,1,2,3,4,5,6,7,8,9\r\n", "column 0 holds \"0\" where the title is \"编号\""},
      {"a changed last title", ot::kGatePage,
       gateTitles + GateText().substr(GateText().find('\r')), "column 9 holds \"\x1b[2J\""},
      {"message rows with titles", ot::kMessagePage, TitleLine(ot::kMessagePage) + "\n" + wtfRows,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool rows : {false, true}) {
      GateState state;
      const GridRows before = CellsOf(*state.GridOfPage(c.page));
      try {
        if (rows)
          ot::ApplyGridRows(state, c.page, ot::ReadGridText(c.text, GridFormat::Csv, GridEncoding::Utf8));
        else
          ot::ApplyGridText(state, c.page, c.text, GridFormat::Csv, GridEncoding::Utf8);
        EXPECT_EQ(c.found, nullptr) << "applied";
        if (c.page == ot::kMessagePage) {
          EXPECT_EQ(state.WtfStrGrid.Cells(4, 1), "first");
        }
      } catch (const ot::DataError& e) {
        ASSERT_NE(c.found, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find("must be the page's title row"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(c.found), std::string::npos) << e.what();
        EXPECT_EQ(CellsOf(*state.GridOfPage(c.page)), before);
      }
    }
  }
}

// A reader of endless grid text: the piece given, over and over, counting what it gave.
struct EndlessText {
  std::string piece;
  size_t given = 0;
  size_t Read(char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) data[i] = piece[(given + i) % piece.size()];
    given += size;
    return size;
  }
};

// Grid text is read a piece at a time and never past what the table can hold: endless input
// ends with the message of the first fault in it, or at the first byte past the limit.
TEST(GridText, ReadingStopsAtTheFirstBytePastWhatTheTableCanHold) {
  struct Case {
    const char* name;
    int page;
    std::string prefix;  // the title row, where the case needs it
    std::string piece;
    const char* words;
    size_t mostRead;  // bytes; 0: MaxGridTextSize plus one
  } cases[] = {
      {"rows of commas (yes ,,,,,,,,,)", ot::kGatePage, "", ",,,,,,,,,\n", "of the grid text", 0},
      {"NUL bytes", ot::kGatePage, "", std::string(1, '\0'), "line 1: NUL byte", 128 * 1024},
      {"gate rows", ot::kGatePage, TitleLine(ot::kGatePage) + "\n", "1,2,3,4,5,6,7,8,9,10\n",
       "more than 100 data rows", 128 * 1024},
      {"one endless cell", ot::kGatePage, "", "a", "longer than any grid text of this table", 0},
      {"message rows", ot::kMessagePage, TitleLine(ot::kMessagePage) + "\n",
       "1,2,3,4,some text of an entry\n", "longer than any grid text of this table", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GateState state;
    const size_t limit = ot::MaxGridTextSize(state, c.page);
    EXPECT_GT(limit, 0u);
    EndlessText endless{c.piece};
    size_t prefixLeft = c.prefix.size();
    auto read = [&](char* data, size_t size) -> size_t {
      if (prefixLeft) {
        const size_t n = std::min(size, prefixLeft);
        std::memcpy(data, c.prefix.data() + c.prefix.size() - prefixLeft, n);
        prefixLeft -= n;
        return n;
      }
      return endless.Read(data, size);
    };
    try {
      ot::ApplyGridText(state, c.page, read, GridFormat::Csv, GridEncoding::Utf8);
      ADD_FAILURE() << "applied";
    } catch (const ot::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
    const size_t read_ = c.prefix.size() + endless.given;
    EXPECT_LE(read_, c.mostRead ? c.mostRead : limit + 1);
  }
  // The largest grid texts of every table stay within the limit: a gate table's every cell
  // at its widest, quoted.
  GateState state;
  std::string widest = TitleLine(ot::kGatePage) + "\r\n";
  for (int r = 1; r <= 100; ++r) {
    widest += "\"  -2147483648\"";
    for (int c = 1; c < 10; ++c) widest += ",\"  0x7FFFFFFF\"";
    widest += "\r\n";
  }
  EXPECT_NO_THROW(ot::ApplyGridText(state, ot::kGatePage, widest, GridFormat::Csv, GridEncoding::Utf8));
}

// ot-table apply of grid text from a file, with the address space of the process limited.
struct LimitedApply {
  ottest::TempDir dir;
  std::string table;
  std::string out;
  LimitedApply(const std::string& name, const std::string& bytes)
      : table(dir.File(name)), out(dir.File("out" + name.substr(name.find('.')))) {
    ottest::WriteFile(table, bytes);
    ottest::WriteFile(out, "previous");
  }
  ottest::CliResult Run(const std::string& text, size_t addressSpace) {
    ottest::WriteFile(dir.File("grid.csv"), text);
    return ottest::RunCliInAddressSpace({"apply", table, dir.File("grid.csv"), "-o", out}, "",
                                        addressSpace);
  }
};

constexpr size_t kMiB = size_t{1} << 20;

TEST(GridTextMemory, RunningOutOfMemoryIsARefusalThatWritesNothing) {
  // Message rows of 60 MiB, within what a message grid text may be: the cells no longer fit.
  LimitedApply apply("Message.wtf", ottest::MessageFileBytes(std::string(28, '\0'), {{1, 2, "a", 0}}));
  std::string text = TitleLine(ot::kMessagePage) + "\n";
  const std::string row = "1,1,1,1," + std::string(200, 'x') + "\n";
  while (text.size() < 60 * kMiB) text += row;
  const ottest::CliResult r = apply.Run(text, 48 * kMiB);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("not enough memory"), std::string::npos) << r.err;
  EXPECT_EQ(ottest::ReadFile(apply.out), "previous");
  EXPECT_EQ(apply.dir.Entries(), (std::vector<std::string>{"Message.wtf", "grid.csv", "out.wtf"}));
}

TEST(GridTextMemory, HostileTextIsRefusedForItsShapeInLittleMemory) {
  // The text is read a piece at a time: 50 MiB of it is refused in a fixed address space.
  LimitedApply apply("Gate.bmd", std::string(900, '\0'));
  const size_t size = 50 * kMiB;
  for (char c : {'\n', ',', '\0'}) {
    SCOPED_TRACE(int(c));
    const ottest::CliResult r = apply.Run(std::string(size, c), 40 * kMiB);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c ? "of the grid text has" : "line 1: NUL byte"), std::string::npos) << r.err;
    EXPECT_EQ(ottest::ReadFile(apply.out), "previous");
  }
  // Endless input from a device: the first bytes decide.
  const ottest::CliResult r = ottest::RunCliInAddressSpace(
      {"apply", apply.table, "/dev/zero", "-o", apply.out}, "", 40 * kMiB);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("line 1: NUL byte"), std::string::npos) << r.err;
}

}  // namespace
