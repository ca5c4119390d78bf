// SPDX-License-Identifier: GPL-3.0-or-later
#include "checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/gridtext.h"
#include "frame/intconv.h"
#include "frame/recognition.h"
#include "frame/record_table.h"
#include "frame/scramble.h"

namespace otfuzz {
namespace {

[[noreturn]] void Violated(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// A record table as declared, each layout cut to a few records (layout j to kCutRecords + j,
// so that the layouts keep distinct sizes and row counts): the same engine, fields,
// scrambling, shown words and layout choice, over files of a few hundred bytes. What a
// unit's own class adds (count words, blocks) is not part of the cut table.
constexpr int32_t kCutRecords = 2;

struct CutDeclaration {
  ot::TableDeclaration Declaration;
  std::vector<ot::RecordLayout> Layouts;
  std::vector<std::vector<ot::ShownWord>> Words;  // by layout
};

const ot::TableDeclaration& CutDeclarationOf(const ot::RecordTable& table) {
  static std::map<int, std::unique_ptr<CutDeclaration>> cuts;
  std::unique_ptr<CutDeclaration>& cut = cuts[table.Page()];
  if (cut) return cut->Declaration;
  cut = std::make_unique<CutDeclaration>();
  cut->Declaration = table.Declaration();
  const auto layouts = cut->Declaration.Layouts;
  cut->Words.resize(layouts.size());
  for (size_t j = 0; j < layouts.size(); ++j) {
    ot::RecordLayout l = layouts[j];
    const int32_t records = std::min(l.Records, kCutRecords + static_cast<int32_t>(j));
    const int32_t cutBytes = (l.Records - records) * l.RecordLength;
    const int32_t recordsEnd = l.RecordStart + l.Records * l.RecordLength;
    if (l.Scrambled.Start > l.RecordStart || l.Scrambled.Start + l.Scrambled.Count < recordsEnd)
      Violated("a layout whose scrambled range does not cover its records");
    l.Records = records;
    l.FileSize -= cutBytes;
    l.Scrambled.Count -= cutBytes;
    // A word after the records moves with the bytes after them.
    for (ot::ShownWord w : l.Words) {
      if (w.Offset >= recordsEnd) w.Offset -= cutBytes;
      cut->Words[j].push_back(w);
    }
    l.Words = cut->Words[j];
    cut->Layouts.push_back(l);
  }
  cut->Declaration.Layouts = cut->Layouts;
  cut->Declaration.StartRows =
      cut->Layouts[static_cast<size_t>(cut->Declaration.StartLayout)].Records + 1;
  return cut->Declaration;
}

// The formats with each record table cut to a few records (CutDeclarationOf), or only the
// unit of one page.
ot::FormatList CutFormats(int onlyPage = -1) {
  ot::FormatList formats = ot::AllFormats();
  ot::FormatList cut;
  cut.SizeRefusals = formats.SizeRefusals;
  for (auto& unit : formats.Units) {
    if (onlyPage >= 0 && unit->Page() != onlyPage) continue;
    if (const auto* table = dynamic_cast<const ot::RecordTable*>(unit.get()))
      cut.Units.push_back(std::make_unique<ot::RecordTable>(CutDeclarationOf(*table)));
    else
      cut.Units.push_back(std::move(unit));
  }
  return cut;
}

// Two editor states for the whole run: the first opens the input's file, the second what
// the first saved. Open replaces what a page holds, so building states per input would only
// cost time.
struct StatePair {
  explicit StatePair(const std::function<ot::FormatList()>& formats)
      : First(std::make_unique<ot::TEditorState>(formats())),
        Second(std::make_unique<ot::TEditorState>(formats())) {}
  std::unique_ptr<ot::TEditorState> First, Second;
};

// A folder in memory where there is one: every input is written as a file and read back.
const std::string& WorkDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "ot-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) Violated("cannot make a temporary folder");
    return tmpl;
  }();
  return dir;
}

struct FileCase {
  FileCase(std::string_view extension, int64_t size, std::shared_ptr<StatePair> states)
      : Size(size),
        States(std::move(states)),
        FirstPath(WorkDir() + "/first" + std::string(extension)),
        SecondPath(WorkDir() + "/second" + std::string(extension)) {}
  int64_t Size;  // -1: the input's own length
  std::shared_ptr<StatePair> States;
  std::string FirstPath, SecondPath;  // the file opened, and the file its save is written to
};

// Names and sizes the recognition table refuses, opened in the states of every format.
void AddRefusedCases(std::vector<FileCase>& cases, const std::shared_ptr<StatePair>& states,
                     bool large) {
  for (auto [extension, size] : std::initializer_list<std::pair<const char*, int64_t>>{
           {".bmd", 0}, {".bmd", 1}, {".bmd", 901}, {".BMD", 900}, {".WTF", -1}, {".txt", -1},
           {"", -1}})
    cases.emplace_back(extension, size, states);
  if (large) cases.emplace_back(".bmd", 688131, states);
}

// The files of the open target: every layout of a record table cut to a few records, each
// table in states of its own; the message file, whose size is the input's; the move requests
// whole (36 records), for their count word; refused names and sizes. The slide messages
// (41,008 bytes) are cut too: their blocks and count words are left to the whole tables.
const std::vector<FileCase>& SmallCases() {
  static const std::vector<FileCase> cases = [] {
    std::vector<FileCase> list;
    auto all = std::make_shared<StatePair>([] { return ot::AllFormats(); });
    for (int page = 0; page < ot::kPageCount; ++page) {
      const ot::TableUnit* unit = all->First->UnitOfPage(page);
      if (!unit) continue;
      // A table of any size (the input is the file), or a small one whose class adds to the
      // record engine (count words: a cut table would not have them), opens whole.
      const auto layouts = unit->Layouts();
      const bool small = std::all_of(layouts.begin(), layouts.end(), [](const auto& l) {
        return !l.AnySize() && static_cast<size_t>(l.FileSize) < kMaxOpenInput;
      });
      if (!dynamic_cast<const ot::RecordTable*>(unit) ||
          (small && typeid(*unit) != typeid(ot::RecordTable))) {
        for (const ot::Recognition& row : all->First->RecognitionTable())
          if (row.Page == page) list.emplace_back(row.Extension, row.Size, all);
        continue;
      }
      auto cut = std::make_shared<StatePair>([page] { return CutFormats(page); });
      for (const ot::Recognition& row : cut->First->RecognitionTable())
        list.emplace_back(row.Extension, row.Size, cut);
    }
    AddRefusedCases(list, all, false);
    return list;
  }();
  return cases;
}

// Every row of the recognition table at its own size, and the refused names and sizes: whole
// tables of up to 8,192 records, for the seeds and regressions only.
const std::vector<FileCase>& WholeCases() {
  static const std::vector<FileCase> cases = [] {
    std::vector<FileCase> list;
    auto all = std::make_shared<StatePair>([] { return ot::AllFormats(); });
    for (const ot::Recognition& row : all->First->RecognitionTable())
      list.emplace_back(row.Extension, row.Size, all);
    AddRefusedCases(list, all, true);
    return list;
  }();
  return cases;
}

// Without a stream: its buffer would be a large allocation for every input.
void Write(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Violated("cannot write a temporary file");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Violated("cannot write a temporary file");
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) Violated("cannot write a temporary file");
}

