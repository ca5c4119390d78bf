// SPDX-License-Identifier: GPL-3.0-or-later
// Table files of every format and layout, built in plain bytes from the fields each layout
// declares, and seeded changes to a copy with the differences a compare must report: the
// tests of `ot-table diff` and of the window's compare. Where the records lie, how the file
// is scrambled and how column 0 numbers the rows are written out here, apart from the code
// under test.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ottest {

struct LayoutFile {
  const char* label;     // "Item.bmd 38916"
  const char* fileName;  // the name the file is written under
  int page;
  int layout;  // index into the unit's layouts
  size_t size;  // 0: the message file
  size_t scrambleStart, scrambleCount, scrambleLength;
  size_t recordStart, recordLength, records;
  // How column 0 numbers the rows: 0 from 0, 1 from 1, N > 1 within blocks of N records.
  int numbering;
  bool slideBlocks;  // the records lie in the slide table's blocks
};

// Every layout of every table, the message file last.
const std::vector<LayoutFile>& EveryLayout();

// A table in plain bytes: texts ASCII, ended by a NUL at a seeded length with seeded bytes
// behind it; numbers and every other byte seeded.
struct TableImage {
  const LayoutFile* file = nullptr;
  std::string plain;
  std::vector<std::pair<size_t, size_t>> records;  // offset and length of each row's record
  // The bytes as stored: scrambled, or the message texts keyed.
  std::string Stored() const;
};
TableImage BuildTable(const LayoutFile& file, uint32_t seed);

// A difference as a compare reports it (see frame/table_diff.h): cells in code page 936,
// bytes in hexadecimal.
struct ExpectedDifference {
  int row = 0;
  std::string record;
  int col = 0;
  std::string title;
  std::string a, b;
  auto operator<=>(const ExpectedDifference&) const = default;
};

// Changes `cells` cells and `bytes` bytes that no column shows (each in a record or a run
// of bytes outside the records of its own) in the image, and returns what a compare of the
// image before against after reports, sorted.
std::vector<ExpectedDifference> ChangeAtRandom(TableImage& image, uint32_t seed, int cells,
                                               int bytes);

// The label a compare gives a row: column 0's number, with the grid row where column 0
// numbers within blocks.
std::string RowLabel(const LayoutFile& file, int row);

}  // namespace ottest
