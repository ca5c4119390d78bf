// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/table_diff.h"

#include <algorithm>
#include <map>
#include <span>

#include "frame/cells.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/gridtext.h"
#include "frame/row_alignment.h"

namespace ot {
namespace {

using Bytes = std::span<const uint8_t>;

// One side of the comparison: a page's grid, its fields and its descrambled file.
struct Side {
  // Every member is a reference or a view into state and its file image, so a Side must not
  // outlive them.
  const TEditorState& state;
  int page;
  const TableUnit& unit;
  const StringGrid& grid;
  const RecordLayout& layout;
  Bytes image;

  // Row 0 is the header, so data rows are 1 to Rows().
  int Rows() const { return grid.RowCount() - 1; }
  // nullopt when the unit has no bytes for that row.
  std::optional<Bytes> Record(int row) const { return unit.RecordBytes(state, row); }
};

// Bytes outside the records, keyed by what lies before them: 0 before the first record
// (the header), a row after that row, kTrailer after the last record.
constexpr int kTrailer = -1;
using Regions = std::map<int, Bytes>;

// If two runs share a key, the later run overwrites the earlier one.
Regions RegionsOf(const Side& side) {
  Regions regions;
  for (const OutsideBytes& run : BytesOutsideRecords(side.state, side.page))
    regions[run.Last ? kTrailer : run.After] = side.image.subspan(run.Start, run.Length);
  return regions;
}

// Uppercase digit pairs separated by single spaces: {0x0A, 0xFF} gives "0A FF", and an empty span
// gives "".
std::string Hex(Bytes bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

std::string RecordLabel(const Side& side, int row) { return RecordName(side.state, side.page, row); }

// Whether each byte of a record is shown by a column in any of the records given (the same
// record in several files): a number field's bytes, a text field's bytes up to its
// terminator in any of them, and the bytes of a column that the table computes itself
// (declared with a width but no kind).
void MarkShown(std::span<const Field> fields, std::initializer_list<Bytes> records,
               std::vector<uint8_t>& shown) {
  size_t size = 0;
  for (Bytes r : records) size = std::max(size, r.size());
  // The mask is as long as the longest record. A byte beyond a shorter record stays unmarked and
  // so shows up as a difference.
  shown.assign(size, 0);
  for (const Field& f : fields) {
    // A field with a width but no text or number kind is still marked in full, since its column is
    // computed.
    if (f.Width <= 0) continue;
    const auto begin = static_cast<size_t>(f.Offset);
    auto end = begin + static_cast<size_t>(f.Width);
    if (f.Kind == FieldKind::Text) {
      // The text and its terminator, where the field holds one.
      auto textShown = [&](Bytes r) -> size_t {
        if (begin >= r.size()) return 0;
        const size_t width = std::min(end, r.size()) - begin;
        const size_t n = ReadTextField(r.data() + begin, width).size();
        return n < width ? n + 1 : n;
      };
      size_t longest = 0;
      for (Bytes r : records) longest = std::max(longest, textShown(r));
      end = begin + longest;
    }
    // Clipped to the mask, so a field lying past every record's end marks nothing.
    for (size_t i = begin; i < std::min(end, shown.size()); ++i) shown[i] = 1;
  }
}

// Each run of bytes that differ (or that one side lacks) and that no column shows; shown
// empty means none is. A run longer than maxRun (when not 0) is cut into runs of maxRun.
void AddByteRuns(Bytes a, Bytes b, const std::vector<uint8_t>& shown, int row,
                 const std::string& record, std::vector<TableDifference>& out,
                 size_t maxRun = 0) {
  const size_t size = std::max(a.size(), b.size());
  // Bytes a column shows never count as differing. A position that only one side reaches always
  // does, which is what makes an empty b report every unshown byte of a.
  auto differs = [&](size_t i) {
    if (i < shown.size() && shown[i]) return false;
    if (i >= a.size() || i >= b.size()) return true;
    return a[i] != b[i];
  };
  auto part = [](Bytes side, size_t begin, size_t end) {
    if (begin >= side.size()) return std::string();
    return Hex(side.subspan(begin, std::min(end, side.size()) - begin));
  };
  for (size_t i = 0; i < size;) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < size && differs(end) && (maxRun == 0 || end - i < maxRun)) ++end;
    TableDifference d;
    d.Kind = DifferenceKind::Bytes;
    d.Row = row;
    d.Record = record;
    d.Title = end - i == 1 ? "byte " + std::to_string(i)
                           : "bytes " + std::to_string(i) + "-" + std::to_string(end - 1);
    // A side that ends inside the run gives only its own bytes, and a side that ends before the
    // run gives "".
    d.A = part(a, i, end);
    d.B = part(b, i, end);
    d.ByteCount = end - i;
    out.push_back(std::move(d));
    i = end;
  }
}

std::string RegionLabel(const Side& side, int key) {
  if (key == 0) return "header";
  if (key == kTrailer) return "trailer";
  return "after record " + RecordLabel(side, key);
}

void AddRegion(const Side& side, int key, const Regions& a, const Regions& b,
               std::vector<TableDifference>& out, size_t maxRun = 0) {
  // A region that only one side has becomes a run of its whole length. Region runs carry row 0 and
  // no shown mask, so every differing byte is reported.
  auto bytesOf = [key](const Regions& regions) {
    auto it = regions.find(key);
    return it == regions.end() ? Bytes() : it->second;
  };
  AddByteRuns(bytesOf(a), bytesOf(b), {}, 0, RegionLabel(side, key), out, maxRun);
}

std::string ColumnTitle(const Side& side, int col) { return ColumnName(side.state, side.page, col); }

std::string EntryLine(const Side& side, int row) { return RowLine(side.grid, row); }

std::string Describe(const std::optional<ShownTable>& shown) {
  if (!shown) return "no table";
  return std::string(shown->Table) + " (" + std::string(shown->LayoutName) + ")";
}

}  // namespace

