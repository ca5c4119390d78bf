// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/colours.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// Relative luminance as WCAG defines it: each sRGB channel, from 0 to 1, is linearised and then
// weighted, so white gives 1 and black gives 0.
double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

QColor CompareMarkColor() { return QColor(0xff, 0xe4, 0x8a); }

// Read from the application palette at each call, so it follows a palette change.
QColor AbsentColor() { return QApplication::palette().color(QPalette::Disabled, QPalette::Window); }

QColor DanglingColor() { return QColor(0xd8, 0xc8, 0xf0); }

QColor MarkBackground(ot::StoreKind kind) {
  return kind == ot::StoreKind::Refused ? QColor(0xff, 0xd6, 0xd6) : QColor(0xff, 0xcc, 0x80);
}

QColor MarkForeground(ot::StoreKind kind) {
  return kind == ot::StoreKind::Refused ? QColor(0xa0, 0x00, 0x00) : QColor(0x8a, 0x4b, 0x00);
}

// The lighter luminance always goes on top, so the ratio is never below 1. White on black gives (1
// + 0.05) / (0 + 0.05) = 21, and a colour on itself gives 1.
double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& dark, const QColor& light) {
  // On a tie DARK wins.
  return Contrast(dark, background) >= Contrast(light, background) ? dark : light;
}

QColor TextOn(const QColor& background) {
  return ReadableOn(background, QColor(0x1a, 0x1a, 0x1a), QColor(0xf4, 0xf4, 0xf4));
}
