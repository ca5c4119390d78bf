// SPDX-License-Identifier: GPL-3.0-or-later
// The properties the fuzz targets check, shared with the regression test that replays the
// inputs the fuzzers once found. Each check aborts on a violated property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace otfuzz {

// The first byte picks a file: a layout of a record table cut to a few records (the same
// engine and fields over a file of a few hundred bytes), the message file (the rest of the
// input is the file) or a name or size the recognition table refuses; the rest fills the
// file. Open must not crash; a table that opens must save, and saving must be stable: opening
// and saving the saved bytes gives the same bytes. Inputs longer than kMaxOpenInput are
// skipped: they are longer than any of these files but the message file, whose entries a
// few kilobytes already reach in every way they can be read.
void CheckOpenThenSave(const uint8_t* data, size_t size);
inline constexpr size_t kMaxOpenInput = 4096 + 1;

// The same for whole tables: the first byte picks a row of the recognition table (a whole
// file of its layout, of up to 8,192 records) or a refused name or size. Too slow to fuzz;
// the regression test replays its seeds and kept inputs.
void CheckWholeTableOpenThenSave(const uint8_t* data, size_t size);

// Grid text: the first byte picks CSV or TSV, UTF-8 or code page 936, the gate page (its
// table cut to a few records, so that a text can fill it) or the message page, and whether
// the page's title row goes before the rest. Reading never crashes; what was read, written
// and read again gives the same cells; applying it in one pass agrees with applying the rows
// read; what is applied saves or names a bad cell. Inputs longer than kMaxGridTextInput are
// skipped: they are far longer than the grid text of any table but the message file's can be.
void CheckGridText(const uint8_t* data, size_t size);
inline constexpr size_t kMaxGridTextInput = 64 * 1024;

// The integer conversion agrees with a slow reference written independently.
void CheckIntegerConversion(const uint8_t* data, size_t size);

// Seed inputs for a target ("open", "wholetable", "gridtext", "intconv"), generated in code.
std::vector<std::string> Seeds(const std::string& target);

}  // namespace otfuzz
