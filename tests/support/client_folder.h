// SPDX-License-Identifier: GPL-3.0-or-later
// A client folder for tests: one table file of every table, built in plain bytes (see
// table_images.h), with the gate numbers of the gate and move-request tables set where the
// test wants them, written out here apart from the code under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/table_images.h"

namespace ottest {

// The first layout of every table (the 100-gate layout of the gate table), by page.
std::vector<const LayoutFile*> OneLayoutPerTable();
// The layout of a page with `records` records (the gate table: 100 or 256).
const LayoutFile& LayoutWithRecords(int page, size_t records);

// A table whose gate numbers ("目标门号" of a gate, "Gate编号" of a move request) all name
// gate 0 to 35, so that they name records of either gate layout, and of which Open notes
// nothing (no message text holds a zero byte).
TableImage CleanTable(const LayoutFile& file, uint32_t seed);
// Sets the gate number of a record of a gate or move-request table (plain bytes).
void SetGateNumber(TableImage& image, size_t record, int64_t gate);

// Writes a clean table of every table into the folder under its own file name; returns the
// images by page.
std::map<int, TableImage> WriteClientFolder(const std::string& folder, uint32_t seed);

}  // namespace ottest
