// SPDX-License-Identifier: GPL-3.0-or-later
// Every named control carries its name as objectName and accessibleName: controls are found
// by their names, by UI automation and screen readers alike.
#pragma once

#include <QString>

template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setAccessibleName(QString::fromLatin1(name));
  return widget;
}
