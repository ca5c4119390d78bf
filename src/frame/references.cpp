// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/references.h"

#include <algorithm>
#include <optional>

#include "frame/intconv.h"

namespace ot {
namespace {

// The field behind a grid column of an open table, or nullptr.
const Field* FieldOf(const TEditorState& state, int page, int col) {
  // Grid column c shows field c-1, because column 0 holds the record number rather than a field;
  // for example, col 3 gives fields[2]. It yields nullptr when the page has no unit, its table is
  // not opened, or col is 0 or beyond the last field.
  const TableUnit* unit = state.UnitOfPage(page);
  if (!unit || !state.IsOpened(page) || col < 1) return nullptr;
  const std::span<const Field> fields = unit->Columns(state);
  if (static_cast<size_t>(col) > fields.size()) return nullptr;
  return &fields[static_cast<size_t>(col - 1)];
}

// The columns of an open table whose fields name records of another, with the page named.
std::vector<std::pair<int, int>> ReferenceColumns(const TEditorState& state, int page) {
  std::vector<std::pair<int, int>> columns;
  const TableUnit* unit = state.UnitOfPage(page);
  if (!unit || !state.IsOpened(page)) return columns;
  // Each pair is (grid column, page the field names). Counting starts at 1 so that the pair's
  // column matches the grid and FieldOf, not the field index.
  int col = 1;
  for (const Field& f : unit->Columns(state)) {
    if (f.References >= 0 && f.IsNumber()) columns.emplace_back(col, f.References);
    ++col;
  }
  return columns;
}

// The number a reference cell names, as Save would store it; nullopt for a text the
// integer conversion refuses.
std::optional<int64_t> NamedNumber(const Field& field, std::string_view text) {
  // A text the conversion refuses names nothing, so text cells are never references. A number is
  // compared as StoredValue gives it, not as typed.
  const std::optional<int32_t> value = TryStrToInt(text);
  if (!value) return std::nullopt;
  return StoredValue(field, *value);
}

}  // namespace

// Only rows whose column 0 converts are kept. Sorting the (number, row) pairs groups repeated
// numbers in row order. A missing or unopened page leaves rows_ empty, so every RowOf gives -1.
RecordNumbers::RecordNumbers(const TEditorState& state, int page) {
  const StringGrid* grid = state.GridOfPage(page);
  if (!grid || !state.IsOpened(page)) return;
  rows_.reserve(static_cast<size_t>(std::max(grid->RowCount() - 1, 0)));
  for (int r = 1; r < grid->RowCount(); ++r)
    if (const std::optional<int32_t> n = TryStrToInt(grid->Cells(0, r))) rows_.emplace_back(*n, r);
  std::sort(rows_.begin(), rows_.end());
}

int RecordNumbers::RowOf(int64_t number) const {
  // Data rows start at 1, so (number, 0) sorts before every pair with that number. With rows_
  // {(5,2),(5,7)}, RowOf(5) gives 2.
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), std::pair<int64_t, int>(number, 0));
  return it != rows_.end() && it->first == number ? it->second : -1;
}

ReferenceLookup LookUpReference(const TEditorState& state, int page, int col, int row) {
  ReferenceLookup lookup;
  const Field* field = FieldOf(state, page, col);
  const StringGrid* grid = state.GridOfPage(page);
  // Every failure here leaves Status at NotReference, and the title row 0 is refused too.
  if (!field || field->References < 0 || !field->IsNumber() || !grid ||
      !grid->Contains(col, row) || row < 1)
    return lookup;
  // TargetPage is set before the later checks, so NotNumber and TableNotOpen results still say
  // which page the field names.
  lookup.TargetPage = field->References;
  const std::optional<int64_t> value = NamedNumber(*field, grid->Cells(col, row));
  if (!value) {
    lookup.Status = ReferenceStatus::NotNumber;
    return lookup;
  }
  lookup.Value = *value;
  if (!state.IsOpened(lookup.TargetPage)) {
    lookup.Status = ReferenceStatus::TableNotOpen;
    return lookup;
  }
  // A RecordNumbers is built for each call; many lookups are cheaper through one RecordNumbers.
  lookup.TargetRow = RecordNumbers(state, lookup.TargetPage).RowOf(*value);
  // RowOf gives -1 on a miss, and data rows are at least 1.
  lookup.Status = lookup.TargetRow > 0 ? ReferenceStatus::Found : ReferenceStatus::Dangling;
  return lookup;
}

