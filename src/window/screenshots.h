// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the README besides the pages of a fresh window (TMainForm::saveScreenshots):
// the item page with a made-up table opened (its file in the title), compared with an older
// copy, values typed that Save stores otherwise or refuses, and the record inspector with the
// compared record; then the same on a dark palette.
#pragma once

#include <QString>

class TMainForm;

// Grabs the window so into DIR/item-record.png and DIR/item-dark.png; false when a picture
// cannot be made or written.
bool SaveItemScreenshots(TMainForm& form, const QString& dir);
