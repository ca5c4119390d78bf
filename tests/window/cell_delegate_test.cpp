// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's cells drawn directly come out as the style draws them: the same pixels for
// numbers set from the digit glyphs, Latin and Chinese texts laid out, and a text too wide for
// its cell elided within it, the first time a text is drawn and again, on an ordinary screen
// and on one of twice its density.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "frame/grid.h"
#include "window/cell_delegate.h"
#include "window/grid_model.h"
#include "window/grid_view.h"

namespace {

// The cell (1, 1) holding `cell` drawn by `delegate` into an image of its size, at `scale`
// device pixels to a pixel (a high-density screen at 2).
QImage Drawn(QAbstractItemDelegate& delegate, const QTableView& view, GridModel& model, int width,
             const QRect& rect, int scale) {
  QImage image(width * scale, 22 * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(view.font());
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.widget = &view;
  option.font = view.font();
  option.fontMetrics = QFontMetrics(option.font);
  option.state |= QStyle::State_Enabled | QStyle::State_Active;
  option.state &= ~QStyle::State_HasFocus;
  option.showDecorationSelected = true;
  // As the table view sets them.
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.textElideMode = view.textElideMode();
  option.rect = rect;
  delegate.paint(&painter, option, model.index(0, 1));
  return image;
}

TEST(CellDelegate, DrawsCellsAsTheStyleDoes) {
  struct Case {
    const char* cell;  // code page 936
    int width;         // of the cell, grid line included
  };
  const Case cases[] = {
      {"0", 60},      {"7", 60},          {"-128", 60},   {"65535", 60},
      {"4294967295", 90}, {"-2147483648", 90}, {"Sword of 12", 100}, {"\xb3\xa4\xbd\xa3" "1", 60},  // 长剑1
      // Too wide: elided.
      {"Sword of the twelve winds", 60}, {"4294967295", 40},
      {"\xb3\xa4\xbd\xa3\xb3\xa4\xbd\xa3\xb3\xa4\xbd\xa3", 50},  // 长剑长剑长剑
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    ot::StringGrid grid(2, 2);
    grid.Cells(1, 1) = c.cell;
    GridModel model(&grid, true);
    QTableView view;
    view.setModel(&model);
    CellDelegate direct(&model, nullptr);
    QStyledItemDelegate styled;
    const QRect rect(0, 0, c.width, 22);
    EXPECT_TRUE(direct.setsDigits(view.font()));
    for (int scale : {1, 2}) {
      SCOPED_TRACE(scale);
      // The first time a text is drawn (laid out, unless a number set from glyphs) and again.
      const QImage first = Drawn(direct, view, model, c.width, rect, scale);
      const QImage again = Drawn(direct, view, model, c.width, rect, scale);
      const QImage style = Drawn(styled, view, model, c.width,
                                 rect.adjusted(0, 0, -GridView::kGridLine, -GridView::kGridLine), scale);
      EXPECT_EQ(first, style);
      EXPECT_EQ(again, style);
    }
  }
}

// A grid drawn in another font (the user's or the desktop's) sets its numbers and lays out
// its texts in that font, not from what the delegate measured and laid out before.
TEST(CellDelegate, FollowsAFontChange) {
  for (const char* cell : {"65535", "Sword"}) {
    SCOPED_TRACE(cell);
    ot::StringGrid grid(2, 2);
    grid.Cells(1, 1) = cell;
    GridModel model(&grid, true);
    QTableView view;
    view.setModel(&model);
    CellDelegate direct(&model, nullptr);
    QStyledItemDelegate styled;
    const QRect rect(0, 0, 120, 22);
    const QRect inside = rect.adjusted(0, 0, -GridView::kGridLine, -GridView::kGridLine);
    const QImage before = Drawn(direct, view, model, 120, rect, 1);
    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    view.setFont(larger);
    const QImage after = Drawn(direct, view, model, 120, rect, 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Drawn(styled, view, model, 120, inside, 1));
  }
}

}  // namespace
