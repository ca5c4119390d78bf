// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/table_merge.h"

#include <algorithm>

#include "frame/cells.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/row_alignment.h"

namespace ot {
namespace {

using Bytes = std::span<const uint8_t>;

enum class Pick { Ours, Theirs, Conflict };

// The three-way rule: a change on one side only is taken, the same change on both sides is
// taken once, two different changes conflict.
template <typename T>
Pick Choose(const T& base, const T& ours, const T& theirs) {
  if (ours == theirs || theirs == base) return Pick::Ours;
  if (ours == base) return Pick::Theirs;
  return Pick::Conflict;
}

// One of the three tables: its state, page, unit and grid.
struct Side {
  const TEditorState& state;
  int page;
  const TableUnit& unit;
  const StringGrid& grid;
};

Side SideOf(const TEditorState& state) {
  const int page = state.ActivePageIndex;
  return {state, page, *state.UnitOfPage(page), *state.GridOfPage(page)};
}

// Columns whose cells Save reads: a column of no kind holds nothing or what the table
// computes from the others, so it is never merged on its own.
std::vector<int> MergedColumns(const Side& side) {
  std::vector<int> cols;
  const std::span<const Field> fields = side.unit.Columns(side.state);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].Kind != FieldKind::None) cols.push_back(static_cast<int>(i) + 1);
  return cols;
}

// Merges one cell, setting the merged text into `merged`; a conflict keeps ours and is listed.
void MergeCell(const Side& ours, int col, std::string_view base, std::string_view mine,
               std::string_view theirs, std::string record, CellRef merged,
               std::vector<MergeConflict>& conflicts) {
  switch (Choose(base, mine, theirs)) {
    case Pick::Ours:
      break;
    case Pick::Theirs:
      merged = theirs;
      break;
    case Pick::Conflict:
      conflicts.push_back({DifferenceKind::Cell, std::move(record), col,
                           ColumnName(ours.state, ours.page, col), std::string(base),
                           std::string(mine), std::string(theirs)});
      break;
  }
}

// Where each byte of a file lies, for naming a conflict: the records of the rows and the runs
// outside them.
struct Place {
  size_t Start = 0, Length = 0;
  std::string Name;
};
std::vector<Place> PlacesOf(const Side& side, Bytes image) {
  std::vector<Place> places;
  for (int row = 1; row < side.grid.RowCount(); ++row)
    if (const auto record = side.unit.RecordBytes(side.state, row))
      places.push_back({static_cast<size_t>(record->data() - image.data()), record->size(),
                        "record " + RecordName(side.state, side.page, row)});
  for (const OutsideBytes& run : BytesOutsideRecords(side.state, side.page))
    places.push_back({run.Start, run.Length,
                      run.Start == 0 && run.After == 0 ? "header"
                      : run.Last                       ? "trailer"
                                 : "after record " + RecordName(side.state, side.page, run.After)});
  std::sort(places.begin(), places.end(),
            [](const Place& a, const Place& b) { return a.Start < b.Start; });
  return places;
}

// The conflicting bytes (file offsets, in order) as runs within their places.
void AddByteConflicts(const std::vector<size_t>& offsets, const std::vector<Place>& places,
                      Bytes base, Bytes ours, Bytes theirs, std::vector<MergeConflict>& out) {
  size_t place = 0;
  for (size_t i = 0; i < offsets.size();) {
    while (place + 1 < places.size() && places[place].Start + places[place].Length <= offsets[i])
      ++place;
    const Place& where = places[place];
    size_t end = i + 1;
    while (end < offsets.size() && offsets[end] == offsets[end - 1] + 1 &&
           offsets[end] < where.Start + where.Length)
      ++end;
    const size_t first = offsets[i], count = end - i;
    const size_t at = first - where.Start;
    out.push_back({DifferenceKind::Bytes, where.Name, 0,
                   count == 1 ? "byte " + std::to_string(at)
                              : "bytes " + std::to_string(at) + "-" + std::to_string(at + count - 1),
                   HexText(base.subspan(first, count)), HexText(ours.subspan(first, count)),
                   HexText(theirs.subspan(first, count))});
    i = end;
  }
}

