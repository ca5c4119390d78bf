// SPDX-License-Identifier: GPL-3.0-or-later
// The properties the fuzz targets check, shared with the regression test that replays the
// inputs the fuzzers once found. Each check aborts on a violated property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace otfuzz {

// The first byte picks an extension and size (every row of the recognition table, and some
// it refuses); the rest fills the file. Open must not crash; a table that opens must save,
// and saving must be stable: opening and saving the saved bytes gives the same bytes.
void CheckOpenThenSave(const uint8_t* data, size_t size);

// Grid text in every format and encoding, alone and after a page's title row: reading never
// crashes; what was read, written and read again gives the same cells; applying it in one
// pass agrees with applying the rows read; applying it to a table and saving never crashes.
// Inputs longer than kMaxGridTextInput are skipped: they are far longer than the grid text
// of any table but the message file's can be.
void CheckGridText(const uint8_t* data, size_t size);
inline constexpr size_t kMaxGridTextInput = 64 * 1024;

// The integer conversion agrees with a slow reference written independently.
void CheckIntegerConversion(const uint8_t* data, size_t size);

// Seed inputs for a target ("open", "gridtext", "intconv"), generated in code.
std::vector<std::string> Seeds(const std::string& target);

}  // namespace otfuzz