class FilePort : public ot::UserPort {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> ChooseFile(ot::FileDialog dialog) override {
    if (dialog == ot::FileDialog::Open) return path_;
    return std::nullopt;
  }
  void ShowMessage(std::string_view, std::string_view) override {}

 private:
  std::string path_;
};

// Opens the file into the state and returns what the open page's save step writes, or nullopt
// when the file was refused or its layout is not written.
std::optional<std::string> OpenAndSave(ot::TEditorState& state, const std::string& path,
                                       bool* opened) {
  FilePort port(path);
  *opened = ot::OpenBtnClick(state, port) == ot::OpenOutcome::Opened;
  if (!*opened) return std::nullopt;
  ot::TableUnit* unit = state.UnitOfPage(state.ActivePageIndex);
  if (!unit) Violated("an opened table has no unit");
  try {
    return unit->Save(state);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Violated("a table just opened does not save");
  }
}

// The first byte picks the case; the rest fills the file, repeated up to a fixed size.
void OpenThenSave(const std::vector<FileCase>& cases, const uint8_t* data, size_t size) {
  if (size == 0) return;
  const FileCase& c = cases[data[0] % cases.size()];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string content;
  if (c.Size < 0) {
    content.assign(rest);
  } else {
    content.assign(static_cast<size_t>(c.Size), '\0');
    for (size_t i = 0; !rest.empty() && i < content.size(); ++i) content[i] = rest[i % rest.size()];
  }
  const std::string& first = c.FirstPath;
  Write(first, content);
  bool opened = false;
  auto saved = OpenAndSave(*c.States->First, first, &opened);
  if (!saved) return;
  if (c.Size > 0 && saved->size() != static_cast<size_t>(c.Size))
    Violated("a fixed layout saved in another size");
  const std::string& second = c.SecondPath;
  Write(second, *saved);
  auto again = OpenAndSave(*c.States->Second, second, &opened);
  if (!opened) Violated("a saved table does not open again");
  if (!again || *again != *saved) Violated("saving is not stable");
}

}  // namespace

