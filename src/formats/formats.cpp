// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/formats.h"

#include <memory>

namespace ot {

// Each format unit defines its maker; a new table adds its maker here and to the list.
std::unique_ptr<TableUnit> MakeDialogTable();
std::unique_ptr<TableUnit> MakeFilterTable();
std::unique_ptr<TableUnit> MakeGateTable();
std::unique_ptr<TableUnit> MakeItemTable();
std::unique_ptr<TableUnit> MakeMovereqTable();
std::unique_ptr<TableUnit> MakeSkillTable();
std::unique_ptr<TableUnit> MakeSlideTable();
std::unique_ptr<TableUnit> MakeTextTable();
std::unique_ptr<TableUnit> MakeMessageFile();

// Units are pushed in a fixed order, so the list's order is the order of these calls; only the
// ".bmd" extension gets a size refusal here.
FormatList AllFormats() {
  FormatList list;
  TableUnits& units = list.Units;
  units.push_back(MakeDialogTable());
  units.push_back(MakeFilterTable());
  units.push_back(MakeGateTable());
  units.push_back(MakeItemTable());
  units.push_back(MakeMovereqTable());
  units.push_back(MakeSkillTable());
  units.push_back(MakeSlideTable());
  units.push_back(MakeTextTable());
  units.push_back(MakeMessageFile());
  list.SizeRefusals = {{".bmd", kBmdRefusedMessage}};
  return list;
}

// Each filter alternates display names and pattern lists, split by '|'. CSV import and export
// share one filter, as do sheet import and export.
std::string_view DialogFilter(FileDialog dialog) {
  switch (dialog) {
    case FileDialog::Open:
      return "Bmd File(*.bmd)|*.bmd|Wtf File(*.wtf)|*.wtf|Att File(*.att;*.bmp)|*.att;*.bmp|"
             "Image File(*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga)|*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga|"
             "All File(*.*)|*.*";
    case FileDialog::Save:
      return "Bmd and Wtf File(*.bmd;*.wtf)|*.bmd;*.wtf|"
             "Image File(*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga)|*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga|"
             "Att File(*.att)|*.att|All File(*.*)|*.*";
    case FileDialog::TextList:
      return "文本文件(*.txt)|*.txt";
    case FileDialog::CsvExport:
    case FileDialog::CsvImport:
      return "CSV 文件(*.csv)|*.csv|所有文件(*.*)|*.*";
    case FileDialog::SheetExport:
    case FileDialog::SheetImport:
      return "Excel 工作簿(*.xlsx)|*.xlsx|所有文件(*.*)|*.*";
  }
  // Reached only for a value outside the listed cases, giving an empty filter.
  return {};
}

// Example: ".bmd" gives "*.bmd", which equals the first entry's patterns, so the result is "Bmd
// File(*.bmd)|*.bmd". ".att" gives empty, because the Att entry's patterns are "*.att;*.bmp", not
// exactly "*.att".
std::string TableFileFilter(std::string_view extension) {
  // Name and patterns alternate; the entry whose patterns are exactly "*" + extension.
  // Appended, not added: GCC 12 at -O3 warns of an overlap in "*" + std::string(...).
  std::string pattern = "*";
  pattern += extension;
  std::string_view rest = DialogFilter(FileDialog::Open);
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    // A name with no '|' after it has no patterns, so the scan stops.
    if (bar == std::string_view::npos) break;
    const std::string_view name = rest.substr(0, bar);
    const size_t end = rest.find('|', bar + 1);
    // On the last entry, end is npos and substr takes everything after the bar.
    const std::string_view patterns = rest.substr(bar + 1, end == std::string_view::npos ? end : end - bar - 1);
    if (patterns == pattern) return std::string(name) + "|" + pattern;
    // The last entry was just checked, so nothing remains to scan.
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return {};
}

}  // namespace ot
