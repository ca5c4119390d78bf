// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/recent_places.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("recent/places");

}  // namespace

QStringList RecentPlaces(const QSettings& settings) { return settings.value(kKey).toStringList(); }

void RememberPlace(QSettings& settings, const QString& path) {
  // An empty path is ignored and leaves the list unchanged.
  if (path.isEmpty()) return;
  QStringList places = RecentPlaces(settings);
  // Removing the path before prepending it keeps each path once: [a, b, c] with path b gives [b,
  // a, c].
  places.removeAll(path);
  places.prepend(path);
  while (places.size() > kRecentKept) places.removeLast();
  settings.setValue(kKey, places);
}

void ForgetPlaces(QSettings& settings) { settings.remove(kKey); }