// The record number is the text of grid column 0. For layouts numbered within blocks, numbers
// repeat, so the grid row is added: "3 (row 17)".
std::string RecordName(const TEditorState& state, int page, int row) {
  const std::optional<ShownTable> shown = ShownTableOf(state, page);
  const TableUnit* unit = state.UnitOfPage(page);
  const std::string number(CellText(*state.GridOfPage(page), 0, row));
  if (!shown || !unit) return number;
  const RecordLayout& layout = unit->Layouts()[static_cast<size_t>(shown->Layout)];
  return layout.Numbering == RowNumbering::WithinBlock ? number + " (row " + std::to_string(row) + ")"
                                                       : number;
}

// Columns that map to a field use the field's title; any other column falls back to its header
// cell, converted lossily from code page 936.
std::string ColumnName(const TEditorState& state, int page, int col) {
  const std::span<const Field> fields = state.UnitOfPage(page)->Columns(state);
  if (col >= 1 && static_cast<size_t>(col) <= fields.size())
    return std::string(fields[static_cast<size_t>(col) - 1].Title);
  return Cp936ToUtf8Lossy(CellText(*state.GridOfPage(page), col, 0));
}

std::string HexText(std::span<const uint8_t> bytes) { return Hex(bytes); }

// Columns 1 onward as one CSV line in GBK, with the row's trailing CRLF removed.
std::string RowLine(const StringGrid& grid, int row) {
  std::vector<std::string> cells;
  for (int c = 1; c < grid.ColCount(); ++c) cells.emplace_back(grid.Cells(c, row));
  std::string line = WriteRowsText({cells}, GridFormat::Csv, GridEncoding::Gbk);
  if (line.ends_with("\r\n")) line.resize(line.size() - 2);
  return line;
}

std::vector<uint8_t> ShownBytes(std::span<const Field> fields,
                                std::initializer_list<std::span<const uint8_t>> records) {
  std::vector<uint8_t> shown;
  MarkShown(fields, records, shown);
  return shown;
}

std::optional<ShownTable> ShownTableOf(const TEditorState& state, int page) {
  const TableUnit* unit = state.UnitOfPage(page);
  if (!unit) return std::nullopt;
  const int layout = unit->CurrentLayout(state);
  const auto layouts = unit->Layouts();
  // nullopt when the unit has no current layout or the index is outside its layouts.
  if (layout < 0 || static_cast<size_t>(layout) >= layouts.size()) return std::nullopt;
  return ShownTable{page, layout, unit->FileName(), layouts[static_cast<size_t>(layout)].Name};
}

