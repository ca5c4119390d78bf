// SPDX-License-Identifier: GPL-3.0-or-later
// A client folder: the tables of one folder, each file the Open command recognises (by its
// extension and size) onto its page, so that they are opened, checked and compared together.
// What is left out is listed with the reason, for one note rather than an error per file.
#pragma once

#include <string>
#include <vector>

#include "frame/editor_state.h"

namespace ot {

enum class FolderSkip {
  None,        // taken: opens onto Page
  NotTable,    // its extension names no table
  SizeNotTable,  // a table's extension, but a size none of its layouts has
  TooLarge,    // a table of any size, larger than Open reads
  Unreadable,  // cannot be read (Detail: the system's reason)
  PageTaken,   // another file of the folder takes its table's page (Detail: its name)
};

struct FolderFile {
  std::string Name;  // within the folder
  std::string Path;  // the folder's path, a slash, the name
  int Page = -1;     // the page it opens onto (PageTaken: the page the other file takes)
  FolderSkip Skip = FolderSkip::None;
  std::string Detail;
};

struct FolderScan {
  std::vector<FolderFile> Tables;   // one per page at most, in page order
  std::vector<FolderFile> Skipped;  // by name
};

// The files of a folder (not of its subfolders; links are followed) as the Open command
// would take them. Where several files are the same table, the one named as the table's own
// file ("Gate.bmd", letters of either case) takes its page, else the first by name.
// Throws FileError when the folder cannot be read.
FolderScan ScanFolder(const TEditorState& state, const std::string& folder);

// Whether a path names a folder (links followed).
bool IsFolder(const std::string& path);

}  // namespace ot
