// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid: text cells addressed (column, row), both from 0. Row 0 is the title
// row and column 0 the row-number column. Cells hold the file's bytes (code page 936).
//
// The cells are stored compactly: eight bytes a cell, a text of up to seven bytes inside it
// and a longer one in a byte arena that the grid owns, so that the two million entries of the
// largest message file do not cost a string object each. A view of a cell is valid until the
// next change of the grid.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

class StringGrid;

// A cell of a grid that may be changed, as StringGrid::Cells returns it: reads as the cell's
// text, and assigning a text sets the cell.
class CellRef {
 public:
  CellRef(StringGrid& grid, size_t index) : grid_(&grid), index_(index) {}
  CellRef(const CellRef&) = default;

  CellRef& operator=(std::string_view text);
  CellRef& operator=(const std::string& text) { return *this = std::string_view(text); }
  CellRef& operator=(const char* text) { return *this = std::string_view(text); }
  // Copies the other cell's text (not the reference).
  CellRef& operator=(const CellRef& other) { return *this = other.View(); }

  std::string_view View() const;
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  std::string Str() const { return std::string(View()); }
  bool empty() const { return View().empty(); }
  size_t size() const { return View().size(); }
  void clear() { *this = std::string_view(); }

  friend bool operator==(const CellRef& a, std::string_view b) { return a.View() == b; }
  friend std::ostream& operator<<(std::ostream& os, const CellRef& c) { return os << c.View(); }

 private:
  StringGrid* grid_;
  size_t index_;
};

class StringGrid {
 public:
  StringGrid(int colCount, int rowCount);

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  // Growing adds empty cells; shrinking drops the cells outside; the others keep their text.
  void SetColCount(int cols);
  void SetRowCount(int rows);
  // Inserts `count` empty rows before row `at` (at may be RowCount: after the last row);
  // removes `count` rows from row `at`. The other rows keep their cells and their order.
  void InsertRows(int at, int count);
  void RemoveRows(int at, int count);

  // The cell at (col, row); both must lie inside the grid.
  CellRef Cells(int col, int row) { return CellRef(*this, Index(col, row)); }
  std::string_view Cells(int col, int row) const { return View(Index(col, row)); }
  void SetCell(int col, int row, std::string_view text) { Set(Index(col, row), text); }
  bool Contains(int col, int row) const {
    return col >= 0 && row >= 0 && col < cols_ && row < rows_;
  }

  // Bytes held for the cells (their slots and the arena), for measuring.
  size_t MemoryBytes() const { return cells_.capacity() * sizeof(Slot) + arena_.capacity(); }

 private:
  friend class CellRef;

  // A text of up to seven bytes stands in the slot, its length in the top byte with the high
  // bit set; a longer one is an offset and length into the arena (length below 2^31).
  // A new slot is an empty inline text, so that filling a new grid takes the inline path.
  struct Slot {
    uint32_t Offset = 0;
    uint32_t Length = kInline;
  };
  static constexpr uint32_t kInline = 0x80000000u;
  static constexpr size_t kInlineMax = 7;

  size_t Index(int col, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  }
  std::string_view View(size_t index) const {
    const Slot& slot = cells_[index];
    if (slot.Length & kInline)
      return {reinterpret_cast<const char*>(&slot), (slot.Length >> 24) & 0x7F};
    return {arena_.data() + slot.Offset, slot.Length};
  }
  void Set(size_t index, std::string_view text) {
    Slot& slot = cells_[index];
    // The common case, a short text over a short text, without a call.
    if (text.size() <= kInlineMax && (slot.Length & kInline)) {
      Slot inlined;
      if (!text.empty()) std::memcpy(&inlined, text.data(), text.size());
      inlined.Length = (inlined.Length & 0x00FFFFFFu) | kInline |
                       (static_cast<uint32_t>(text.size()) << 24);
      slot = inlined;
      return;
    }
    SetSlow(index, text);
  }
  void SetSlow(size_t index, std::string_view text);
  void Compact();

  int cols_;
  int rows_;
  std::vector<Slot> cells_;  // row by row
  std::string arena_;
  size_t garbage_ = 0;  // arena bytes no cell refers to any more
};

inline std::string_view CellRef::View() const { return grid_->View(index_); }
inline CellRef& CellRef::operator=(std::string_view text) {
  grid_->Set(index_, text);
  return *this;
}

}  // namespace ot
