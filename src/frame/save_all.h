// SPDX-License-Identifier: GPL-3.0-or-later
// Save All: every page with unsaved changes written back to its own file, all or nothing at
// the conversion step. Every page is converted first; only when none refuses is any file
// written, each as Save writes one (whole, or not at all).
#pragma once

#include <string>
#include <vector>

#include "frame/editor_state.h"
#include "frame/user_port.h"

namespace ot {

struct PageFile {
  int Page = -1;
  std::string Path;
};

// Why a page stopped Save All (UTF-8), with the cell that stopped it where one did.
struct PageRefusal {
  int Page = -1;
  std::string Reason;
  int Col = -1;
  int Row = -1;
};

struct SaveAllResult {
  std::vector<PageRefusal> Refused;  // not empty: nothing was written
  std::vector<PageFile> Written;     // in the order given
  // A file that could not be written (after the files in Written were), and why; the pages
  // after it were not written either.
  std::vector<PageRefusal> Failed;
};

// Converts every page given and, when none refuses, writes each to its file through the
// port, telling its unit what was written.
SaveAllResult SaveAllPages(TEditorState& state, const std::vector<PageFile>& pages, UserPort& port);

}  // namespace ot