std::string SavedBytes(TEditorState& state) {
  TableUnit& unit = *state.UnitOfPage(state.ActivePageIndex);
  std::optional<std::string> bytes = unit.Save(state);
  if (!bytes) throw OtError("the merged table cannot be saved: " + unit.NotSavedMessage(state));
  return std::move(*bytes);
}

// Tables of fixed records, all three of one layout and size. The bytes no cell shows in any
// of the three are merged byte by byte on the files as stored (the scrambling is the same at
// each offset in all three, so equal bytes stay equal); the merged file is opened anew, its
// cells set as merged cell by cell, and saved.
MergeResult MergeRecords(const TEditorState& base, TEditorState& ours, const TEditorState& theirs,
                         Bytes baseFile, Bytes oursFile, Bytes theirsFile) {
  const Side b = SideOf(base), o = SideOf(ours), t = SideOf(theirs);
  const Bytes image = *o.unit.FileImage(ours);
  if (baseFile.size() != oursFile.size() || theirsFile.size() != oursFile.size() ||
      image.size() != oursFile.size() || b.unit.FileImage(base)->size() != image.size() ||
      t.unit.FileImage(theirs)->size() != image.size())
    throw TableMismatch("the three files are not of one size");
  const std::span<const Field> fields = o.unit.Columns(ours);
  std::vector<uint8_t> hidden(oursFile.size(), 1);
  const int rows = o.grid.RowCount() - 1;
  for (int row = 1; row <= rows; ++row) {
    const auto recordB = b.unit.RecordBytes(base, row), recordO = o.unit.RecordBytes(ours, row),
               recordT = t.unit.RecordBytes(theirs, row);
    if (!recordB || !recordO || !recordT) continue;
    const auto offset = static_cast<size_t>(recordO->data() - image.data());
    const std::vector<uint8_t> shown = ShownBytes(fields, {*recordB, *recordO, *recordT});
    for (size_t i = 0; i < shown.size() && offset + i < hidden.size(); ++i)
      if (shown[i]) hidden[offset + i] = 0;
  }
  std::vector<uint8_t> mergedFile(oursFile.begin(), oursFile.end());
  std::vector<size_t> conflicting;
  for (size_t p = 0; p < mergedFile.size(); ++p) {
    if (!hidden[p]) continue;
    switch (Choose(baseFile[p], oursFile[p], theirsFile[p])) {
      case Pick::Ours: break;
      case Pick::Theirs: mergedFile[p] = theirsFile[p]; break;
      case Pick::Conflict: conflicting.push_back(p); break;
    }
  }
  const std::vector<Place> places = PlacesOf(o, image);
  // The bytes as the tables hold them (descrambled), for the conflicts; ours is opened anew.
  const std::vector<uint8_t> plainB(b.unit.FileImage(base)->begin(), b.unit.FileImage(base)->end()),
      plainO(image.begin(), image.end()),
      plainT(t.unit.FileImage(theirs)->begin(), t.unit.FileImage(theirs)->end());

  MergeResult result;
  StringGrid cells = o.grid;
  for (int row = 1; row <= rows; ++row)
    for (int col : MergedColumns(o))
      MergeCell(o, col, CellText(b.grid, col, row), CellText(o.grid, col, row),
                CellText(t.grid, col, row), "record " + RecordName(ours, o.page, row),
                cells.Cells(col, row), result.Conflicts);
  // The merged bytes opened as a file is, then the merged cells written over its grid.
  OpenImage(ours, o.unit.FileName(), std::move(mergedFile));
  StringGrid& grid = *ours.GridOfPage(o.page);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col < grid.ColCount(); ++col) grid.Cells(col, row) = cells.Cells(col, row);
  result.Bytes = SavedBytes(ours);
  // A byte that Save computes from the cells (a count) is no conflict: the merged cells decide.
  std::erase_if(conflicting, [&](size_t p) {
    return static_cast<uint8_t>(result.Bytes[p]) != oursFile[p];
  });
  AddByteConflicts(conflicting, places, plainB, plainO, plainT, result.Conflicts);
  return result;
}

