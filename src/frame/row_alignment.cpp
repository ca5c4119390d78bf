// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/row_alignment.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "frame/cells.h"

namespace ot {
namespace {

// A row's cells from column 1 on, hashed (FNV-1a over each cell's length and bytes): rows
// of equal hashes are taken as equal by the alignment; the cells of every pair are compared
// anew afterwards, so that a collision can only pair two rows as changed.
std::vector<uint64_t> RowHashes(const StringGrid& grid, int cols) {
  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<size_t>(std::max(0, grid.RowCount() - 1)));
  for (int row = 1; row < grid.RowCount(); ++row) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t byte) { h = (h ^ byte) * 0x100000001b3ull; };
    for (int col = 1; col < cols; ++col) {
      const std::string_view cell = CellText(grid, col, row);
      for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(cell.size() >> shift));
      for (char c : cell) mix(static_cast<uint8_t>(c));
    }
    hashes.push_back(h);
  }
  return hashes;
}

enum class Op : uint8_t { Equal, Delete, Insert };
struct Edit {
  Op Kind;
  int A;  // index into the first sequence (Equal, Delete)
  int B;  // index into the other (Equal, Insert)
};

// The shortest edit script of two sequences by Myers' linear-space algorithm: the middle
// snake of each box is found by searching from both ends, and the boxes before and after it
// are solved in turn. A box whose differences exceed kMaxCost is given up on as one stretch
// of deletions and insertions, as diff(1) gives up on costly boxes, so that two files that
// differ throughout take time in proportion to their rows times kMaxCost, not their square.
class Myers {
 public:
  Myers(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) : a_(a), b_(b) {}

  std::vector<Edit> Run() {
    edits_.clear();
    Solve(0, 0, static_cast<int>(a_.size()), static_cast<int>(b_.size()));
    return std::move(edits_);
  }

 private:
  static constexpr int kMaxCost = 4096;

  struct Snake {
    int X0, Y0, X1, Y1;
  };

  void Solve(int left, int top, int right, int bottom) {
    while (left < right && top < bottom && a_[left] == b_[top]) {
      edits_.push_back({Op::Equal, left++, top++});
    }
    int endA = right, endB = bottom;
    while (endA > left && endB > top && a_[endA - 1] == b_[endB - 1]) {
      --endA;
      --endB;
    }
    if (left == endA) {
      for (int y = top; y < endB; ++y) edits_.push_back({Op::Insert, -1, y});
    } else if (top == endB) {
      for (int x = left; x < endA; ++x) edits_.push_back({Op::Delete, x, -1});
    } else if (const std::optional<Snake> snake = Midpoint(left, top, endA, endB)) {
      Solve(left, top, snake->X0, snake->Y0);
      Solve(snake->X0, snake->Y0, snake->X1, snake->Y1);
      Solve(snake->X1, snake->Y1, endA, endB);
    } else {
      for (int x = left; x < endA; ++x) edits_.push_back({Op::Delete, x, -1});
      for (int y = top; y < endB; ++y) edits_.push_back({Op::Insert, -1, y});
    }
    for (; endA < right; ++endA, ++endB) edits_.push_back({Op::Equal, endA, endB});
  }

  // The middle snake of the box: one edit and the equal rows after it, on a path of least
  // cost; nullopt when that cost exceeds kMaxCost. The box neither begins nor ends with
  // equal rows.
  std::optional<Snake> Midpoint(int left, int top, int right, int bottom) {
    const int width = right - left, height = bottom - top;
    const int delta = width - height;
    const int max = std::min((width + height + 1) / 2, kMaxCost);
    // Diagonals -max-1 .. max+1 of both searches.
    const int offset = max + 1;
    forward_.assign(static_cast<size_t>(2 * max + 3), 0);
    backward_.assign(static_cast<size_t>(2 * max + 3), 0);
    auto vf = [&](int k) -> int& { return forward_[static_cast<size_t>(k + offset)]; };
    auto vb = [&](int k) -> int& { return backward_[static_cast<size_t>(k + offset)]; };
    vf(1) = left;
    vb(1) = bottom;
    for (int d = 0; d <= max; ++d) {
      // Forward: the furthest x on each diagonal k = x - left - (y - top) after d edits.
      for (int k = d; k >= -d; k -= 2) {
        int px, x;
        if (k == -d || (k != d && vf(k - 1) < vf(k + 1))) {
          px = x = vf(k + 1);
        } else {
          px = vf(k - 1);
          x = px + 1;
        }
        int y = top + (x - left) - k;
        const int py = (d == 0 || x != px) ? y : y - 1;
        while (x < right && y < bottom && a_[x] == b_[y]) {
          ++x;
          ++y;
        }
        vf(k) = x;
        const int c = k - delta;
        if ((delta & 1) && c >= -(d - 1) && c <= d - 1 && y >= vb(c)) return Snake{px, py, x, y};
      }
      // Backward: the furthest y towards the top on each diagonal c = k - delta.
      for (int c = d; c >= -d; c -= 2) {
        int py, y;
        if (c == -d || (c != d && vb(c - 1) > vb(c + 1))) {
          py = y = vb(c + 1);
        } else {
          py = vb(c - 1);
          y = py - 1;
        }
        const int k = c + delta;
        int x = left + (y - top) + k;
        const int px = (d == 0 || y != py) ? x : x + 1;
        while (x > left && y > top && a_[x - 1] == b_[y - 1]) {
          --x;
          --y;
        }
        vb(c) = y;
        if (!(delta & 1) && k >= -d && k <= d && x <= vf(k)) return Snake{x, y, px, py};
      }
    }
    return std::nullopt;
  }

