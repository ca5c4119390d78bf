// SPDX-License-Identifier: GPL-3.0-or-later
// The window's texts that more than one of its units shows: the system's UTF-8 and a cell's
// code page 936 as QString, what a field is and why a cell is marked, and the refusals said
// in more than one place.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "frame/schema.h"
#include "frame/stored_values.h"

// UTF-8 (the system's own texts, messages) as a QString.
QString Utf8(std::string_view text);
// Code page 936 bytes (a cell, an edit box) as a QString; bytes that do not decode show as
// replacement marks.
QString Decode(std::string_view cp936);

// What a field is, for a column title's tooltip and the record inspector: offset, width, kind
// and the values it stores as they are (Chinese, several lines).
QString FieldFacts(const ot::Field& field);
// The tooltip of a marked cell: why Save refuses it, or what Save stores instead.
QString MarkTip(const ot::Field& field, const std::string& cell, const ot::CellStore& store);

// A cell of a page as the window's messages name it, as ot-table names it, in Chinese
// (CellPlaceLocal): "记录 5 第 2 栏 (地图号)".
QString CellPlaceText(const ot::TEditorState& state, int page, int col, int row);

// A column the layout shown does not have.
extern const QString kAbsentColumnText;
// An action that needs a table page, asked for on the About page.
extern const QString kNoTablePageText;
// Typed text that code page 936 cannot hold.
extern const QString kUnencodableText;
// A page that is not the message page asked to insert or delete entries.
extern const QString kEntriesOnlyText;
// A compare ended, or stepped through, on a page that compares with nothing.
extern const QString kNotComparedText;
extern const QString kNothingComparedText;
