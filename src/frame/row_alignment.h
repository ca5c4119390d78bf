// SPDX-License-Identifier: GPL-3.0-or-later
// Which data row of one grid is compared with which of another. Tables of fixed records pair
// their records by position. Tables whose rows may be added and removed (the message file)
// are aligned as diff(1) aligns the lines of two files: the longest run of equal rows in
// order is kept (Myers' algorithm over the rows' texts), so that one deleted entry is one
// removed entry rather than a change to every entry after it; within a stretch of rows that
// differ, a row is paired with the row of the other side it shares the most cells with, as a
// changed row, and the rest are removed or added.
#pragma once

#include <vector>

#include "frame/grid.h"

namespace ot {

// One step of an alignment: rows of both grids paired (A and B), a row only the first grid
// has (B == 0) or a row only the other has (A == 0). Rows are grid rows, from 1.
struct RowStep {
  int A = 0;
  int B = 0;
  friend bool operator==(const RowStep&, const RowStep&) = default;
};

class RowAlignment {
 public:
  RowAlignment() = default;
  // Data rows paired by position; the longer grid's extra rows are its own.
  static RowAlignment ByPosition(const StringGrid& a, const StringGrid& b);
  // Data rows aligned by their cells from column 1 on (see the unit's comment).
  static RowAlignment Aligned(const StringGrid& a, const StringGrid& b);

  // Every data row of both grids once, in the order of both.
  const std::vector<RowStep>& Steps() const { return steps_; }
  // The row of the other grid paired with data row `row` of the first, or 0 when none is
  // (or row is not a data row of the first grid).
  int OtherRow(int row) const;
  // The data rows of the first grid the alignment was made for.
  int Rows() const { return static_cast<int>(other_.size()); }
  // Data rows of the other grid that no row of the first is paired with.
  int OnlyInOther() const { return onlyInOther_; }

 private:
  void Index();

  std::vector<RowStep> steps_;
  std::vector<int> other_;  // by data row of the first grid, from 1 (index 0 is row 1)
  int onlyInOther_ = 0;
};

}  // namespace ot
