// SPDX-License-Identifier: GPL-3.0-or-later
// A three-way merge of one table, for `ot-table merge` as git's merge driver: what changed
// from the base on one side only is taken, cell by cell and, where no cell looks, byte by
// byte; what changed on both sides alike is taken once; what changed on both sides in two
// ways is a conflict, where ours is kept. The records of tables of fixed records are merged
// row by row; the entries of a message file are aligned with the base's, as diff(1) aligns
// lines, so that entries added, removed and changed on either side merge as lines do.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/table_diff.h"

namespace ot {

class TEditorState;

struct MergeConflict {
  // Cell: a cell changed both ways. Bytes: bytes no cell shows, changed both ways. Removed:
  // an entry removed on one side and changed on the other. Added: different entries added
  // at one place on both sides.
  DifferenceKind Kind = DifferenceKind::Cell;
  // Where, as a diff names it: the record as column 0 of the merged table shows it (or of
  // the base, for an entry the merge removed), "header", "trailer", "after record N".
  std::string Record;
  int Col = 0;        // the grid column of a cell; 0 otherwise
  std::string Title;  // the column's title (UTF-8), "byte 4"/"bytes 4-7", or what happened
  // The three sides: cell texts (code page 936), bytes in hexadecimal, or entries as CSV
  // lines (code page 936, several joined by LF); empty where a side has none.
  std::string Base, Ours, Theirs;
};

struct MergeResult {
  std::string Bytes;  // the merged file
  std::vector<MergeConflict> Conflicts;
};

// Merges the tables open on the active pages of the three states, whose files (as read) are
// given; ours is left holding the merged grid. Throws TableMismatch unless all three show the
// same table and layout, and OtError when the merged table cannot be saved.
MergeResult MergeTables(const TEditorState& base, TEditorState& ours, const TEditorState& theirs,
                        std::span<const uint8_t> baseFile, std::span<const uint8_t> oursFile,
                        std::span<const uint8_t> theirsFile);

}  // namespace ot