void CheckOpenThenSave(const uint8_t* data, size_t size) {
  if (size > kMaxOpenInput) return;
  OpenThenSave(SmallCases(), data, size);
}

void CheckWholeTableOpenThenSave(const uint8_t* data, size_t size) {
  OpenThenSave(WholeCases(), data, size);
}

namespace {

// Editor states for the whole run, and each page's grid as a new state has it: a check puts
// back a grid that an apply changed instead of building a state per input. The gate table is
// cut to a few records (CutDeclarationOf), so that a text can fill its grid.
struct States {
  ot::TEditorState onePass{CutFormats()}, rowsFirst{CutFormats()};
  std::vector<ot::StringGrid> fresh;  // by page
  std::vector<bool> changed;          // by page: the grids of the states differ from fresh
  States() {
    for (int page = 0; page <= ot::kMessagePage; ++page) {
      const ot::StringGrid* grid = onePass.GridOfPage(page);
      fresh.push_back(grid ? *grid : ot::StringGrid(1, 1));
    }
    changed.assign(fresh.size(), false);
  }
  void Reset(int page) {
    if (!changed[static_cast<size_t>(page)]) return;
    for (ot::TEditorState* state : {&onePass, &rowsFirst})
      *state->GridOfPage(page) = fresh[static_cast<size_t>(page)];
    changed[static_cast<size_t>(page)] = false;
  }
};

States& TheStates() {
  static States states;
  return states;
}

// A page's title row as grid text, so that an input may begin with it and reach the cells.
const std::string& TitleLine(int page, ot::GridFormat format, ot::GridEncoding encoding) {
  static std::map<std::tuple<int, ot::GridFormat, ot::GridEncoding>, std::string> lines;
  std::string& line = lines[{page, format, encoding}];
  if (line.empty()) {
    const int row = 0;
    const ot::StringGrid& grid = TheStates().fresh[static_cast<size_t>(page)];
    line = ot::WriteCellsText(grid, std::span<const int>(&row, 1), 0, grid.ColCount() - 1,
                              format, encoding);
  }
  return line;
}

// ApplyGridText, which reads the text in one pass and stops at the first row or column past
// the grid's shape, applies what ReadGridText and ApplyGridRows apply, and refuses what they
// refuse. read: what ReadGridText gives for the text, nullptr where it refuses it.
void CheckOnePassApply(std::string_view text, const ot::GridRows* read, int page,
                       ot::GridFormat format, ot::GridEncoding encoding) {
  States& states = TheStates();
  // A text longer than the page's grid text can be is refused for that alone: nothing to
  // compare with.
  if (text.size() > ot::MaxGridTextSize(states.onePass, page)) return;
  states.Reset(page);
  bool onePassApplied = true, rowsApplied = read != nullptr;
  try {
    ot::ApplyGridText(states.onePass, page, text, format, encoding);
  } catch (const ot::DataError&) {
    onePassApplied = false;
  }
  try {
    if (read) ot::ApplyGridRows(states.rowsFirst, page, *read);
  } catch (const ot::DataError&) {
    rowsApplied = false;
  }
  if (onePassApplied != rowsApplied)
    Violated("one-pass apply accepts other text than apply of rows does");
  const ot::StringGrid& a = *states.onePass.GridOfPage(page);
  const ot::StringGrid& b = *states.rowsFirst.GridOfPage(page);
  const ot::StringGrid& fresh = states.fresh[static_cast<size_t>(page)];
  if (a.RowCount() != b.RowCount()) Violated("one-pass apply gives another row count");
  // A refused text changes no cell: the grids are still the fresh ones, compared by their
  // shape only (the cells are compared after every text applied).
  if (!onePassApplied) {
    if (a.RowCount() != fresh.RowCount()) Violated("a refused text changed the grid");
    return;
  }
  states.changed[static_cast<size_t>(page)] = true;
  for (int r = 0; r < a.RowCount(); ++r)
    for (int c = 0; c < a.ColCount(); ++c)
      if (a.Cells(c, r) != b.Cells(c, r)) Violated("one-pass apply gives other cells");
  // What was applied saves, or a number cell stops the save with a message.
  try {
    (void)states.onePass.UnitOfPage(page)->Save(states.onePass);
  } catch (const ot::ConversionError&) {
  }
}

}  // namespace

