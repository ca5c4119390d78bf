// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/cell_place.h"

#include <optional>

#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/table_diff.h"
#include "frame/table_unit.h"

namespace ot {

std::string CellPlace(const TEditorState& state, int page, int col, int row, CellSource source) {
  // With no grid for the page, the row and column are given as plain numbers.
  const StringGrid* grid = state.GridOfPage(page);
  // Where column 0 numbers within blocks, the record's row in the grid text or workbook tells
  // it apart, so that its grid row need not be said as well.
  std::string place = row <= 0 ? std::string("the title row")
                      : !grid || row >= grid->RowCount() ? "record " + std::to_string(row)
                      : source == CellSource::Table ? "record " + RecordName(state, page, row)
                                                    : "record " + std::string(grid->Cells(0, row));
  place += ", column " + std::to_string(col);
  // The column's name is added only for a column the grid has.
  if (grid && col >= 0 && col < grid->ColCount()) place += " (" + ColumnName(state, page, col) + ")";
  if (source != CellSource::Table) place += ", " + GridPlace(source, col, row);
  return place;
}

std::string GridPlace(CellSource source, int col, int row) {
  switch (source) {
    // Grid rows count from 0 and the text's lines from 1, so row 3 reads "row 4 of the grid text".
    case CellSource::GridText: return "row " + std::to_string(row + 1) + " of the grid text";
    case CellSource::Workbook:
      return "cell " + SheetCellName(static_cast<size_t>(col), static_cast<size_t>(row)) + " of the workbook";
    case CellSource::Table: break;
  }
  return {};
}

std::string CellPlaceLocal(const TEditorState& state, int page, int col, int row, CellSource source) {
  const StringGrid* grid = state.GridOfPage(page);
  std::string place;
  if (row <= 0) {
    place = "标题行";
  } else if (!grid || row >= grid->RowCount()) {
    place = "记录 " + std::to_string(row);
  } else {
    // Column 0's code page 936 bytes are converted to UTF-8 for the message.
    place = "记录 " + Cp936ToUtf8Lossy(grid->Cells(0, row));
    const std::optional<ShownTable> shown = ShownTableOf(state, page);
    // Where the layout numbers within blocks, column 0 repeats across blocks, so for a table cell
    // the grid row is added to tell the record apart.
    if (source == CellSource::Table && shown &&
        state.UnitOfPage(page)->Layouts()[static_cast<size_t>(shown->Layout)].Numbering ==
            RowNumbering::WithinBlock)
      place += " (第 " + std::to_string(row) + " 行)";
  }
  place += " 第 " + std::to_string(col) + " 栏";
  if (grid && col >= 0 && col < grid->ColCount()) place += " (" + ColumnName(state, page, col) + ")";
  if (source != CellSource::Table) place += ", " + GridPlaceLocal(source, col, row);
  return place;
}

// The same places as GridPlace, worded in Chinese for the local messages.
std::string GridPlaceLocal(CellSource source, int col, int row) {
  switch (source) {
    case CellSource::GridText: return "文本第 " + std::to_string(row + 1) + " 行";
    case CellSource::Workbook:
      return "工作簿的 " + SheetCellName(static_cast<size_t>(col), static_cast<size_t>(row)) + " 格";
    case CellSource::Table: break;
  }
  return {};
}

std::string SheetCellName(size_t col, size_t row) {
  std::string letters;
  // Bijective base 26, with A to Z standing for 1 to 26 and the most significant letter first:
  // column 0 gives A, 25 gives Z, 26 gives AA and 27 gives AB (c = 28 gives B, then c = 1 gives
  // A).
  for (size_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  // The row is counted from 1, so (27, 0) names AB1.
  return letters + std::to_string(row + 1);
}

}  // namespace ot