std::vector<TableDifference> DiffTables(const TEditorState& a, int pageA, const TEditorState& b,
                                        int pageB) {
  const std::optional<ShownTable> shownA = ShownTableOf(a, pageA);
  const std::optional<ShownTable> shownB = ShownTableOf(b, pageB);
  const TableUnit* unitA = a.UnitOfPage(pageA);
  const TableUnit* unitB = b.UnitOfPage(pageB);
  const std::optional<Bytes> imageA = unitA ? unitA->FileImage(a) : std::nullopt;
  const std::optional<Bytes> imageB = unitB ? unitB->FileImage(b) : std::nullopt;
  // Both pages need the same page index and layout and a file image, otherwise TableMismatch is
  // thrown. Layout A's record layout is then used for both sides.
  if (!shownA || !shownB || shownA->Page != shownB->Page || shownA->Layout != shownB->Layout ||
      !imageA || !imageB)
    throw TableMismatch("not the same table and layout: " + Describe(shownA) + " and " +
                        Describe(shownB));
  const RecordLayout& layout = unitA->Layouts()[static_cast<size_t>(shownA->Layout)];
  const Side sideA{a, pageA, *unitA, *a.GridOfPage(pageA), layout, *imageA};
  const Side sideB{b, pageB, *unitB, *b.GridOfPage(pageB), layout, *imageB};
  const Regions regionsA = RegionsOf(sideA), regionsB = RegionsOf(sideB);
  const std::span<const Field> fields = unitA->Columns(a);
  const int columns = std::max(sideA.grid.ColCount(), sideB.grid.ColCount());

  // Records of fixed tables are paired by position; entries that may be added and removed
  // are aligned as diff(1) aligns lines.
  const RowAlignment alignment = unitA->VariableRows()
                                     ? RowAlignment::Aligned(sideA.grid, sideB.grid)
                                     : RowAlignment::ByPosition(sideA.grid, sideB.grid);
  std::vector<TableDifference> out;
  std::vector<uint8_t> shown;
  // Output order is the header region, then each aligned row (its cell differences, byte runs and
  // the region after it), and the trailer last.
  AddRegion(sideA, 0, regionsA, regionsB, out);
  for (const RowStep& step : alignment.Steps()) {
    // A 0 on one side means the row exists only on the other. A removed row carries A's row as
    // CSV, and an added row carries B's.
    if (step.A == 0 || step.B == 0) {
      const bool inA = step.A != 0;
      const Side& holder = inA ? sideA : sideB;
      const int row = inA ? step.A : step.B;
      TableDifference d{inA ? DifferenceKind::Removed : DifferenceKind::Added,
                        row,
                        RecordLabel(holder, row),
                        0,
                        inA ? "removed" : "added",
                        {},
                        {}};
      (inA ? d.A : d.B) = EntryLine(holder, row);
      out.push_back(std::move(d));
      continue;
    }
    const int row = step.A;
    const std::string record = RecordLabel(sideA, row);
    // Column 0 holds the record number and is not compared; the wider grid sets how many columns
    // are compared.
    for (int c = 1; c < columns; ++c) {
      const std::string_view textA = CellText(sideA.grid, c, row);
      const std::string_view textB = CellText(sideB.grid, c, step.B);
      if (textA == textB) continue;
      out.push_back({DifferenceKind::Cell, row, record, c, ColumnTitle(sideA, c),
                     std::string(textA), std::string(textB)});
    }
    const std::optional<Bytes> recordA = sideA.Record(row), recordB = sideB.Record(step.B);
    // Byte runs are compared only when both records are available; the shown mask is refilled for
    // each pair.
    if (recordA && recordB) {
      MarkShown(fields, {*recordA, *recordB}, shown);
      AddByteRuns(*recordA, *recordB, shown, row, record, out);
    }
    if (regionsA.contains(row) || regionsB.contains(row))
      AddRegion(sideA, row, regionsA, regionsB, out);
  }
  AddRegion(sideA, kTrailer, regionsA, regionsB, out);
  return out;
}