void CheckGridText(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxGridTextInput + 1) return;
  // The first byte picks the format, the encoding, the page and whether the page's title row
  // goes before the text.
  const auto format = data[0] & 1 ? ot::GridFormat::Tsv : ot::GridFormat::Csv;
  const auto encoding = data[0] & 2 ? ot::GridEncoding::Gbk : ot::GridEncoding::Utf8;
  const int page = data[0] & 4 ? ot::kMessagePage : ot::kGatePage;
  const bool titled = (data[0] & 8) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<ot::GridRows> read;
  try {
    read = ot::ReadGridText(text, format, encoding);
  } catch (const ot::DataError&) {
  }
  if (!titled) {
    CheckOnePassApply(text, read ? &*read : nullptr, page, format, encoding);
  } else {
    // The text after the page's title row reaches the cells. Read, it is the title row and
    // the rows of the text, unless the text began with a byte-order mark.
    std::string withTitles = TitleLine(page, format, encoding);
    withTitles += text;
    std::optional<ot::GridRows> titledRead;
    if (encoding == ot::GridEncoding::Utf8 && text.starts_with("\xEF\xBB\xBF")) {
      try {
        titledRead = ot::ReadGridText(withTitles, format, encoding);
      } catch (const ot::DataError&) {
      }
    } else if (read) {
      const ot::StringGrid& fresh = TheStates().fresh[static_cast<size_t>(page)];
      titledRead.emplace().reserve(read->size() + 1);
      titledRead->emplace_back();
      for (int c = 0; c < fresh.ColCount(); ++c) titledRead->back().emplace_back(fresh.Cells(c, 0));
      titledRead->insert(titledRead->end(), read->begin(), read->end());
    }
    CheckOnePassApply(withTitles, titledRead ? &*titledRead : nullptr, page, format, encoding);
  }
  if (!read) return;
  std::string written;
  try {
    written = ot::WriteRowsText(*read, format, encoding);
  } catch (const ot::DataError&) {
    Violated("cells that were read cannot be written");
  }
  ot::GridRows again;
  try {
    again = ot::ReadGridText(written, format, encoding);
  } catch (const ot::DataError&) {
    Violated("written grid text cannot be read");
  }
  if (again != *read) Violated("grid text does not round-trip");
}

