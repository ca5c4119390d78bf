// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cell_delegate.h"

#include <QPainter>
#include <QStyle>
#include <cmath>

#include "window/grid_model.h"
#include "window/grid_view.h"

namespace {

// The text margin the style leaves on either side of a cell's text.
constexpr int kTextMargin = 3;
// About ten screens of distinct texts (a few MiB); scrolling through the largest message file
// empties it now and then rather than keeping every entry's glyphs.
constexpr size_t kMaxGlyphs = 20000;

QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& option) {
  if (!(option.state & QStyle::State_Enabled)) return QPalette::Disabled;
  return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

void DrawCorner(QPainter* painter, const QRect& r, ot::StoreKind kind) {
  constexpr int kCorner = 7;
  const QPoint corner[] = {r.topRight() - QPoint(kCorner, 0), r.topRight(),
                           r.topRight() + QPoint(0, kCorner)};
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(kind == ot::StoreKind::Refused ? QColor(0xd0, 0x00, 0x00) : QColor(0xe0, 0x90, 0x00));
  painter->drawPolygon(corner, 3);
  painter->restore();
}

}  // namespace

CellDelegate::CellDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

CellDelegate::Glyphs& CellDelegate::glyphsOf(int col, int row, const QFont& font) const {
  if (font != font_ || glyphs_.size() >= kMaxGlyphs) {
    glyphs_.clear();
    font_ = font;
  }
  const std::string_view bytes = model_->grid().Cells(col, row);
  const bool hex = model_->isHexColumn(col);
  std::string_view key = bytes;
  if (hex) {
    key_.assign(1, 'x');
    key_ += bytes;
    key = key_;
  }
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const QString text = model_->displayText(col, row);
  Glyphs g;
  g.plain = !text.contains(u'\n') && !text.contains(u'\t') && !text.contains(u'\r');
  g.text.setTextFormat(Qt::PlainText);
  g.text.setText(text);
  g.text.prepare(QTransform(), font);
  g.width = static_cast<int>(std::ceil(g.text.size().width()));
  g.height = static_cast<int>(g.text.size().height());
  return glyphs_.emplace(std::string(key), std::move(g)).first->second;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const int col = index.column();
  const int row = model_->gridRow(index.row());
  if (!model_->grid().Contains(col, row)) return;
  const ot::StoreKind mark = model_->storeOf(col, row).Kind;
  Glyphs& glyphs = glyphsOf(col, row, option.font);
  // The view draws the grid lines over each cell's right and bottom edges.
  const QRect r = option.rect.adjusted(0, 0, -GridView::kGridLine, -GridView::kGridLine);
  const int room = r.width() - 2 * kTextMargin;
  if (!glyphs.plain || (option.state & QStyle::State_HasFocus)) {
    // The style elides, lays out line breaks and draws the focus frame as it always does.
    QStyleOptionViewItem inside = option;
    inside.rect = r;
    QStyledItemDelegate::paint(painter, inside, index);
  } else {
    const QPalette::ColorGroup group = GroupOf(option);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
      painter->fillRect(r, option.palette.brush(group, QPalette::Highlight));
    else if (col == 0)
      painter->fillRect(r, option.palette.brush(group, QPalette::Button));
    else if (mark != ot::StoreKind::AsTyped)
      painter->fillRect(r, GridModel::markBackground(mark));
    else if (model_->differsFromCompared(col, row))
      painter->fillRect(r, GridModel::compareMarkColor());
    const QColor pen = selected ? option.palette.color(group, QPalette::HighlightedText)
                       : mark != ot::StoreKind::AsTyped ? GridModel::markForeground(mark)
                                                        : option.palette.color(group, QPalette::Text);
    if (painter->pen().color() != pen) painter->setPen(pen);
    const QStaticText* text = &glyphs.text;
    if (glyphs.width > room) {
      if (!glyphs.elided || glyphs.elidedWidth != room) {
        QStaticText& elided = glyphs.elided.emplace();
        elided.setTextFormat(Qt::PlainText);
        elided.setText(option.fontMetrics.elidedText(glyphs.text.text(), Qt::ElideRight, room));
        elided.prepare(QTransform(), option.font);
        glyphs.elidedWidth = room;
      }
      text = &*glyphs.elided;
    }
    const int y = r.top() + (r.height() - glyphs.height) / 2;
    painter->drawStaticText(r.left() + kTextMargin, y, *text);
  }
  if (mark != ot::StoreKind::AsTyped) DrawCorner(painter, r, mark);
}
