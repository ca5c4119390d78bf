// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the window draws its marks in, and the text colour that reads on each: the
// grid, its delegate, the record inspector and the tab bar take them from here, so a mark
// looks the same everywhere and stays readable on a light or a dark palette.
#pragma once

#include <QColor>

#include "frame/stored_values.h"

// A cell that differs from the compared file's.
QColor CompareMarkColor();
// A cell of a column the layout shown does not have (the palette's disabled window colour).
QColor AbsentColor();
// A cell naming a record the table it names does not hold.
QColor DanglingColor();
// The background and text colours of a cell marked KIND (not AsTyped).
QColor MarkBackground(ot::StoreKind kind);
QColor MarkForeground(ot::StoreKind kind);
// The text colour that reads best on BACKGROUND (near black or near white), whatever the
// palette.
QColor TextOn(const QColor& background);
// Of DARK and LIGHT, the one with the higher contrast against BACKGROUND.
QColor ReadableOn(const QColor& background, const QColor& dark, const QColor& light);
// The contrast of two colours as WCAG measures it, from 1 to 21.
double Contrast(const QColor& a, const QColor& b);