namespace {

// The conversion written from its rules with other means: accept or reject, and the value.
std::optional<int32_t> Reference(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  s.remove_prefix(i);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  const std::string_view digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  if (s.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
  const size_t nz = s.find_first_not_of('0');
  const std::string significant(nz == std::string_view::npos ? "0" : s.substr(nz));
  if (significant.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  const unsigned long long v = std::stoull(significant, nullptr, base);
  if (base == 16) {
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(negative ? 0u - u : u);
  }
  const long long signedValue = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(signedValue);
}

}  // namespace

void CheckIntegerConversion(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Reference(text);
  std::optional<int32_t> got;
  try {
    got = ot::StrToInt(text);
  } catch (const ot::ConversionError& e) {
    if (e.CellText != text) Violated("the conversion error does not carry the cell text");
  }
  if (got != expected) Violated("the integer conversion disagrees with the reference");
}

std::vector<std::string> Seeds(const std::string& target) {
  std::vector<std::string> seeds;
  if (target == "open" || target == "wholetable") {
    const size_t cases = (target == "open" ? SmallCases() : WholeCases()).size();
    for (size_t i = 0; i < cases; ++i) {
      std::string plain = "0123456789ABCDEFGHIJ";
      std::string seed(1, static_cast<char>(i));
      ot::ScrambleRecords(reinterpret_cast<uint8_t*>(plain.data()),
                          reinterpret_cast<const uint8_t*>(plain.data()),
                          static_cast<int32_t>(plain.size()), 9);
      seeds.push_back(seed + plain);
      seeds.push_back(seed);
      // A small message file: a 28-byte header, then entries of a head and a text.
      std::string message(28, 'H');
      for (int e = 0; e < 3; ++e) {
        message += std::string{static_cast<char>(e), 1, 3, 0};
        message += std::string("abc");
      }
      seeds.push_back(seed + message);
    }
  } else if (target == "gridtext") {
    // Each text in every format, encoding and page, with and without the title row before
    // it; then each page's whole grid as a new state has it.
    for (const char* text : {"a,b\r\nc,d\r\n", "\"x,y\",\"q\"\"\"\n1,2\n", "a\tb\n\"c\"\td\n",
                             "\xEF\xBB\xBF编号,标记\n0,1\n", " 7 , 8\n", "", "\n\n", "a,\"b\n"})
      for (int how = 0; how < 16; ++how) seeds.push_back(static_cast<char>(how) + std::string(text));
    for (int how = 0; how < 8; ++how) {
      const auto format = how & 1 ? ot::GridFormat::Tsv : ot::GridFormat::Csv;
      const auto encoding = how & 2 ? ot::GridEncoding::Gbk : ot::GridEncoding::Utf8;
      const int page = how & 4 ? ot::kMessagePage : ot::kGatePage;
      ot::StringGrid grid = TheStates().fresh[static_cast<size_t>(page)];
      for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColCount(); ++c) grid.Cells(c, r) = std::to_string(r + c);
      seeds.push_back(static_cast<char>(how) + ot::WriteGridText(grid, format, encoding));
    }
  } else if (target == "intconv") {
    seeds = {"0", " 7", "-2147483648", "2147483647", "$FF", "0xff", "-$10", "7 ", "", "abc",
             "2147483648", "$100000000", "+", "0x"};
  }
  return seeds;
}

}  // namespace otfuzz
