// SPDX-License-Identifier: GPL-3.0-or-later
// The column choices a user made on a layout's grid, kept in the window's settings until
// the next run: the widths of the columns sized by hand, the columns hidden and the number
// columns shown in hexadecimal. Each layout of each table has its own, under
// "columns/<file name>/<layout name>" ("columns/Item.bmd/Kor 1.02B").
#pragma once

#include <QString>
#include <map>
#include <set>
#include <string_view>

class QSettings;

struct ColumnChoices {
  std::map<int, int> widths;  // column: its width in pixels
  std::set<int> hidden;
  std::set<int> hex;
  bool empty() const { return widths.empty() && hidden.empty() && hex.empty(); }
};

// The settings group of a layout of a table.
QString ColumnsKey(std::string_view fileName, std::string_view layoutName);
// What SETTINGS hold under KEY, as far as it reads as column numbers and widths; an entry
// that does not is left out. Whether a column exists in the layout is the reader's to check.
ColumnChoices RememberedColumns(const QSettings& settings, const QString& key);
// Keeps CHOICES under KEY; none: KEY is forgotten.
void RememberColumns(QSettings& settings, const QString& key, const ColumnChoices& choices);