// What became of the base's rows on one side: the row each is on there (0: removed), and
// the rows added in each gap (gap g lies after base row g; gap 0 before the first).
struct SideFate {
  std::vector<int> Row;
  std::vector<std::vector<int>> Added;
};

SideFate FateOf(const StringGrid& base, const StringGrid& side) {
  const int rows = base.RowCount() - 1;
  SideFate fate{std::vector<int>(static_cast<size_t>(rows) + 1, 0),
                std::vector<std::vector<int>>(static_cast<size_t>(rows) + 1)};
  int gap = 0;
  const RowAlignment alignment = RowAlignment::Aligned(base, side);
  for (const RowStep& step : alignment.Steps()) {
    if (step.A == 0) {
      fate.Added[static_cast<size_t>(gap)].push_back(step.B);
    } else {
      fate.Row[static_cast<size_t>(step.A)] = step.B;
      gap = step.A;
    }
  }
  return fate;
}

bool SameRow(const StringGrid& a, int rowA, const StringGrid& b, int rowB, int cols) {
  for (int col = 1; col < cols; ++col)
    if (CellText(a, col, rowA) != CellText(b, col, rowB)) return false;
  return true;
}

std::string Lines(const StringGrid& grid, const std::vector<int>& rows) {
  std::string text;
  for (int row : rows) {
    if (!text.empty()) text += '\n';
    text += RowLine(grid, row);
  }
  return text;
}