  const std::vector<uint64_t>& a_;
  const std::vector<uint64_t>& b_;
  std::vector<Edit> edits_;
  std::vector<int> forward_, backward_;
};

// Pairs the rows of a stretch that differ: rows removed (as) against rows added (bs), in
// order. A pair costs the number of its cells that differ and may be made only when some
// cell is the same; a row left alone costs as many as there are columns. The pairing of
// least cost is found by dynamic programming, as an edit distance over the rows; a stretch
// too large for that pairs its rows by position.
class StretchPairing {
 public:
  StretchPairing(const StringGrid& a, const StringGrid& b, int cols)
      : a_(a), b_(b), cols_(cols) {}

  void Pair(const std::vector<int>& as, const std::vector<int>& bs, std::vector<RowStep>& out) {
    const size_t n = as.size(), m = bs.size();
    if (n == 0 || m == 0 || n * m > kMaxCells) {
      for (size_t i = 0; i < std::max(n, m); ++i) {
        if (i < n && i < m)
          out.push_back({as[i], bs[i]});
        else if (i < n)
          out.push_back({as[i], 0});
      }
      for (size_t j = n; j < m; ++j) out.push_back({0, bs[j]});
      return;
    }
    const uint32_t lone = static_cast<uint32_t>(cols_ - 1);
    constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max() / 4;
    // cost[i][j]: least cost of as[i..] against bs[j..].
    const size_t width = m + 1;
    std::vector<uint32_t> cost((n + 1) * width);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return cost[i * width + j]; };
    for (size_t i = n + 1; i-- > 0;) {
      for (size_t j = m + 1; j-- > 0;) {
        if (i == n && j == m) continue;
        uint32_t best = kNever;
        if (i < n) best = std::min(best, lone + at(i + 1, j));
        if (j < m) best = std::min(best, lone + at(i, j + 1));
        if (i < n && j < m) {
          const uint32_t differ = Differ(as[i], bs[j]);
          if (differ < lone) best = std::min(best, differ + at(i + 1, j + 1));
        }
        at(i, j) = best;
      }
    }
    // The steps of least cost, a pair before a removal before an addition where they cost
    // the same; removals come before additions within a run as diff(1) writes them.
    std::vector<int> added;
    size_t i = 0, j = 0;
    auto flushAdded = [&] {
      for (int row : added) out.push_back({0, row});
      added.clear();
    };
    while (i < n || j < m) {
      if (i < n && j < m) {
        const uint32_t differ = Differ(as[i], bs[j]);
        if (differ < lone && differ + at(i + 1, j + 1) == at(i, j)) {
          flushAdded();
          out.push_back({as[i++], bs[j++]});
          continue;
        }
      }
      if (i < n && lone + at(i + 1, j) == at(i, j)) {
        out.push_back({as[i++], 0});
      } else {
        added.push_back(bs[j++]);
      }
    }
    flushAdded();
  }

 private:
  static constexpr size_t kMaxCells = size_t{1} << 20;

  uint32_t Differ(int rowA, int rowB) const {
    uint32_t n = 0;
    for (int col = 1; col < cols_; ++col)
      n += CellText(a_, col, rowA) != CellText(b_, col, rowB);
    return n;
  }

  const StringGrid& a_;
  const StringGrid& b_;
  int cols_;
};

}  // namespace

RowAlignment RowAlignment::ByPosition(const StringGrid& a, const StringGrid& b) {
  RowAlignment alignment;
  const int rowsA = std::max(0, a.RowCount() - 1), rowsB = std::max(0, b.RowCount() - 1);
  for (int row = 1; row <= std::max(rowsA, rowsB); ++row)
    alignment.steps_.push_back({row <= rowsA ? row : 0, row <= rowsB ? row : 0});
  alignment.Index();
  return alignment;
}

RowAlignment RowAlignment::Aligned(const StringGrid& a, const StringGrid& b) {
  const int cols = std::max(a.ColCount(), b.ColCount());
  const std::vector<uint64_t> hashesA = RowHashes(a, cols), hashesB = RowHashes(b, cols);
  const std::vector<Edit> edits = Myers(hashesA, hashesB).Run();
  RowAlignment alignment;
  alignment.steps_.reserve(edits.size());
  StretchPairing pairing(a, b, cols);
  std::vector<int> removed, added;
  auto endStretch = [&] {
    pairing.Pair(removed, added, alignment.steps_);
    removed.clear();
    added.clear();
  };
  for (const Edit& e : edits) {
    switch (e.Kind) {
      case Op::Equal:
        endStretch();
        alignment.steps_.push_back({e.A + 1, e.B + 1});
        break;
      case Op::Delete:
        removed.push_back(e.A + 1);
        break;
      case Op::Insert:
        added.push_back(e.B + 1);
        break;
    }
  }
  endStretch();
  alignment.Index();
  return alignment;
}

int RowAlignment::OtherRow(int row) const {
  return row >= 1 && static_cast<size_t>(row) <= other_.size()
             ? other_[static_cast<size_t>(row) - 1]
             : 0;
}

void RowAlignment::Index() {
  other_.clear();
  onlyInOther_ = 0;
  for (const RowStep& step : steps_) {
    if (step.A == 0) {
      ++onlyInOther_;
      continue;
    }
    if (static_cast<size_t>(step.A) > other_.size()) other_.resize(static_cast<size_t>(step.A));
    other_[static_cast<size_t>(step.A) - 1] = step.B;
  }
}

}  // namespace ot
