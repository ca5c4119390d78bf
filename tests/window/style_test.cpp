// SPDX-License-Identifier: GPL-3.0-or-later
// The window's style draws what Fusion draws, pixel for pixel: on the start page and on every
// layout's page with its table open, both scroll bars, the tab frame and the filter boxes in
// view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyleFactory>

#include "support/support.h"
#include "window/clipped_style.h"
#include "window/filter_row.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::ForEveryLayout;
using wintest::LayoutCase;
using wintest::Window;

bool IsFusion(const QStyle* style) {
  return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

QImage Grab(QWidget& widget) {
  QCoreApplication::processEvents();
  return widget.grab().toImage();
}

// Where two pictures of the same size first differ, and in how many pixels.
std::string Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  int count = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) first = QPoint(x, y);
  return std::to_string(count) + " pixels, the first at " + std::to_string(first.x()) + "," +
         std::to_string(first.y());
}

// The window drawn by Fusion and then by the application's style over Fusion.
void ExpectDrawnAlike(QWidget& window) {
  const QImage fusion = Grab(window);
  QApplication::setStyle(ClippedStyle::ForApplication(QApplication::style()));
  const QImage clipped = Grab(window);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  EXPECT_TRUE(fusion == clipped) << Difference(fusion, clipped);
}

TEST(WindowStyle, DrawsFusionsPixelsOnEveryPage) {
  if (!IsFusion(QApplication::style())) GTEST_SKIP() << "the tests run in another style";
  Window w;
  w.form.resize(1500, 900);
  // A text cursor that blinks between two pictures would be a difference.
  const int flash = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  {
    SCOPED_TRACE("start page");
    ExpectDrawnAlike(w.form);
  }
  ForEveryLayout(w, [&](const LayoutCase&, const ot::TableUnit&, TablePage* page, const std::string&) {
    ASSERT_NE(page, nullptr);
    // A filter being typed in the first box, so that the row shows its editor.
    page->filterRow()->edit(0);
    page->filterRow()->editor()->setText(QStringLiteral(">0"));
    ExpectDrawnAlike(w.form);
    page->clearFilters();
  });
  QApplication::setCursorFlashTime(flash);
}

TEST(WindowStyle, WrapsOnlyFusion) {
  const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(ClippedStyle::ForApplication(windows.get()), nullptr);
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  const std::unique_ptr<QStyle> clipped(ClippedStyle::ForApplication(fusion.get()));
  ASSERT_NE(clipped, nullptr);
  EXPECT_TRUE(IsFusion(static_cast<QProxyStyle*>(clipped.get())->baseStyle()));
}

}  // namespace