// A table whose entries may be added and removed: each side's entries are aligned with the
// base's as diff(1) aligns lines, and merged as lines are, an entry kept on both sides cell by
// cell. The bytes before the first entry (the header) are merged byte by byte.
MergeResult MergeEntries(const TEditorState& base, TEditorState& ours, const TEditorState& theirs,
                         Bytes baseFile, Bytes oursFile, Bytes theirsFile) {
  const Side b = SideOf(base), o = SideOf(ours), t = SideOf(theirs);
  const int cols = o.grid.ColCount();
  const SideFate fateO = FateOf(b.grid, o.grid), fateT = FateOf(b.grid, t.grid);
  const std::vector<int> mergedCols = MergedColumns(o);
  MergeResult result;
  // The merged entries, each as its source row (grid and row) and the cells merged into it.
  StringGrid merged(cols, 1);
  auto append = [&](const StringGrid& from, int row) {
    const int at = merged.RowCount();
    merged.SetRowCount(at + 1);
    merged.Cells(0, at) = std::to_string(at);
    for (int col = 1; col < cols; ++col) merged.Cells(col, at) = CellText(from, col, row);
    return at;
  };
  const int baseRows = b.grid.RowCount() - 1;
  for (int gap = 0; gap <= baseRows; ++gap) {
    const std::vector<int>& addedO = fateO.Added[static_cast<size_t>(gap)];
    const std::vector<int>& addedT = fateT.Added[static_cast<size_t>(gap)];
    const bool same = addedO.size() == addedT.size() &&
                      std::equal(addedO.begin(), addedO.end(), addedT.begin(), [&](int x, int y) {
                        return SameRow(o.grid, x, t.grid, y, cols);
                      });
    if (!addedO.empty() && !addedT.empty() && !same)
      result.Conflicts.push_back({DifferenceKind::Added,
                                  gap == 0 ? "before base record " + RecordName(base, b.page, 1)
                                           : "after base record " + RecordName(base, b.page, gap),
                                  0, "entries added on both sides", "", Lines(o.grid, addedO),
                                  Lines(t.grid, addedT)});
    if (!addedO.empty() || addedT.empty()) {
      for (int row : addedO) append(o.grid, row);
    } else {
      for (int row : addedT) append(t.grid, row);
    }
    if (gap == baseRows) break;
    const int row = gap + 1;  // the base's row
    const int rowO = fateO.Row[static_cast<size_t>(row)], rowT = fateT.Row[static_cast<size_t>(row)];
    if (rowO && rowT) {
      const int at = append(o.grid, rowO);
      for (int col : mergedCols)
        MergeCell(o, col, CellText(b.grid, col, row), CellText(o.grid, col, rowO),
                  CellText(t.grid, col, rowT), "record " + std::to_string(at),
                  merged.Cells(col, at), result.Conflicts);
      continue;
    }
    // Removed on one side or both: a removal stands unless the other side changed the entry.
    const bool changedO = rowO && !SameRow(b.grid, row, o.grid, rowO, cols);
    const bool changedT = rowT && !SameRow(b.grid, row, t.grid, rowT, cols);
    if (changedO || changedT)
      result.Conflicts.push_back(
          {DifferenceKind::Removed,
           changedO ? "record " + std::to_string(merged.RowCount())
                    : "base record " + RecordName(base, b.page, row),
           0, changedO ? "changed in ours, removed in theirs" : "removed in ours, changed in theirs",
           RowLine(b.grid, row), rowO ? RowLine(o.grid, rowO) : "",
           rowT ? RowLine(t.grid, rowT) : ""});
    if (changedO) append(o.grid, rowO);
  }
  // The header as read from ours, merged byte by byte after the save.
  size_t header = 0;
  for (const OutsideBytes& run : BytesOutsideRecords(ours, o.page))
    if (run.Start == 0 && run.After == 0 && !run.Last) header = run.Length;
  StringGrid& grid = *ours.GridOfPage(o.page);
  grid.SetRowCount(merged.RowCount());
  for (int row = 1; row < merged.RowCount(); ++row)
    for (int col = 0; col < cols; ++col) grid.Cells(col, row) = merged.Cells(col, row);
  result.Bytes = SavedBytes(ours);
  std::vector<size_t> conflicting;
  if (header <= baseFile.size() && header <= theirsFile.size() && header <= result.Bytes.size()) {
    for (size_t p = 0; p < header; ++p) {
      switch (Choose(baseFile[p], oursFile[p], theirsFile[p])) {
        case Pick::Ours: break;
        case Pick::Theirs: result.Bytes[p] = static_cast<char>(theirsFile[p]); break;
        case Pick::Conflict: conflicting.push_back(p); break;
      }
    }
  }
  AddByteConflicts(conflicting, {{0, header, "header"}}, baseFile, oursFile, theirsFile,
                   result.Conflicts);
  return result;
}

}  // namespace

MergeResult MergeTables(const TEditorState& base, TEditorState& ours, const TEditorState& theirs,
                        std::span<const uint8_t> baseFile, std::span<const uint8_t> oursFile,
                        std::span<const uint8_t> theirsFile) {
  const std::optional<ShownTable> shownB = ShownTableOf(base, base.ActivePageIndex);
  const std::optional<ShownTable> shownO = ShownTableOf(ours, ours.ActivePageIndex);
  const std::optional<ShownTable> shownT = ShownTableOf(theirs, theirs.ActivePageIndex);
  auto describe = [](const std::optional<ShownTable>& shown) {
    return shown ? std::string(shown->Table) + " (" + std::string(shown->LayoutName) + ")"
                 : std::string("no table");
  };
  auto same = [](const std::optional<ShownTable>& x, const std::optional<ShownTable>& y) {
    return x && y && x->Page == y->Page && x->Layout == y->Layout;
  };
  if (!same(shownB, shownO) || !same(shownO, shownT) || !ours.UnitOfPage(shownO->Page)->FileImage(ours))
    throw TableMismatch("not the same table and layout: " + describe(shownB) + ", " +
                        describe(shownO) + " and " + describe(shownT));
  if (ours.UnitOfPage(shownO->Page)->VariableRows())
    return MergeEntries(base, ours, theirs, baseFile, oursFile, theirsFile);
  return MergeRecords(base, ours, theirs, baseFile, oursFile, theirsFile);
}

}  // namespace ot
