// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cell_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>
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
  if (font != font_ || lineHeight_ == 0) {
    glyphs_.clear();
    font_ = font;
    const QFontMetricsF metrics(font);
    digitAdvance_ = 0;
    for (QChar c : QStringLiteral("0123456789-")) digitAdvance_ = std::max(digitAdvance_, metrics.horizontalAdvance(c));
    // The height of a one-line static text, by which laid-out texts are centred, and where its
    // baseline lies in it.
    QStaticText digit(QStringLiteral("0"));
    digit.prepare(QTransform(), font);
    lineHeight_ = static_cast<int>(digit.size().height());
    ascent_ = metrics.ascent();
  } else if (glyphs_.size() >= kMaxGlyphs) {
    glyphs_.clear();
  }
  const std::string_view bytes = model_->grid().Cells(col, row);
  std::string_view key = bytes;
  if (model_->isHexColumn(col)) {
    key_.assign(1, 'x');
    key_ += bytes;
    key = key_;
  }
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  return glyphs_.emplace(std::string(key), Glyphs{}).first->second;
}

void CellDelegate::layOut(Glyphs& g, const QString& text, const QFont& font) const {
  g.plain = !text.contains(u'\n') && !text.contains(u'\t') && !text.contains(u'\r');
  QStaticText& laid = g.text.emplace();
  laid.setTextFormat(Qt::PlainText);
  laid.setText(text);
  laid.prepare(QTransform(), font);
  g.width = static_cast<int>(std::ceil(laid.size().width()));
  g.height = static_cast<int>(laid.size().height());
}

bool CellDelegate::surelyFits(const QString& text, int room) const {
  if (text.isEmpty() || text.size() * digitAdvance_ > room) return false;
  for (QChar c : text)
    if ((c < u'0' || c > u'9') && c != u'-') return false;
  return true;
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
  const bool focus = option.state & QStyle::State_HasFocus;
  QString once;  // a text drawn without being laid out
  if (!glyphs.text) {
    QString text = model_->displayText(col, row);
    if (!glyphs.drawnOnce && !focus && surelyFits(text, room)) {
      glyphs.drawnOnce = true;
      once = std::move(text);
    } else {
      layOut(glyphs, text, option.font);
    }
  }
  if (once.isNull() && (!glyphs.plain || focus)) {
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
    if (!once.isNull()) {
      // Where the laid-out text would stand: its line centred in the cell.
      const int y = r.top() + (r.height() - lineHeight_) / 2;
      painter->drawText(QPointF(r.left() + kTextMargin, y + ascent_), once);
      if (mark != ot::StoreKind::AsTyped) DrawCorner(painter, r, mark);
      return;
    }
    const QStaticText* text = &*glyphs.text;
    if (glyphs.width > room) {
      if (!glyphs.elided || glyphs.elidedWidth != room) {
        QStaticText& elided = glyphs.elided.emplace();
        elided.setTextFormat(Qt::PlainText);
        elided.setText(option.fontMetrics.elidedText(glyphs.text->text(), Qt::ElideRight, room));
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
