// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/grid_history.h"

#include <algorithm>

#include "window/grid_model.h"

CellChangeCommand::CellChangeCommand(GridModel* model, std::vector<ot::CellChange> changes,
                                     const QString& text)
    : QUndoCommand(text), model_(model), changes_(std::move(changes)) {}

// The third argument of ApplyCellChanges is false here and true in undo, so one list of changes
// serves both directions; cellsChanged then repaints what the list touched.
void CellChangeCommand::redo() {
  ot::ApplyCellChanges(model_->grid(), changes_, false);
  model_->cellsChanged(changes_);
}

void CellChangeCommand::undo() {
  ot::ApplyCellChanges(model_->grid(), changes_, true);
  model_->cellsChanged(changes_);
}

void RowRecords::reset(int rows) {
  // Raising the generation makes every origin saved earlier, such as a command's origins_, read as
  // no record in recordOf.
  ++generation_;
  takeByPosition(rows);
}

void RowRecords::takeByPosition(int rows) {
  std::vector<Origin>().swap(rows_);
  plain_ = true;
  // GridReplaceCommand passes RowCount() - 1, which is -1 for a grid without rows; the count then
  // stays 0.
  plainRows_ = std::max(rows, 0);
}

void RowRecords::spell() {
  if (!plain_) return;
  rows_.resize(static_cast<size_t>(plainRows_));
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = {generation_, static_cast<int>(i) + 1};
  plain_ = false;
}

RowRecords::Origin RowRecords::originOf(int row) const {
  if (plain_) return row >= 1 && row <= plainRows_ ? Origin{generation_, row} : Origin{};
  return row >= 1 && static_cast<size_t>(row) <= rows_.size() ? rows_[static_cast<size_t>(row) - 1]
                                                               : Origin{};
}

int RowRecords::recordOf(int row) const {
  const Origin origin = originOf(row);
  // An out-of-range row yields Origin{} (generation -1, record 0), so it reads 0 either way.
  return origin.generation == generation_ ? origin.record : 0;
}

void RowRecords::insert(const std::vector<int>& rows, const std::vector<Origin>& origins) {
  if (rows.empty()) return;
  spell();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each position is where the row stands once all are inserted, so inserting in ascending order
    // lands each one there: rows {2, 4} into a, b, c give a, X, b, Y, c. Positions past the list
    // clamp to its ends, and a missing origin inserts Origin{} (no record).
    const auto at = static_cast<size_t>(std::clamp(rows[i] - 1, 0, static_cast<int>(rows_.size())));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), i < origins.size() ? origins[i] : Origin{});
  }
}

void RowRecords::remove(const std::vector<int>& rows) {
  if (rows.empty()) return;
  spell();
  // Erasing from the highest row down keeps the positions still to erase valid; rows out of range
  // are skipped.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 1 && static_cast<size_t>(*it) <= rows_.size())
      rows_.erase(rows_.begin() + (*it - 1));
}

RowsChangeCommand::RowsChangeCommand(GridModel* model, ot::RowsChange change, const QString& text,
                                     RowRecords* records)
    : QUndoCommand(text), model_(model), change_(std::move(change)), records_(records) {
  // Inserted rows come from no record; removed ones take theirs along.
  origins_.resize(change_.Rows.size());
  // Read here, before pushing applies the removal, so that an undo puts each row back with the
  // origin it had.
  if (!change_.Insert && records_)
    for (size_t i = 0; i < change_.Rows.size(); ++i) origins_[i] = records_->originOf(change_.Rows[i]);
}

void RowsChangeCommand::apply(bool insert) {
  if (records_) {
    if (insert)
      records_->insert(change_.Rows, origins_);
    else
      records_->remove(change_.Rows);
  }
  // The flag is true when this step runs against the change's own direction, that is, in undo.
  ot::ApplyRowsChange(model_->grid(), change_, insert != change_.Insert);
  model_->refresh();
}

void RowsChangeCommand::redo() { apply(change_.Insert); }

void RowsChangeCommand::undo() { apply(!change_.Insert); }

GridReplaceCommand::GridReplaceCommand(GridModel* model, ot::StringGrid before,
                                       ot::StringGrid after, const QString& text,
                                       RowRecords* records)
    : QUndoCommand(text),
      model_(model),
      before_(std::move(before)),
      after_(std::move(after)),
      records_(records) {}

void GridReplaceCommand::redo() {
  if (records_) {
    recordsBefore_ = *records_;
    // The old records are kept whole (generation and form) for undo; takeByPosition keeps the
    // generation, so the imported data rows (the title row excluded) read as records 1..n.
    records_->takeByPosition(after_.RowCount() - 1);
  }
  model_->grid() = after_;
  model_->refresh();
}

void GridReplaceCommand::undo() {
  if (records_) *records_ = recordsBefore_;
  model_->grid() = before_;
  model_->refresh();
}
