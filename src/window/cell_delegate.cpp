// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cell_delegate.h"

#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "window/grid_model.h"
#include "window/grid_view.h"

namespace {

// The text margin the style leaves on either side of a cell's text.
constexpr int kTextMargin = 3;
constexpr size_t kMaxGlyphs = 50000;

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

// The runs of a one-line text cut to the glyphs that end within `room` pixels less an
// ellipsis, and the ellipsis after them on the same baseline, as Qt::ElideRight shows such a
// text. Empty when the font has no ellipsis (the style then elides).
QList<QGlyphRun> Elided(const QList<QGlyphRun>& runs, const QGlyphRun& ellipsis, int room) {
  if (runs.isEmpty() || ellipsis.glyphIndexes().size() != 1) return {};
  const QList<QPointF> dots = ellipsis.rawFont().advancesForGlyphIndexes(ellipsis.glyphIndexes());
  const qreal limit = room - dots.value(0).x();
  const qreal baseline = runs.front().positions().value(0).y();
  QList<QGlyphRun> out;
  qreal end = 0;
  for (const QGlyphRun& run : runs) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
    QList<quint32> keptGlyphs;
    QList<QPointF> keptPositions;
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size() && i < advances.size(); ++i) {
      const qreal right = positions[i].x() + advances[i].x();
      if (right > limit) continue;
      keptGlyphs.push_back(glyphs[i]);
      keptPositions.push_back(positions[i]);
      end = std::max(end, right);
    }
    if (keptGlyphs.isEmpty()) continue;
    QGlyphRun kept = run;
    kept.setGlyphIndexes(keptGlyphs);
    kept.setPositions(keptPositions);
    out.push_back(kept);
  }
  QGlyphRun placed = ellipsis;
  placed.setPositions({QPointF(end, baseline)});
  out.push_back(placed);
  return out;
}

// Whether a cell is a decimal number as the grid holds numbers: digits, a minus sign before.
bool IsDecimal(std::string_view cell) {
  if (!cell.empty() && cell.front() == '-') cell.remove_prefix(1);
  return !cell.empty() && cell.size() <= 11 &&
         std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

CellDelegate::Glyphs CellDelegate::LaidOut(const QString& text, const QFont& font) {
  Glyphs g;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (line.isValid()) {
    g.runs = line.glyphRuns();
    g.width = line.naturalTextWidth();
    g.height = static_cast<int>(std::ceil(line.height()));
  }
  return g;
}

CellDelegate::Digits CellDelegate::Digits::For(const QFont& font) {
  // Numbers are the most cells by far, and a run of digits and a minus sign needs no
  // shaping: each takes its glyph and advance from the font's own. The text layout of all of
  // them gives the glyphs, the baseline and the line height; should it not give one glyph a
  // character in one run (a font without these characters), numbers are laid out as any text.
  Digits d;
  const Glyphs all = LaidOut(QStringLiteral("-0123456789"), font);
  if (all.runs.size() != 1 || all.runs.front().glyphIndexes().size() != 11) return d;
  const QGlyphRun& run = all.runs.front();
  const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
  if (advances.size() != 11) return d;
  d.font = run.rawFont();
  for (int i = 0; i < 11; ++i) {
    d.glyph[i] = run.glyphIndexes()[i];
    d.advance[i] = advances[i].x();
  }
  d.baseline = run.positions().front().y();
  d.height = all.height;
  return d;
}

CellDelegate::Glyphs CellDelegate::Digits::Of(std::string_view number) const {
  Glyphs g;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(number.size()));
  positions.reserve(static_cast<qsizetype>(number.size()));
  qreal x = 0;
  for (char c : number) {
    const int i = c == '-' ? 0 : c - '0' + 1;
    glyphs.push_back(glyph[i]);
    positions.push_back(QPointF(x, baseline));
    x += advance[i];
  }
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  g.runs = {run};
  g.width = x;
  g.height = height;
  return g;
}

CellDelegate::CellDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

CellDelegate::Glyphs& CellDelegate::glyphsOf(int col, int row, const QFont& font) const {
  if (font != font_ || glyphs_.size() >= kMaxGlyphs) {
    glyphs_.clear();
    font_ = font;
    digits_ = Digits::For(font);
    // The ellipsis in the font a text layout gives it (the text's own font may lack it, or
    // draw it centred, as fonts of Chinese do).
    const Glyphs dots = LaidOut(QStringLiteral("\u2026"), font);
    ellipsis_ = dots.runs.size() == 1 ? dots.runs.front() : QGlyphRun();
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
  if (!g.plain) {
  } else if (digits_.font.isValid() && !hex && IsDecimal(bytes)) {
    g = digits_.Of(bytes);
  } else {
    g = LaidOut(text, font);
  }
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
  const bool wide = glyphs.width > room;
  if (wide && glyphs.plain && glyphs.elidedWidth != room) {
    glyphs.elided = Elided(glyphs.runs, ellipsis_, room);
    glyphs.elidedWidth = room;
  }
  if (!glyphs.plain || (option.state & QStyle::State_HasFocus) || (wide && glyphs.elided.isEmpty())) {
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
    const QList<QGlyphRun>& runs = wide ? glyphs.elided : glyphs.runs;
    const QPointF at(r.left() + kTextMargin, r.top() + (r.height() - glyphs.height) / 2);
    for (const QGlyphRun& run : runs) painter->drawGlyphRun(at, run);
  }
  if (mark != ot::StoreKind::AsTyped) DrawCorner(painter, r, mark);
}
