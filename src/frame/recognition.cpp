// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/recognition.h"

#include <stdexcept>
#include <string>

#include "frame/table_unit.h"

namespace ot {
std::vector<Recognition> BuildRecognitionTable(std::span<const TableUnit* const> units) {
  std::vector<Recognition> table;
  for (const TableUnit* unit : units) {
    const auto layouts = unit->Layouts();
    for (size_t l = 0; l < layouts.size(); ++l) {
      // An any-size layout is stored with Size -1, which Recognise matches against every file
      // size.
      const int64_t size = layouts[l].AnySize() ? -1 : layouts[l].FileSize;
      // A row clashes with an earlier one of the same extension when the sizes are equal or either
      // is -1; Recognise returns the first match, so the later layout could never be chosen.
      for (const Recognition& row : table)
        if (row.Extension == unit->Extension() && (row.Size == size || row.Size == -1 || size == -1))
          throw std::logic_error(std::string(unit->FileName()) + " (" +
                                 std::string(layouts[l].Name) +
                                 ") is recognised like a layout declared before it");
      table.push_back({unit->Extension(), size, unit->Page(), static_cast<int>(l)});
    }
  }
  return table;
}

std::optional<Recognition> Recognise(std::span<const Recognition> table,
                                     std::string_view extension, int64_t size) {
  for (const auto& row : table)
    if (row.Extension == extension && (row.Size == -1 || row.Size == size)) return row;
  return std::nullopt;
}

bool AnySizeExtension(std::span<const Recognition> table, std::string_view extension) {
  for (const auto& row : table)
    if (row.Extension == extension && row.Size == -1) return true;
  return false;
}

std::string_view ExtractFileExt(std::string_view path) {
  // Only '/' separates path components, so "a.dir/file" gives an empty extension (its dot lies
  // before the slash) while "x/y.bmd" gives ".bmd".
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return {};
  return path.substr(dot);
}

}  // namespace ot
