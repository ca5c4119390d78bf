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

TableUnits AllFormats() {
  TableUnits units;
  units.push_back(MakeDialogTable());
  units.push_back(MakeFilterTable());
  units.push_back(MakeGateTable());
  units.push_back(MakeItemTable());
  units.push_back(MakeMovereqTable());
  units.push_back(MakeSkillTable());
  units.push_back(MakeSlideTable());
  units.push_back(MakeTextTable());
  units.push_back(MakeMessageFile());
  return units;
}

}  // namespace ot
