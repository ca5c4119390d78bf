#include "frame/grid.h"

#include <stdexcept>
#include <utility>

namespace ot {

StringGrid::StringGrid(int colCount, int rowCount) : cols_(0), rows_(0) {
  if (colCount < 0 || rowCount < 0) throw std::invalid_argument("negative grid size");
  cols_ = colCount;
  rows_ = rowCount;
  cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
}

void StringGrid::SetRowCount(int rows) {
  if (rows < 0) throw std::invalid_argument("negative row count");
  rows_ = rows;
  cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
}

void StringGrid::InsertRows(int at, int count) {
  if (at < 0 || at > rows_ || count < 0) throw std::out_of_range("rows inserted outside the grid");
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, at));
  cells_.insert(first, static_cast<size_t>(count) * static_cast<size_t>(cols_), std::string());
  rows_ += count;
}

void StringGrid::RemoveRows(int at, int count) {
  if (at < 0 || count < 0 || at + count > rows_)
    throw std::out_of_range("rows removed outside the grid");
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, at));
  cells_.erase(first, first + static_cast<std::ptrdiff_t>(count) * cols_);
  rows_ -= count;
}

void StringGrid::SetColCount(int cols) {
  if (cols < 0) throw std::invalid_argument("negative column count");
  if (cols == cols_) return;
  std::vector<std::string> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows_));
  const int keep = cols < cols_ ? cols : cols_;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < keep; ++c)
      cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
          std::move(cells_[Index(c, r)]);
  cells_ = std::move(cells);
  cols_ = cols;
}

}  // namespace ot
