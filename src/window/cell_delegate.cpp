// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cell_delegate.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "window/colours.h"
#include "window/grid_model.h"
#include "window/grid_view.h"

namespace {

// The text margin the style leaves on either side of a cell's text.
constexpr int kTextMargin = 3;
// About ten screens of distinct texts (a few MiB); scrolling through the largest message file
// empties it now and then rather than keeping every entry's glyphs.
constexpr size_t kMaxGlyphs = 20000;
// The characters a number is set from, in the order of the delegate's digit arrays.
constexpr char16_t kDigits[] = u"0123456789-";

int DigitIndex(char c) { return c == '-' ? 10 : c - '0'; }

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

std::shared_ptr<const FontMeasures> FontMeasures::Of(const QFont& font) {
  // The grids draw in one font or a few; the oldest is forgotten past a handful (a delegate
  // keeps the measures it uses).
  static std::vector<std::pair<QFont, std::shared_ptr<const FontMeasures>>> known;
  // Fonts are let go with the application, before the font database is.
  [[maybe_unused]] static const bool registered = (qAddPostRoutine([] { known.clear(); }), true);
  for (const auto& [f, m] : known)
    if (f == font) return m;
  if (known.size() >= 8) known.erase(known.begin());
  auto m = std::make_shared<FontMeasures>();
  const QFontMetricsF metrics(font);
  for (QChar c : kDigits) m->digitAdvance = std::max(m->digitAdvance, metrics.horizontalAdvance(c));
  // The height of a one-line static text, and where its baseline lies in it.
  QStaticText digit(QStringLiteral("0"));
  digit.prepare(QTransform(), font);
  m->lineHeight = static_cast<int>(digit.size().height());
  m->ascent = metrics.ascent();

  // The digit glyphs set a number only if shaping would place them the same way: every pair
  // of the eleven characters, laid out as one line, must come out as the primary font's
  // glyphs at the sum of the advances before them.
  const auto digitGlyphs = [&] {
    m->rawFont = QRawFont::fromFont(font);
    if (!m->rawFont.isValid()) return false;
    const QString digits = QString::fromUtf16(kDigits);
    const QList<quint32> glyphs = m->rawFont.glyphIndexesForString(digits);
    if (glyphs.size() != digits.size() || glyphs.contains(0)) return false;
    const QList<QPointF> advances = m->rawFont.advancesForGlyphIndexes(glyphs);
    QString pairs;
    std::vector<int> expected;
    for (int a = 0; a < digits.size(); ++a)
      for (int b = 0; b < digits.size(); ++b) {
        pairs += digits[a];
        pairs += digits[b];
        expected.push_back(a);
        expected.push_back(b);
      }
    QTextLayout layout(pairs, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != pairs.size()) return false;
    const QList<quint32> shaped = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    qreal x = at[0].x();
    for (qsizetype i = 0; i < shaped.size(); ++i) {
      const int d = expected[static_cast<size_t>(i)];
      if (shaped[i] != glyphs[d] || at[i].x() != x || at[i].y() != at[0].y()) return false;
      x += advances[d].x();
    }
    for (int d = 0; d < digits.size(); ++d) {
      m->digitGlyph[static_cast<size_t>(d)] = glyphs[d];
      m->digitAdvanceOf[static_cast<size_t>(d)] = advances[d].x();
    }
    return true;
  };
  m->digitGlyphs = digitGlyphs();
  return known.emplace_back(font, std::move(m)).second;
}

CellDelegate::CellDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void CellDelegate::useFont(const QFont& font) const {
  if (measures_ && font == font_) return;
  glyphs_.clear();
  font_ = font;
  measures_ = FontMeasures::Of(font);
  if (measures_->digitGlyphs) run_.setRawFont(measures_->rawFont);
}

CellDelegate::Glyphs& CellDelegate::glyphsOf(int col, int row, const QFont& font) const {
  if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();
  const std::string_view bytes = model_->grid().Cells(col, row);
  std::string_view key = bytes;
  if (model_->isHexColumn(col)) {
    key_.assign(1, 'x');
    key_ += bytes;
    key = key_;
  }
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyphs& g = glyphs_.emplace(std::string(key), Glyphs{}).first->second;
  const QString text = model_->displayText(col, row);
  g.plain = !text.contains(u'\n') && !text.contains(u'\t') && !text.contains(u'\r');
  g.text.setTextFormat(Qt::PlainText);
  g.text.setText(text);
  g.text.prepare(QTransform(), font);
  g.width = static_cast<int>(std::ceil(g.text.size().width()));
  g.height = static_cast<int>(g.text.size().height());
  return g;
}

int CellDelegate::textWidth(int col, int row, const QFont& font) const {
  useFont(font);
  const Glyphs& g = glyphsOf(col, row, font);
  return g.plain ? g.width + 2 * kTextMargin + GridView::kGridLine : -1;
}

bool CellDelegate::direct(std::string_view bytes, int room) const {
  if (!measures_->digitGlyphs || bytes.empty() || bytes.size() > kMaxDigits ||
      static_cast<qreal>(bytes.size()) * measures_->digitAdvance > room)
    return false;
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

void CellDelegate::drawDigits(QPainter* painter, QPointF baseline, std::string_view bytes) const {
  qreal x = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto d = static_cast<size_t>(DigitIndex(bytes[i]));
    runGlyphs_[i] = measures_->digitGlyph[d];
    runPositions_[i] = QPointF(x, 0);
    x += measures_->digitAdvanceOf[d];
  }
  run_.setRawData(runGlyphs_.data(), runPositions_.data(), static_cast<int>(bytes.size()));
  painter->drawGlyphRun(baseline, run_);
}

void CellDelegate::fill(QPainter* painter, const QStyleOptionViewItem& option, const QRect& r, int col,
                        int row, ot::StoreKind mark) const {
  const QPalette::ColorGroup group = GroupOf(option);
  const bool selected = option.state & QStyle::State_Selected;
  // A cell drawn in a colour of its own takes the text colour that reads on it.
  QColor own;
  if (selected)
    painter->fillRect(r, option.palette.brush(group, QPalette::Highlight));
  else if (col == 0)
    painter->fillRect(r, option.palette.brush(group, QPalette::Button));
  else if (model_->isAbsentColumn(col))
    painter->fillRect(r, own = AbsentColor());
  else if (mark != ot::StoreKind::AsTyped)
    painter->fillRect(r, MarkBackground(mark));
  else if (model_->differsFromCompared(col, row))
    painter->fillRect(r, own = CompareMarkColor());
  else if (model_->referenceOf(col, row).dangling)
    painter->fillRect(r, own = DanglingColor());
  const QColor pen = selected ? option.palette.color(group, QPalette::HighlightedText)
                     : mark != ot::StoreKind::AsTyped ? MarkForeground(mark)
                     : own.isValid()                  ? TextOn(own)
                     : col == 0                       ? option.palette.color(group, QPalette::ButtonText)
                                                      : option.palette.color(group, QPalette::Text);
  if (painter->pen().color() != pen) painter->setPen(pen);
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const int col = index.column();
  const int row = model_->gridRow(index.row());
  if (!model_->grid().Contains(col, row)) return;
  useFont(option.font);
  const ot::StoreKind mark = model_->storeOf(col, row).Kind;
  // The view draws the grid lines over each cell's right and bottom edges.
  const QRect r = option.rect.adjusted(0, 0, -GridView::kGridLine, -GridView::kGridLine);
  const int room = r.width() - 2 * kTextMargin;
  const bool focus = option.state & QStyle::State_HasFocus;
  const std::string_view bytes = model_->grid().Cells(col, row);
  if (!focus && !model_->isHexColumn(col) && direct(bytes, room)) {
    fill(painter, option, r, col, row, mark);
    // Where a laid-out text's baseline would stand: its line centred in the cell.
    const int top = r.top() + (r.height() - measures_->lineHeight) / 2;
    drawDigits(painter, QPointF(r.left() + kTextMargin, top + measures_->ascent), bytes);
  } else {
    Glyphs& glyphs = glyphsOf(col, row, option.font);
    if (!glyphs.plain || focus) {
      // The style elides, lays out line breaks and draws the focus frame as it always does.
      QStyleOptionViewItem inside = option;
      inside.rect = r;
      QStyledItemDelegate::paint(painter, inside, index);
    } else {
      fill(painter, option, r, col, row, mark);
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
  }
  if (mark != ot::StoreKind::AsTyped) DrawCorner(painter, r, mark);
}
