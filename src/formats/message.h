// SPDX-License-Identifier: GPL-3.0-or-later
// Message.wtf: the client's numbered, typed messages. A 28-byte header kept as it is, then
// entries one after the other until the end of the file, each a four-byte head (serial
// number, type, text length, spare byte) and its text, every text byte XOR the message key.
// Recognised by its extension alone; the file is as long as its entries, so it grows and
// shrinks with the texts when it is written. The entry engine (frame/entry_table.h) runs it.
#pragma once

#include <memory>

#include "frame/table_unit.h"

namespace ot {

std::unique_ptr<TableUnit> MakeMessageFile();

}  // namespace ot
