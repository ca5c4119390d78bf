// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/clipped_style.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

// Spans from which the raster engine hands a fill to its thread pool.
constexpr int kThreadedSpans = 96;
// The most rectangles a frame's clip is split into; a frame clipped to more is drawn once.
constexpr int kMostPieces = 8;
// Rows of a band a tall scroll bar is drawn in: as many as the engine fills in one go.
constexpr int kBandRows = kThreadedSpans - 1;

// Set while a control is drawn: a style that draws a part of itself through the proxy again
// (a scroll bar its arrows, a frame its panel) is already clipped.
thread_local bool drawing = false;

struct Drawing {
  Drawing() { drawing = true; }
  ~Drawing() { drawing = false; }
};

bool Wrapped(QPainter* painter, const QRect& rect) {
  return !drawing && painter->isActive() &&
         (rect.width() >= kThreadedSpans || rect.height() >= kThreadedSpans);
}

template <class Draw>
void ClippedTo(QPainter* painter, const QRect& clip, Draw draw) {
  painter->save();
  painter->setClipRect(clip, Qt::IntersectClip);
  draw();
  painter->restore();
}

// Whether the painter's pixels are the device's, moved by whole pixels.
bool MovedByWholePixels(const QTransform& device) {
  return device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
         device.dy() == std::floor(device.dy());
}

// What `painter` may still draw of `rect`, in the painter's coordinates: the rectangle within
// the paint engine's clip (the part of the widget being repainted) and the painter's own.
// Empty unless the painter is only moved by whole pixels, where device and painter pixels agree.
QRegion DrawableOf(QPainter* painter, const QRect& rect) {
  const QTransform& device = painter->deviceTransform();
  if (!MovedByWholePixels(device)) return {};
  QRegion region(rect);
  const QRegion system = painter->paintEngine()->systemClip();
  if (!system.isEmpty())
    region &= system.translated(-static_cast<int>(device.dx()), -static_cast<int>(device.dy()));
  if (painter->hasClipping()) region &= painter->clipRegion();
  return region;
}

// Draws a tall control band by band of kBandRows device rows, each time with the paint
// engine's own clip narrowed to the band: Fusion fills a scroll bar's groove with a gradient
// one span per row, which the raster engine hands to its thread pool from 96 rows on. The
// engine's clip holds whatever clip the style sets itself, so each pixel is drawn in one band
// only, as it would be at once. Only where the painter is moved by whole pixels.
template <class Draw>
void InBands(QPainter* painter, const QRect& rect, Draw draw) {
  const QTransform& device = painter->deviceTransform();
  QPaintEngine* engine = painter->paintEngine();
  if (!MovedByWholePixels(device) || !engine) return ClippedTo(painter, rect, draw);
  const QRegion system = engine->systemClip();
  const QRect area = device.mapRect(rect);
  for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
    QRegion band(QRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top)));
    if (!system.isEmpty()) band &= system;
    if (band.isEmpty()) continue;
    engine->setSystemClip(band);
    ClippedTo(painter, rect, draw);
  }
  engine->setSystemClip(system);
}

}  // namespace

ClippedStyle::ClippedStyle(QStyle* base) : QProxyStyle(base) {}

QStyle* ClippedStyle::ForApplication(const QStyle* chosen) {
  if (!chosen || chosen->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return nullptr;
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  return fusion ? new ClippedStyle(fusion) : nullptr;
}

void ClippedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  // A view's row panel shows only a selected item's highlight or an alternate row's colour.
  // A table view asks for it under every cell it paints; the others are not passed to Fusion,
  // which works out its frame colours on every call before it finds it has nothing to draw.
  if (element == PE_PanelItemViewRow) {
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (item && !(item->state & State_Selected) && !(item->features & QStyleOptionViewItem::Alternate)) return;
  }
  auto draw = [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); };
  if (!Wrapped(painter, option->rect)) return draw();
  const Drawing scope;
  if (element == PE_FrameTabWidget) {
    const QRegion region = DrawableOf(painter, option->rect);
    if (region.rectCount() > 1 && region.rectCount() <= kMostPieces) {
      for (const QRect& piece : region) ClippedTo(painter, piece, draw);
      return;
    }
  }
  ClippedTo(painter, option->rect, draw);
}

void ClippedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  auto draw = [&] { QProxyStyle::drawControl(element, option, painter, widget); };
  // The selected tab reaches a pixel beyond its rectangle, over the line under the tabs.
  const bool tab = element == CE_TabBarTab || element == CE_TabBarTabShape;
  if (tab || !Wrapped(painter, option->rect)) return draw();
  const Drawing scope;
  ClippedTo(painter, option->rect, draw);
}

void ClippedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  auto draw = [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); };
  if (!Wrapped(painter, option->rect)) return draw();
  const Drawing scope;
  if (control == CC_ScrollBar && option->rect.height() >= kThreadedSpans) return InBands(painter, option->rect, draw);
  ClippedTo(painter, option->rect, draw);
}
