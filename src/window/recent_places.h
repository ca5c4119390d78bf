// SPDX-License-Identifier: GPL-3.0-or-later
// File › Recent: the files and folders opened last, newest first, kept in the window's
// settings until File › Recent › Clear Recent forgets them.
#pragma once

#include <QStringList>

class QSettings;

constexpr int kRecentKept = 10;

// The places remembered, newest first.
QStringList RecentPlaces(const QSettings& settings);
// PATH opened now: first in the list, once, the oldest beyond kRecentKept forgotten.
void RememberPlace(QSettings& settings, const QString& path);
void ForgetPlaces(QSettings& settings);
