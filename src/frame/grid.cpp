// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/grid.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ot {

// View hands out the inline text from the slot's first bytes, and the length sits in the top byte
// of Length. Only on a little-endian machine is that top byte the slot's eighth byte, so seven
// text bytes fit in front of it.
static_assert(std::endian::native == std::endian::little,
              "a slot keeps a short text's length in its last byte");
static_assert(sizeof(uint32_t) * 2 == 8);

// The sizes are checked before they are multiplied. Every new slot is an empty inline text, so a
// fresh grid has nothing in its arena.
StringGrid::StringGrid(int colCount, int rowCount) : cols_(0), rows_(0) {
  if (colCount < 0 || rowCount < 0) throw std::invalid_argument("negative grid size");
  cols_ = colCount;
  rows_ = rowCount;
  cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
}

// Reached when the text is longer than seven bytes or the old text lies in the arena. There are
// three cases: the text goes inline, it is written over the old arena text, or it is appended at
// the arena's end.
void StringGrid::SetSlow(size_t index, std::string_view text) {
  // A text that lies in the arena (another cell's) is copied first: appending may move it.
  if (!text.empty() && !arena_.empty() && text.data() >= arena_.data() &&
      text.data() < arena_.data() + arena_.size()) {
    // The copy lies outside the arena, so the call below takes the ordinary path and recurses no
    // further.
    const std::string copy(text);
    SetSlow(index, copy);
    return;
  }
  Slot& slot = cells_[index];
  const bool wasInline = slot.Length & kInline;
  // Only arena bytes count toward garbage; an inline text owns none.
  const size_t oldLength = wasInline ? 0 : slot.Length;
  if (text.size() <= kInlineMax) {
    Slot inlined;
    if (!text.empty()) std::memcpy(&inlined, text.data(), text.size());
    // The memcpy may have filled the low three bytes of Length (text bytes 4 to 6), so the mask
    // keeps those. The top byte is then set to the flag and the length. For "abcdefg", bytes 4 to
    // 6 hold "efg" and the top byte becomes 0x87.
    inlined.Length = (inlined.Length & 0x00FFFFFFu) | kInline |
                     (static_cast<uint32_t>(text.size()) << 24);
    garbage_ += oldLength;
    slot = inlined;
  } else if (text.size() <= oldLength) {
    // Shorter than the text it replaces: written over it.
    std::memmove(arena_.data() + slot.Offset, text.data(), text.size());
    // The offset stays; only the old text's tail becomes unused. A 20-byte text replaced by 12
    // bytes adds 8 to garbage_.
    garbage_ += oldLength - text.size();
    slot.Length = static_cast<uint32_t>(text.size());
  } else {
    // The high bit of Length marks an inline text, so an arena length must stay below 2^31.
    if (text.size() >= kInline) throw std::length_error("a cell of 2 GiB or more");
    garbage_ += oldLength;
    // Compact skips slots of length 0, so the old bytes are not carried into the new arena.
    slot.Length = 0;  // no longer refers to its old bytes, should a compaction run now
    // Offsets are 32 bits wide, so the arena must stay within 4 GiB. Reclaiming the garbage is
    // tried before giving up.
    if (arena_.size() + text.size() > std::numeric_limits<uint32_t>::max()) Compact();
    if (arena_.size() + text.size() > std::numeric_limits<uint32_t>::max())
      throw std::length_error("the cells of a grid hold more than 4 GiB");
    Slot& target = cells_[index];
    // The new text starts at the arena's current end, which is read after any compaction.
    target.Offset = static_cast<uint32_t>(arena_.size());
    target.Length = static_cast<uint32_t>(text.size());
    arena_.append(text);
  }
  // Cells rewritten again and again (an import, a replace-all) leave old texts behind.
  if (garbage_ > (1u << 20) && garbage_ > arena_.size() / 2) Compact();
}

// Live arena texts are copied, in cell order, into a fresh arena and their offsets renumbered. The
// reserve is exact while garbage_ counts every dead byte.
void StringGrid::Compact() {
  std::string arena;
  arena.reserve(arena_.size() - garbage_);
  for (Slot& slot : cells_) {
    if (slot.Length & kInline || slot.Length == 0) continue;
    const uint32_t offset = static_cast<uint32_t>(arena.size());
    arena.append(arena_, slot.Offset, slot.Length);
    slot.Offset = offset;
  }
  arena_ = std::move(arena);
  garbage_ = 0;
}

// Shrinking goes through RemoveRows so that the dropped texts are counted as garbage. Growing
// appends empty inline slots.
void StringGrid::SetRowCount(int rows) {
  if (rows < 0) throw std::invalid_argument("negative row count");
  if (rows < rows_) {
    RemoveRows(rows, rows_ - rows);
    return;
  }
  rows_ = rows;
  cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
}

// New slots are empty inline texts, so the arena is untouched; only later slots shift.
void StringGrid::InsertRows(int at, int count) {
  if (at < 0 || at > rows_ || count < 0) throw std::out_of_range("rows inserted outside the grid");
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, at));
  cells_.insert(first, static_cast<size_t>(count) * static_cast<size_t>(cols_), Slot{});
  rows_ += count;
}

void StringGrid::RemoveRows(int at, int count) {
  if (at < 0 || count < 0 || at + count > rows_)
    throw std::out_of_range("rows removed outside the grid");
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, at));
  const auto last = first + static_cast<std::ptrdiff_t>(count) * cols_;
  // The removed rows' arena bytes are counted before the slots are erased, while their lengths can
  // still be read.
  for (auto it = first; it != last; ++it)
    if (!(it->Length & kInline)) garbage_ += it->Length;
  cells_.erase(first, last);
  rows_ -= count;
  // An empty grid refers to nothing, so compacting here frees the whole arena.
  if (rows_ == 0 || (garbage_ > (1u << 20) && garbage_ > arena_.size() / 2)) Compact();
}

void StringGrid::SetColCount(int cols) {
  if (cols < 0) throw std::invalid_argument("negative column count");
  if (cols == cols_) return;
  // Slots are stored row by row, so a new column count changes every row's stride and the vector
  // is rebuilt. Kept slots are copied with their offsets; the arena does not move.
  std::vector<Slot> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows_));
  const int keep = cols < cols_ ? cols : cols_;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      const Slot& slot = cells_[Index(c, r)];
      if (c < keep)
        cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] = slot;
      else if (!(slot.Length & kInline))
        garbage_ += slot.Length;
    }
  }
  cells_ = std::move(cells);
  cols_ = cols;
}

}  // namespace ot
