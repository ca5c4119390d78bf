// SPDX-License-Identifier: GPL-3.0-or-later
// The window's client folder: a folder opened whole, every table onto its page, and Save All,
// which writes every page with unsaved changes back to its own file. Both act through what
// the window gives them: its state, its port, its pages and its Open.
#pragma once

#include <QString>
#include <functional>

#include "frame/editor_state.h"

class TablePage;
class WindowPort;

struct Workspace {
  ot::TEditorState& state;
  WindowPort& port;
  // The table page of a page index; nullptr for the About page.
  std::function<TablePage*(int)> page;
  // Opens one file as Open does once its dialog has chosen it.
  std::function<void(const QString&)> openFile;
  // Shows the state anew (the page in front is the state's active page).
  std::function<void()> refresh;
  // A status bar message that stays until the next.
  std::function<void(const QString&)> status;
};

// Opens every table of FOLDER onto its page, each as `openFile` opens it, then one note names
// the files left out, and the status bar says how many were opened and skipped.
void OpenFolder(const Workspace& window, const QString& folder);
// Writes every page with unsaved changes to its own file, all or nothing at the conversion
// step; true when nothing is left unsaved.
bool SaveAll(const Workspace& window);
