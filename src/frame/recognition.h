// SPDX-License-Identifier: GPL-3.0-or-later
// The recognition table: which table and layout a file is, by its extension and exact size.
// It is derived from the layouts of the table units (TEditorState builds it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ot {

struct Recognition {
  std::string_view Extension;  // compared byte for byte: case counts
  int64_t Size;                // exact size in bytes; -1 for any size
  int Page;                    // the page of PageC, which names the table unit
  int Layout;                  // index into the unit's Layouts()
};

class TableUnit;

// One row per layout of every unit. Throws std::logic_error when two layouts would be
// recognised by the same extension and size.
std::vector<Recognition> BuildRecognitionTable(std::span<const TableUnit* const> units);

// The row for a file of this extension and size, or nullopt.
std::optional<Recognition> Recognise(std::span<const Recognition> table,
                                     std::string_view extension, int64_t size);
// Whether files of this extension are recognised whatever their size.
bool AnySizeExtension(std::span<const Recognition> table, std::string_view extension);

// The extension of a file name from its last dot, dot included; empty when the last path
// component has no dot.
std::string_view ExtractFileExt(std::string_view path);

}  // namespace ot
