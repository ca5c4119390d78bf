// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of table formats, handed to the editor state when it is made:
//   ot::TEditorState state{ot::AllFormats()};
#pragma once

#include "frame/editor_state.h"

namespace ot {

// A unit of every table format the editor knows.
TableUnits AllFormats();

}  // namespace ot