std::vector<PageCell> Referrers(const TEditorState& state, int page, int row) {
  std::vector<PageCell> cells;
  const StringGrid* target = state.GridOfPage(page);
  if (!target || !state.IsOpened(page) || row < 1 || row >= target->RowCount()) return cells;
  const std::optional<int32_t> number = TryStrToInt(target->Cells(0, row));
  if (!number) return cells;
  // A record named by a number that an earlier row also shows is never reached by it.
  if (RecordNumbers(state, page).RowOf(*number) != row) return cells;
  // ReferenceColumns is empty for a page without an opened table, so only open tables add cells.
  for (int p = 0; p < kPageCount; ++p) {
    const StringGrid* grid = state.GridOfPage(p);
    const std::span<const Field> fields =
        state.UnitOfPage(p) ? state.UnitOfPage(p)->Columns(state) : std::span<const Field>();
    for (const auto& [col, named] : ReferenceColumns(state, p)) {
      if (named != page) continue;
      const Field& field = fields[static_cast<size_t>(col - 1)];
      for (int r = 1; r < grid->RowCount(); ++r)
        if (NamedNumber(field, grid->Cells(col, r)) == std::optional<int64_t>(*number))
          cells.push_back({p, col, r});
    }
  }
  // PageCell compares its members in declaration order, so the cells sort by page, then column,
  // then row.
  std::sort(cells.begin(), cells.end());
  return cells;
}

std::vector<DanglingReference> DanglingReferences(const TEditorState& state, int page) {
  std::vector<DanglingReference> dangling;
  // A negative page walks every page; otherwise the loop runs once, for example p from 3 to 3.
  for (int p = page < 0 ? 0 : page; p < (page < 0 ? kPageCount : page + 1); ++p) {
    const std::vector<std::pair<int, int>> columns = ReferenceColumns(state, p);
    if (columns.empty()) continue;
    const StringGrid& grid = *state.GridOfPage(p);
    const std::span<const Field> fields = state.UnitOfPage(p)->Columns(state);
    for (const auto& [col, named] : columns) {
      if (!state.IsOpened(named)) continue;
      // Built once per column, then reused for every row of it.
      const RecordNumbers numbers(state, named);
      const Field& field = fields[static_cast<size_t>(col - 1)];
      for (int r = 1; r < grid.RowCount(); ++r) {
        const std::optional<int64_t> value = NamedNumber(field, grid.Cells(col, r));
        // Only cells holding a number can dangle; a text cell is left to LookUpReference's
        // NotNumber.
        if (value && numbers.RowOf(*value) < 0) dangling.push_back({{p, col, r}, named, *value});
      }
    }
  }
  std::sort(dangling.begin(), dangling.end(),
            [](const DanglingReference& a, const DanglingReference& b) { return a.Cell < b.Cell; });
  return dangling;
}

std::string RecordLine(const TEditorState& state, int page, int row) {
  const StringGrid* grid = state.GridOfPage(page);
  if (!grid || row < 1 || row >= grid->RowCount()) return {};
  std::string line = std::string(grid->Cells(0, 0)) + " " + std::string(grid->Cells(0, row)) + ":";
  for (int c = 1; c < grid->ColCount(); ++c) {
    const Field* field = FieldOf(state, page, c);
    // A column without a field, as in an unopened table, is still written; only Absent fields are
    // left out.
    if (field && field->Kind == FieldKind::Absent) continue;
    line += (c > 1 ? ", " : " ") + std::string(grid->Cells(c, 0)) + " " +
            std::string(grid->Cells(c, row));
  }
  return line;
}

std::string DanglingText(const TEditorState& state, int targetPage, int64_t value) {
  const TableUnit* unit = state.UnitOfPage(targetPage);
  // With no unit on the target page, the record word is empty.
  return "没有编号为 " + std::to_string(value) + " 的" +
         std::string(unit ? unit->RecordWord() : std::string_view()) + "记录";
}

}  // namespace ot
