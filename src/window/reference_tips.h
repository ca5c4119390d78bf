// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says of a cell whose field names a record of another table: the record it
// names, in one line, or that no such record or table is open.
#pragma once

#include "frame/editor_state.h"
#include "window/grid_model.h"

GridModel::ReferenceNote ReferenceNoteOf(const ot::TEditorState& state, int page, int col, int row);
