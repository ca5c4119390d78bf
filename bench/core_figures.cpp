// SPDX-License-Identifier: GPL-3.0-or-later
// Core benchmarks on the largest table, the item table's Kor 1.02B layout (8192 records of
// 84 bytes, as its declaration gives them), each against its baseline in the same run.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "figures.h"
#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/grid_search.h"
#include "frame/gridtext.h"
#include "frame/scramble.h"
#include "frame/spreadsheet.h"
#include "frame/user_port.h"

extern char** environ;

namespace otbench {

double CpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

Rounds Alternate(const std::function<void()>& figure, const std::function<void()>& baseline,
                 int rounds, double roundMicroseconds) {
  // How many runs fill a round, from one run of each (which also warms them up).
  auto runsFor = [&](const std::function<void()>& f) {
    const double start = CpuMicroseconds();
    f();
    const double once = std::max(CpuMicroseconds() - start, 0.01);
    return std::max(1, static_cast<int>(roundMicroseconds / once));
  };
  const int figureRuns = runsFor(figure), baselineRuns = runsFor(baseline);
  auto perRun = [](const std::function<void()>& f, int runs) {
    const double start = CpuMicroseconds();
    for (int i = 0; i < runs; ++i) f();
    return (CpuMicroseconds() - start) / runs;
  };
  Rounds r;
  for (int i = 0; i < rounds; ++i) {
    r.values.push_back(perRun(figure, figureRuns));
    r.baselines.push_back(perRun(baseline, baselineRuns));
  }
  return r;
}

const ot::RecordLayout& LayoutOf(int page, std::string_view name) {
  static const ot::TEditorState state{ot::AllFormats()};
  if (const ot::TableUnit* unit = state.UnitOfPage(page))
    for (const ot::RecordLayout& l : unit->Layouts())
      if (l.Name == name) return l;
  throw std::runtime_error("no layout " + std::string(name) + " on page " + std::to_string(page));
}

const ot::RecordLayout& Kor() { return LayoutOf(ot::kItemPage, "Kor 1.02B"); }

namespace {

// The item table's 99B+/1.x layout, against which the scaling of Open is measured.
const ot::RecordLayout& OneX() { return LayoutOf(ot::kItemPage, "99B+, 1.x"); }

// The index of one of a unit's layouts, as Open takes it.
int IndexOf(const ot::TableUnit& unit, const ot::RecordLayout& layout) {
  const auto layouts = unit.Layouts();
  for (size_t i = 0; i < layouts.size(); ++i)
    if (&layouts[i] == &layout) return static_cast<int>(i);
  throw std::runtime_error("not a layout of this table: " + std::string(layout.Name));
}

// Where a field lies in a record.
struct Span {
  int offset;
  int width;
};

// The number fields and the text fields of a layout, in record order.
struct FieldSpans {
  std::vector<Span> numbers, texts;
};
FieldSpans SpansOf(const ot::RecordLayout& layout) {
  FieldSpans spans;
  for (const ot::Field& f : layout.Fields) {
    if (f.IsNumber()) spans.numbers.push_back({f.Offset, f.Width});
    if (f.Kind == ot::FieldKind::Text) spans.texts.push_back({f.Offset, f.Width});
  }
  return spans;
}

std::vector<uint8_t> PlainImage(const ot::RecordLayout& layout) {
  std::vector<uint8_t> image(static_cast<size_t>(layout.FileSize));
  uint32_t x = 2463534242u;
  for (auto& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  // Names of ordinary length (12 letters and a NUL) and short texts full of letters, as the
  // text fields of real tables hold them.
  const FieldSpans spans = SpansOf(layout);
  for (int i = 0; i < layout.Records; ++i) {
    const int r = layout.RecordStart + i * layout.RecordLength;
    for (const Span& t : spans.texts) {
      const int letters = std::min(t.width, 12);
      for (int i = 0; i < letters; ++i)
        image[static_cast<size_t>(r + t.offset + i)] = static_cast<uint8_t>('a' + (r + i) % 26);
      if (letters < t.width) image[static_cast<size_t>(r + t.offset + letters)] = 0;
    }
  }
  return image;
}

void Scramble(const ot::RecordLayout& layout, uint8_t* image) {
  const ot::ScrambledRange& s = layout.Scrambled;
  ot::ScrambleRecords(image + s.Start, image + s.Start, s.Count, s.RecordLength);
}

std::vector<uint8_t> ScrambledImage(const ot::RecordLayout& layout) {
  auto image = PlainImage(layout);
  Scramble(layout, image.data());
  return image;
}

ot::TableUnit& ItemUnit(ot::TEditorState& state) {
  ot::TableUnit* unit = state.UnitOfPage(ot::kItemPage);
  if (!unit) throw std::runtime_error("the item table is not built");
  return *unit;
}

// The most bytes one record's cells take in a flat buffer: the row number's and each
// number's digits or each text's bytes, a NUL after each.
size_t CellBytes(const FieldSpans& spans) {
  size_t bytes = 12 * (1 + spans.numbers.size());
  for (const Span& t : spans.texts) bytes += static_cast<size_t>(t.width) + 1;
  return bytes;
}

unsigned NumberAt(const uint8_t* p, int width) {
  return width == 1 ? p[0] : width == 2 ? unsigned(p[0] | p[1] << 8) : ot::GetU32(p);
}

// Each figure and baseline as a piece of work that runs once per call, for the Google
// Benchmark runs and the figures' alternate rounds alike.

// The core's open step of an item table of one layout, into the grid.
struct OpenStep {
  ot::TEditorState state{ot::AllFormats()};
  ot::TableUnit& unit = ItemUnit(state);
  std::vector<uint8_t> file, image;
  int layout;
  explicit OpenStep(const ot::RecordLayout& l = Kor())
      : file(ScrambledImage(l)), image(file.size()), layout(IndexOf(unit, l)) {}
  void operator()() {
    std::memcpy(image.data(), file.data(), file.size());
    unit.Open(state, image, layout);
    benchmark::ClobberMemory();
  }
};

// Baseline of Open: descramble the same bytes and format the same fields with to_chars into
// one flat buffer.
struct OpenBaseline {
  const ot::RecordLayout& layout = Kor();
  const FieldSpans spans = SpansOf(layout);
  std::vector<uint8_t> file = ScrambledImage(layout);
  std::vector<uint8_t> image = std::vector<uint8_t>(file.size());
  std::vector<char> flat = std::vector<char>(static_cast<size_t>(layout.Records) * CellBytes(spans));
  void operator()() {
    std::memcpy(image.data(), file.data(), file.size());
    Scramble(layout, image.data());
    char* out = flat.data();
    for (int r = 0; r < layout.Records; ++r) {
      const uint8_t* rec = image.data() + static_cast<size_t>(r) * layout.RecordLength;
      out = std::to_chars(out, out + 8, r % layout.NumberBlock).ptr;
      *out++ = '\0';
      for (const Span& t : spans.texts) {
        const size_t n = strnlen(reinterpret_cast<const char*>(rec + t.offset), t.width);
        std::memcpy(out, rec + t.offset, n);
        out += n;
        *out++ = '\0';
      }
      for (const Span& f : spans.numbers) {
        out = std::to_chars(out, out + 12, NumberAt(rec + f.offset, f.width)).ptr;
        *out++ = '\0';
      }
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
};

// The core's save step of the Kor 1.02B item table, in memory.
struct SaveStep {
  ot::TEditorState state{ot::AllFormats()};
  ot::TableUnit& unit = ItemUnit(state);
  SaveStep() {
    auto image = ScrambledImage(Kor());
    unit.Open(state, image, IndexOf(unit, Kor()));
    state.ActivePageIndex = ot::kItemPage;
  }
  void operator()() {
    auto bytes = unit.Save(state);
    benchmark::DoNotOptimize(bytes);
  }
};

// Baseline of Save: from_chars of the same texts from one flat buffer, the fields stored, and
// one XOR pass over a copy.
struct SaveBaseline {
  const ot::RecordLayout& layout = Kor();
  const FieldSpans spans = SpansOf(layout);
  std::vector<uint8_t> image = PlainImage(layout);
  std::string flat;
  SaveBaseline() {
    for (int r = 0; r < layout.Records; ++r) {
      const uint8_t* rec = image.data() + static_cast<size_t>(r) * layout.RecordLength;
      for (const Span& f : spans.numbers) {
        flat += std::to_string(NumberAt(rec + f.offset, f.width));
        flat += '\0';
      }
    }
  }
  void operator()() {
    const char* p = flat.data();
    const char* end = flat.data() + flat.size();
    for (int r = 0; r < layout.Records; ++r) {
      uint8_t* rec = image.data() + static_cast<size_t>(r) * layout.RecordLength;
      for (const Span& f : spans.numbers) {
        unsigned v = 0;
        auto res = std::from_chars(p, end, v);
        p = res.ptr + 1;
        for (int i = 0; i < f.width; ++i) rec[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
    std::string out(image.begin(), image.end());
    Scramble(layout, reinterpret_cast<uint8_t*>(out.data()));
    benchmark::DoNotOptimize(out);
  }
};

// The bytes of the Kor 1.02B table and room for a copy, both on a cache line's start: where
// the heap happens to put them, a scramble or a copy loads across line boundaries in one run
// and not in the next, which moved the figure by a fifth between runs.
struct LineAlignedCopy {
  static constexpr std::align_val_t kLine{64};
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete[](p, kLine); }
  };
  using Buffer = std::unique_ptr<uint8_t[], Free>;
  static Buffer Make(size_t n) { return Buffer(new (kLine) uint8_t[n]); }
  size_t size;
  Buffer src, dst;
  LineAlignedCopy() {
    const std::vector<uint8_t> image = PlainImage(Kor());
    size = image.size();
    src = Make(size);
    dst = Make(size);
    std::memcpy(src.get(), image.data(), size);
    std::memset(dst.get(), 0, size);
  }
};

// ScrambleRecords over the Kor 1.02B table, and memcpy of the same bytes as its baseline.
struct ScrambleRun : LineAlignedCopy {
  void operator()() {
    ot::ScrambleRecords(dst.get(), src.get(), static_cast<int32_t>(size), Kor().RecordLength);
    benchmark::ClobberMemory();
  }
};
struct MemcpyRun : LineAlignedCopy {
  void operator()() {
    std::memcpy(dst.get(), src.get(), size);
    benchmark::ClobberMemory();
  }
};

// Find of a text that no cell holds, case folded: every data cell of the grid is compared.
struct FindMiss {
  OpenStep open{Kor()};
  FindMiss() { open(); }
  void operator()() {
    auto found = ot::FindCell(open.state.ItemStrGrid, "zzq", {1, 1}, true, {});
    benchmark::DoNotOptimize(found);
  }
};

// Baseline of Find: a plain substring search through the same cells.
struct FindBaseline {
  OpenStep open{Kor()};
  FindBaseline() { open(); }
  void operator()() {
    const ot::StringGrid& grid = open.state.ItemStrGrid;
    int hits = 0;
    for (int r = 1; r < grid.RowCount(); ++r)
      for (int c = 1; c < grid.ColCount(); ++c)
        hits += std::string_view(grid.Cells(c, r)).find("zzq") != std::string_view::npos;
    benchmark::DoNotOptimize(hits);
  }
};

// The Kor 1.02B item grid as ot-table dump and apply see it: opened, with the columns that
// hold numbers.
struct KorGrid {
  OpenStep open{Kor()};
  std::vector<bool> numbers;
  KorGrid() {
    open();
    open.state.ActivePageIndex = ot::kItemPage;
    numbers = ot::NumberColumnsOfPage(open.state, ot::kItemPage);
  }
  const ot::StringGrid& Grid() const { return open.state.ItemStrGrid; }
};

// The workbook dump of the grid, in memory.
struct SheetDump {
  KorGrid kor;
  void operator()() {
    std::string bytes = ot::WriteGridWorkbook(kor.open.state, ot::kItemPage);
    benchmark::DoNotOptimize(bytes);
  }
};

// Floor of the workbook dump: libxlsxwriter writing the same cells, already converted (UTF-8
// texts, numbers as doubles), into a file in memory, and the bytes read back; no widths, no
// formats.
struct SheetDumpFloor {
  struct Cell {
    lxw_row_t row;
    lxw_col_t col;
    bool number;
    double value;
    std::string text;
  };
  std::vector<Cell> cells;
  SheetDumpFloor() {
    const KorGrid kor;
    const ot::StringGrid& grid = kor.Grid();
    for (int r = 0; r < grid.RowCount(); ++r)
      for (int c = 0; c < grid.ColCount(); ++c) {
        const std::string_view cell = grid.Cells(c, r);
        if (cell.empty()) continue;
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (r > 0 && kor.numbers[static_cast<size_t>(c)])
          cells.push_back({row, col, true, std::stod(std::string(cell)), {}});
        else
          cells.push_back({row, col, false, 0, ot::Cp936ToUtf8Lossy(cell)});
      }
  }
  void operator()() {
    const int fd = ::memfd_create("floor.xlsx", MFD_CLOEXEC);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (const Cell& c : cells) {
      if (c.number)
        worksheet_write_number(sheet, c.row, c.col, c.value, nullptr);
      else
        worksheet_write_string(sheet, c.row, c.col, c.text.c_str(), nullptr);
    }
    workbook_close(workbook);
    std::string bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), 0) < 0) throw std::runtime_error("pread");
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
};

// The workbook apply: the dump read back into the grid, as ot-table apply reads it.
struct SheetApply {
  KorGrid kor;
  const std::string bytes = ot::WriteGridWorkbook(kor.open.state, ot::kItemPage);
  void operator()() {
    ot::ApplyGridRows(kor.open.state, ot::kItemPage,
                      ot::ReadGridWorkbook(bytes, kor.open.state, ot::kItemPage));
    benchmark::ClobberMemory();
  }
};

// Floor of the workbook apply: minizip unpacking the shared strings and the sheet of the same
// workbook from memory and expat reading every cell's value into a string, nothing else.
struct SheetApplyFloor {
  struct Values {
    std::vector<std::string> values;
    bool inValue = false;
    static void Start(void* data, const XML_Char* name, const XML_Char**) {
      auto* v = static_cast<Values*>(data);
      const std::string_view n(name);
      if (n == "v" || n == "t") {
        v->values.emplace_back();
        v->inValue = true;
      }
    }
    static void End(void* data, const XML_Char*) { static_cast<Values*>(data)->inValue = false; }
    static void Text(void* data, const XML_Char* text, int length) {
      auto* v = static_cast<Values*>(data);
      if (v->inValue) v->values.back().append(text, static_cast<size_t>(length));
    }
  };
  struct Memory {
    std::string_view bytes;
    uint64_t at = 0;
  };
  const std::string bytes = [] {
    const KorGrid kor;
    return ot::WriteGridWorkbook(kor.open.state, ot::kItemPage);
  }();
  Memory memory{bytes};
  zlib_filefunc64_def functions{
      [](voidpf opaque, const void*, int) -> voidpf {
        static_cast<Memory*>(opaque)->at = 0;
        return opaque;
      },
      [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
        auto* m = static_cast<Memory*>(stream);
        const uint64_t n = std::min<uint64_t>(size, m->bytes.size() - m->at);
        std::memcpy(buffer, m->bytes.data() + m->at, n);
        m->at += n;
        return static_cast<uLong>(n);
      },
      [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; },
      [](voidpf, voidpf stream) -> ZPOS64_T { return static_cast<Memory*>(stream)->at; },
      [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        auto* m = static_cast<Memory*>(stream);
        const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? m->at
                              : origin == ZLIB_FILEFUNC_SEEK_END ? m->bytes.size()
                                                                 : 0;
        m->at = base + offset;
        return 0;
      },
      [](voidpf, voidpf) { return 0; },
      [](voidpf, voidpf) { return 0; },
      &memory};

  static std::string Part(unzFile zip, const char* name) {
    std::string part;
    if (unzLocateFile(zip, name, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return part;
    char buffer[65536];
    for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
      part.append(buffer, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    return part;
  }
  void operator()() {
    unzFile zip = unzOpen2_64("", &functions);
    Values values;
    for (const char* name : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
      const std::string xml = Part(zip, name);
      XML_Parser parser = XML_ParserCreate(nullptr);
      XML_SetUserData(parser, &values);
      XML_SetElementHandler(parser, Values::Start, Values::End);
      XML_SetCharacterDataHandler(parser, Values::Text);
      XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1);
      XML_ParserFree(parser);
    }
    unzClose(zip);
    benchmark::DoNotOptimize(values.values);
  }
};

template <typename Work, typename... Args>
void Bench(benchmark::State& st, Args&&... args) {
  Work work{std::forward<Args>(args)...};
  for (auto _ : st) work();
}

void BM_OpenKor(benchmark::State& st) { Bench<OpenStep>(st); }
void BM_OpenOneX(benchmark::State& st) { Bench<OpenStep>(st, OneX()); }
void BM_OpenBaseline(benchmark::State& st) { Bench<OpenBaseline>(st); }
void BM_SaveKor(benchmark::State& st) { Bench<SaveStep>(st); }
void BM_SaveBaseline(benchmark::State& st) { Bench<SaveBaseline>(st); }
void BM_Scramble(benchmark::State& st) { Bench<ScrambleRun>(st); }
void BM_Memcpy(benchmark::State& st) { Bench<MemcpyRun>(st); }
void BM_FindMissKor(benchmark::State& st) { Bench<FindMiss>(st); }
void BM_FindBaseline(benchmark::State& st) { Bench<FindBaseline>(st); }
void BM_SheetDumpKor(benchmark::State& st) { Bench<SheetDump>(st); }
void BM_SheetDumpFloor(benchmark::State& st) { Bench<SheetDumpFloor>(st); }
void BM_SheetApplyKor(benchmark::State& st) { Bench<SheetApply>(st); }
void BM_SheetApplyFloor(benchmark::State& st) { Bench<SheetApplyFloor>(st); }

#define OT_BENCH(fn) BENCHMARK(fn)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
OT_BENCH(BM_OpenKor);
OT_BENCH(BM_OpenOneX);
OT_BENCH(BM_OpenBaseline);
OT_BENCH(BM_SaveKor);
OT_BENCH(BM_SaveBaseline);
OT_BENCH(BM_Scramble);
OT_BENCH(BM_Memcpy);
OT_BENCH(BM_FindMissKor);
OT_BENCH(BM_FindBaseline);
OT_BENCH(BM_SheetDumpKor);
OT_BENCH(BM_SheetDumpFloor);
OT_BENCH(BM_SheetApplyKor);
OT_BENCH(BM_SheetApplyFloor);

// The figure of a piece of work against its baseline, timed in alternate rounds, when it is
// selected.
template <typename Work, typename Baseline>
void AddPaired(std::vector<Figure>& figures, const std::string& name, double target, int rounds = 21) {
  if (!Selected(name)) return;
  Work work;
  Baseline baseline;
  const Rounds r = Alternate(std::ref(work), std::ref(baseline), rounds);
  figures.push_back(FromRounds(name, r.values, r.baselines, target, "us"));
}

}  // namespace

std::string BenchMessageFile(size_t bytes) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ot-bench-" + std::to_string(bytes) + ".wtf")).string();
  // The header, then empty entries: each its head alone (the fields before the text), its
  // serial counting up and its type 1.
  const ot::RecordLayout& layout = LayoutOf(ot::kMessagePage, "one layout");
  const ot::Field& serial = layout.Fields[0];
  const ot::Field& type = layout.Fields[1];
  size_t head = 0;
  for (const ot::Field& f : layout.Fields)
    if (f.Kind == ot::FieldKind::Text) head = static_cast<size_t>(f.Offset);
  const size_t header = static_cast<size_t>(layout.RecordStart);
  std::string file(header, '\0');
  const size_t entries = (bytes - header) / head;
  file.reserve(header + head * entries);
  for (size_t i = 0; i < entries; ++i) {
    std::string entry(head, '\0');
    entry[static_cast<size_t>(serial.Offset)] = static_cast<char>(i & 0xFF);
    entry[static_cast<size_t>(type.Offset)] = static_cast<char>(1);
    file += entry;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  return path;
}

std::string BenchTableFile(const ot::RecordLayout& layout) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ot-bench-" + std::to_string(layout.FileSize) + ".bmd")).string();
  const auto image = ScrambledImage(layout);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return path;
}

const BenchFolder& ClientFolder() {
  static const BenchFolder folder = [] {
    BenchFolder f;
    f.path = (std::filesystem::temp_directory_path() / "ot-bench-folder").string();
    std::filesystem::remove_all(f.path);
    std::filesystem::create_directories(f.path);
    const ot::TEditorState state{ot::AllFormats()};
    for (int page = 0; page < ot::kPageCount; ++page) {
      const ot::TableUnit* unit = state.UnitOfPage(page);
      if (!unit) continue;
      const std::string path = (std::filesystem::path(f.path) / std::string(unit->FileName())).string();
      if (page == ot::kMessagePage) {
        std::filesystem::copy_file(BenchMessageFile(1u << 20), path);
        f.files.push_back(path);
        continue;
      }
      const ot::RecordLayout* largest = nullptr;
      for (const ot::RecordLayout& l : unit->Layouts())
        if (!largest || l.FileSize > largest->FileSize) largest = &l;
      if (!largest) continue;
      std::vector<uint8_t> image = PlainImage(*largest);
      // Every reference names record 1, which every table of the folder has.
      for (int i = 0; i < largest->Records; ++i)
        for (const ot::Field& field : largest->Fields)
          if (field.References >= 0)
            for (int b = 0; b < field.Width; ++b)
              image[static_cast<size_t>(largest->RecordStart + i * largest->RecordLength + field.Offset + b)] =
                  b == 0 ? 1 : 0;
      Scramble(*largest, image.data());
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
      f.files.push_back(path);
    }
    return f;
  }();
  return folder;
}

// The kernel counts into a child's peak the memory of the process it was forked from, up to
// its exec; so the child is started from a fresh, small ot-bench (--measure-peak), which
// forks, execs the command and prints the peak in KiB that wait4 reports.
double PeakMemoryMiB(const std::vector<std::string>& args) {
  std::vector<std::string> copy = {"/proc/self/exe", "--measure-peak"};
  copy.insert(copy.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (std::filesystem::temp_directory_path() / "ot-bench-peak.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  std::ifstream in(out);
  double kib = 0;
  in >> kib;
  return kib / 1024.0;
}

int MeasurePeakChild(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

// Processor microseconds (user and system) of one run of argv, standard output to
// /dev/null: steadier than its wall time on a shared machine.
double ChildMicroseconds(const std::vector<std::string>& args) {
  std::string command;
  for (const auto& a : args) command += a + " ";
  command += ">/dev/null";
  auto used = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return us(u.ru_utime) + us(u.ru_stime);
  };
  const double before = used();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return used() - before;
}

namespace {

// A message file of `bytes` bytes (rounded down to whole entries) of empty entries, and the
// grid text that `ot-table dump` writes of it, for apply to read back.
struct MessageFiles {
  std::string table;
  std::string grid;
};

MessageFiles EmptyMessageFiles(size_t bytes) {
  const auto dir = std::filesystem::temp_directory_path();
  MessageFiles f{BenchMessageFile(bytes),
                 (dir / ("ot-bench-" + std::to_string(bytes) + ".csv")).string()};
  const std::string dump = std::string(OT_TABLE_PATH) + " dump " + f.table + " -o " + f.grid;
  if (std::system(dump.c_str()) != 0) throw std::runtime_error("cannot dump " + f.table);
  return f;
}

// 50 MB of bare line feeds: a grid text that apply refuses (far too many rows for a gate
// table), read in full or not.
std::string RefusedGridText() {
  const std::string path = (std::filesystem::temp_directory_path() / "ot-bench-lf.csv").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(50u << 20, '\n');
  return path;
}

}  // namespace

double CoreOpensMicroseconds(const std::vector<std::string>& files) {
  struct Port : ot::UserPort {
    std::string path;
    std::optional<std::string> ChooseFile(ot::FileDialog) override { return path; }
    void ShowMessage(std::string_view, std::string_view) override {}
  };
  ot::TEditorState state{ot::AllFormats()};
  Port port;
  const double start = CpuMicroseconds();
  for (const std::string& file : files) {
    port.path = file;
    if (ot::OpenBtnClick(state, port) != ot::OpenOutcome::Opened) throw std::runtime_error("cannot open " + file);
  }
  return CpuMicroseconds() - start;
}

std::vector<Figure> CoreFigures() {
  std::vector<Figure> figures;
  AddPaired<OpenStep, OpenBaseline>(figures, "core Open of the Kor 1.02B item table into the grid", 2.0);
  AddPaired<SaveStep, SaveBaseline>(figures, "core Save of the Kor 1.02B item table (in memory)", 2.0);
  // Some 25 microseconds a run, bound by memory: what else the machine does moves single rounds
  // most, so this pair takes three times the rounds.
  AddPaired<ScrambleRun, MemcpyRun>(figures,
                                    "ScrambleRecords over " + std::to_string(Kor().FileSize) +
                                        " bytes, record length " + std::to_string(Kor().RecordLength),
                                    1.5, 63);
  AddPaired<FindMiss, FindBaseline>(figures, "Find of a missing text across the Kor 1.02B item grid", 3.0);
  AddPaired<SheetDump, SheetDumpFloor>(
      figures, "xlsx dump of the Kor 1.02B item grid (against libxlsxwriter alone)", 1.5);
  AddPaired<SheetApply, SheetApplyFloor>(
      figures, "xlsx apply of the Kor 1.02B item grid (against minizip and expat alone)", 1.5);
  const std::string scaling = "scaling: Open time per byte, Kor 1.02B over 1.x";
  if (Selected(scaling)) {
    // Nanoseconds per byte of each layout's Open.
    OpenStep kor(Kor()), oneX(OneX());
    Rounds r = Alternate(std::ref(kor), std::ref(oneX));
    for (double& v : r.values) v *= 1000.0 / Kor().FileSize;
    for (double& v : r.baselines) v *= 1000.0 / OneX().FileSize;
    figures.push_back(FromRounds(scaling, r.values, r.baselines, 1.3, "ns/B"));
  }
  const std::string dumpPeak = "peak memory of ot-table dump of the Kor 1.02B item table";
  if (Selected(dumpPeak)) {
    const std::string file = BenchTableFile(Kor());
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) peaks.push_back(PeakMemoryMiB({OT_TABLE_PATH, "dump", file}));
    figures.push_back({dumpPeak, Median(peaks), 0, 40.0, "MiB"});
  }
  const std::string out = (std::filesystem::temp_directory_path() / "ot-bench-out.wtf").string();
  const std::string applyPeak = "peak memory of ot-table apply of an 8 MiB message file of empty entries";
  const std::string applyTime = "time per entry of ot-table apply, 8 MiB message file over 1 MiB";
  if (Selected(applyPeak) || Selected(applyTime)) {
    const MessageFiles large = EmptyMessageFiles(8u << 20);
    const MessageFiles small = EmptyMessageFiles(1u << 20);
    figures.push_back({applyPeak, PeakMemoryMiB({OT_TABLE_PATH, "apply", large.table, large.grid, "-o", out}),
                       0, 160.0, "MiB"});
    // Processor microseconds per KiB of each, the two files applied in turn.
    std::vector<double> perLarge, perSmall;
    for (int i = 0; i < 9; ++i) {
      perLarge.push_back(ChildMicroseconds({OT_TABLE_PATH, "apply", large.table, large.grid, "-o", out}) /
                         (8 << 10));
      perSmall.push_back(ChildMicroseconds({OT_TABLE_PATH, "apply", small.table, small.grid, "-o", out}) /
                         (1 << 10));
    }
    figures.push_back(FromRounds(applyTime, perLarge, perSmall, 1.3, "us/KiB"));
  }
  const std::string check = "ot-table check of a client folder of every table, against the core Opens of its files";
  if (Selected(check)) {
    const BenchFolder& folder = ClientFolder();
    std::vector<double> checks, opens;
    for (int i = 0; i < 9; ++i) {
      checks.push_back(ChildMicroseconds({OT_TABLE_PATH, "check", folder.path}) / 1e3);
      // The Opens start on memory given back to the system, as a new process's do: the heap
      // of the rounds before would spare them the first touch of every page check pays for.
      malloc_trim(0);
      opens.push_back(CoreOpensMicroseconds(folder.files) / 1e3);
    }
    figures.push_back(FromRounds(check, checks, opens, 1.5, "ms"));
  }
  const std::string refused = "peak memory of ot-table apply of 50 MB of refused grid text";
  if (Selected(refused)) {
    const std::string lf = RefusedGridText();
    const std::string gate = BenchTableFile(LayoutOf(ot::kGatePage, "97 to 99B+"));
    // Refused: the measuring child reports no peak for a failing command, so run it through sh.
    const double peak = PeakMemoryMiB(
        {"/bin/sh", "-c", std::string(OT_TABLE_PATH) + " apply " + gate + " " + lf + " -o " + out + " ; true"});
    figures.push_back({refused, peak, 0, 3.0 * 50 + 40.0, "MiB"});
  }
  return figures;
}

}  // namespace otbench
