// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of table formats, handed to the editor state when it is made:
//   ot::TEditorState state{ot::AllFormats()};
// with what the Open and Save commands say of the files of those formats.
#pragma once

#include <string_view>

#include "frame/editor_state.h"
#include "frame/user_port.h"

namespace ot {

// What Open says of a .bmd file of a size no table has (a unit of every table file has a
// size that names its layout).
inline constexpr std::string_view kBmdRefusedMessage =
    "不支持BMD文件类型或者文件被其他编辑器打开\n请关闭其他编辑器再打开!!!";

// A unit of every table format the editor knows, and the refusals of their extensions.
FormatList AllFormats();

// The dialog filters, entries and patterns as the window shows them ("Name|patterns|...").
std::string_view DialogFilter(FileDialog dialog);
// The entry of the open dialog's filter for the files of one extension (".bmd": "Bmd
// File(*.bmd)|*.bmd"), the one filter the save dialog of a table offers; empty when none.
std::string TableFileFilter(std::string_view extension);

}  // namespace ot
