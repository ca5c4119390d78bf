// SPDX-License-Identifier: GPL-3.0-or-later
// A table page's compare with another file of the same table and layout. The other file is
// opened by the Open command into an editor state of its own and only read; the page's model
// marks the cells that differ from its grid, so the marks follow every edit, undo and import.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "frame/editor_state.h"
#include "frame/grid_search.h"
#include "frame/user_port.h"

class GridModel;

class PageCompare {
 public:
  // Compares page PAGE of STATE, shown by MODEL (set before any other call).
  PageCompare(const ot::TEditorState& state, int page);
  ~PageCompare();
  void setModel(GridModel* model) { model_ = model; }

  // The compared file's editor state (only read), or nullptr when the page is not compared.
  const ot::TEditorState* other() const { return other_.get(); }
  // The compared file's path.
  const QString& path() const { return path_; }
  // Asks for the other file as Open does and compares with it; a file of another table or
  // layout is refused with a message. False when no compare started.
  bool start(ot::UserPort& port);
  void stop();
  // After a table was opened on the page: whether it is still the compared file's table and
  // layout; when it is not, the compare ends.
  bool keepAfterOpen();
  // The next (or previous) cell from FROM on that differs, in a row the view shows.
  std::optional<ot::CellPos> next(ot::CellPos from, bool forward) const;
  // The status bar's text: the file compared with and how many cells differ.
  QString statusText() const;
  // The compared file's record paired with ROW, for the record inspector; empty when the
  // page is not compared.
  QString recordText(int row) const;

 private:
  const ot::TEditorState& state_;
  const int page_;
  GridModel* model_ = nullptr;
  std::unique_ptr<ot::TEditorState> other_;
  QString path_;
};