// Each record and region is compared against nothing, so every byte that no column shows becomes a
// run, cut at maxRun. Runs whose hex text is only "0" and spaces, such as "00 00", are then
// dropped. The result is empty when the page shows no table or has no file image.
std::vector<TableDifference> HiddenBytes(const TEditorState& state, int page, size_t maxRun) {
  const std::optional<ShownTable> shown = ShownTableOf(state, page);
  const TableUnit* unit = state.UnitOfPage(page);
  const std::optional<Bytes> image = unit ? unit->FileImage(state) : std::nullopt;
  if (!shown || !image) return {};
  const Side side{state, page, *unit, *state.GridOfPage(page),
                  unit->Layouts()[static_cast<size_t>(shown->Layout)], *image};
  const Regions regions = RegionsOf(side);
  const std::span<const Field> fields = unit->Columns(state);
  std::vector<TableDifference> out;
  // Runs whose bytes are all zero are left out as they are found.
  auto dropZeroRuns = [&out](size_t from) {
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                             [](const TableDifference& d) {
                               return d.A.find_first_not_of("0 ") == std::string::npos;
                             }),
              out.end());
  };
  auto region = [&](int key) {
    const size_t from = out.size();
    AddRegion(side, key, regions, {}, out, maxRun);
    dropZeroRuns(from);
  };
  region(0);
  std::vector<uint8_t> marks;
  for (int row = 1; row <= side.Rows(); ++row) {
    if (const std::optional<Bytes> record = side.Record(row)) {
      MarkShown(fields, {*record}, marks);
      const size_t from = out.size();
      AddByteRuns(*record, {}, marks, row, RecordLabel(side, row), out, maxRun);
      dropZeroRuns(from);
    }
    // The region after a row is checked right after that row's record, so runs come out in file
    // order.
    if (regions.contains(row)) region(row);
  }
  region(kTrailer);
  return out;
}

bool CellDiffers(const StringGrid& grid, const StringGrid& other, const RowAlignment& rows,
                 int col, int row) {
  // The header row and the record-number column never differ.
  if (col < 1 || row < 1 || !grid.Contains(col, row)) return false;
  const int otherRow = rows.OtherRow(row);
  // A row with no counterpart in the other grid counts every one of its cells as differing.
  if (otherRow < 1 || otherRow >= other.RowCount()) return true;
  return grid.Cells(col, row) != CellText(other, col, otherRow);
}

size_t CountCellDifferences(const StringGrid& grid, const StringGrid& other,
                            const RowAlignment& rows) {
  size_t count = 0;
  for (int row = 1; row < grid.RowCount(); ++row)
    for (int col = 1; col < grid.ColCount(); ++col) count += CellDiffers(grid, other, rows, col, row);
  return count;
}

std::optional<CellPos> NextCellDifference(const StringGrid& grid, const StringGrid& other,
                                          const RowAlignment& rows, CellPos from, bool forward) {
  const int64_t cols = grid.ColCount() - 1;
  // Cells are numbered row by row over data cells only, leaving out row 0 and column 0.
  const int64_t cells = cols * (grid.RowCount() - 1);
  if (cols < 1 || cells < 1) return std::nullopt;
  const bool inside = from.Col >= 1 && from.Row >= 1 && grid.Contains(from.Col, from.Row);
  // Cell i is (i % cols + 1, i / cols + 1); a start outside is one step before the first.
  int64_t at = inside ? (from.Row - 1) * cols + (from.Col - 1) : forward ? -1 : cells;
  const int64_t step = forward ? 1 : -1;
  // At most one full lap: starting from an inside cell, the start itself is checked last. With 3
  // data columns, from (2,2) at is 4; forward gives 5 = (3,2), then wraps to 0 = (1,1).
  for (int64_t n = 0; n < cells; ++n) {
    // Adding cells before the second modulo turns the -1 of a backward step from 0 into cells - 1,
    // since C++ % can give a negative result.
    at = ((at + step) % cells + cells) % cells;
    const CellPos pos{static_cast<int>(at % cols) + 1, static_cast<int>(at / cols) + 1};
    if (CellDiffers(grid, other, rows, pos.Col, pos.Row)) return pos;
  }
  return std::nullopt;
}

}  // namespace ot
