// SPDX-License-Identifier: GPL-3.0-or-later
// The window's style when it is Fusion: Fusion's drawing, with every control of 96 pixels or
// more clipped to its own rectangle. The pixels are Fusion's; the time is not. Qt's raster
// engine draws a one-pixel line straight into the window's image only when the painter's clip
// is one rectangle. Otherwise it goes pixel by pixel through its span functions, which hand
// every 96 spans or more to a thread pool and wait for it: a scroll bar's edges, a line edit's
// frame, a page's frame each cost a thread hand-off per 64 pixels. Clipping each control to
// its rectangle gives the engine that one rectangle (a scroll bar: 1.1 ms to 0.04 ms).
//
// A tab page's frame is painted around the page, so its clip is the frame's ring of up to
// four rectangles; it is drawn once per rectangle, each clipped to it (3.5 ms to 0.2 ms for a
// full-screen window). Fusion draws that frame without changing the clip, so the rectangles
// together get exactly its pixels; other styles might not, which is why only Fusion is wrapped.
// A tall scroll bar is drawn in bands of rows with the paint engine's own clip narrowed to each
// band (Fusion fills its groove with a gradient, one span per row). The row panel under an
// item of a view is skipped where it would draw nothing.
#pragma once

#include <QProxyStyle>

class ClippedStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Takes ownership of `base`.
  explicit ClippedStyle(QStyle* base);

  // The style the application is to use in place of `chosen` (-style, QT_STYLE_OVERRIDE or
  // the desktop's): a ClippedStyle over a new Fusion when `chosen` is Fusion, else null (keep
  // `chosen`).
  static QStyle* ForApplication(const QStyle* chosen);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};
