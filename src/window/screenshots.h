// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the README besides the pages of a fresh window (TMainForm::saveScreenshots):
// the item page with a made-up table opened, a value typed that Save stores otherwise, and
// the record inspector.
#pragma once

#include <QString>

class TMainForm;

// Grabs the window so into PATH; false when the picture cannot be made or written.
bool SaveItemScreenshot(TMainForm& form, const QString& path);
