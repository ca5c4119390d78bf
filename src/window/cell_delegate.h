// SPDX-License-Identifier: GPL-3.0-or-later
// The delegate that draws a page's grid cells. An ordinary cell is drawn directly: its
// background when it has one, then its text. A decimal number that surely fits its cell is set
// from the font's digit glyphs (no shaping, no layout: most cells of a table are such numbers);
// any other text from glyphs laid out once and reused across frames (keyed by the cell's
// bytes), elided once for a width it is too wide for; no style call. A cell whose text holds a
// line break or a tab, and the cell with the focus, are drawn by the style. Marked cells (a
// value Save refuses or stores differently) get a corner in the colour of their mark, which
// stays in sight when the cell is selected and its background is the selection's.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frame/stored_values.h"

class GridModel;

// What the delegate measures of a font once, for every grid that draws in it.
struct FontMeasures {
  qreal digitAdvance = 0;  // of the widest digit or minus sign
  int lineHeight = 0;      // of a one-line laid-out text, by which texts are centred
  qreal ascent = 0;
  // The glyphs and advances of "0123456789-", used only when the font sets every pair of them
  // side by side at their advances (no kerning, no ligature, no fallback font), as shaping
  // would.
  bool digitGlyphs = false;
  QRawFont rawFont;
  std::array<quint32, 11> digitGlyph{};
  std::array<qreal, 11> digitAdvanceOf{};
  // The measures of FONT, taken the first time it is asked for.
  static std::shared_ptr<const FontMeasures> Of(const QFont& font);
};

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(GridModel* model, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // The width of a cell that shows (col, row)'s text whole as paint draws it in FONT, the grid
  // line included; its glyphs are laid out now and kept for the paint. -1 for a text the
  // style draws (a line break or a tab in it).
  int textWidth(int col, int row, const QFont& font) const;
  // Whether numbers drawn in FONT are set from its digit glyphs.
  bool setsDigits(const QFont& font) const { return FontMeasures::Of(font)->digitGlyphs; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Glyphs {
    QStaticText text;
    int width = 0;
    int height = 0;
    bool plain = true;  // no line break or tab: one line, drawn directly
    // The text elided to fit `elidedWidth` pixels, made when a cell that narrow shows it (most
    // texts never are: a static text costs an allocation and a font even when empty).
    std::optional<QStaticText> elided;
    int elidedWidth = -1;
  };
  // Takes FONT's measures when it is not the font they were taken from; forgets the laid-out
  // texts then.
  void useFont(const QFont& font) const;
  // The entry of cell (col, row)'s text, laid out when new.
  Glyphs& glyphsOf(int col, int row, const QFont& font) const;
  // Whether BYTES are digits and minus signs that fit ROOM pixels whatever they are, and that
  // the digit glyphs can set.
  bool direct(std::string_view bytes, int room) const;
  // Sets BYTES (see direct) from the digit glyphs with their baseline at BASELINE.
  void drawDigits(QPainter* painter, QPointF baseline, std::string_view bytes) const;
  // The cell's background when it has one, and the pen of its text.
  void fill(QPainter* painter, const QStyleOptionViewItem& option, const QRect& r, int col, int row,
            ot::StoreKind mark) const;

  GridModel* model_;
  // Laid-out texts by cell bytes (a leading 'x' for a cell shown in hexadecimal); emptied when
  // the font changes or when it grows past a bound (the largest message file has millions of
  // different texts).
  mutable std::unordered_map<std::string, Glyphs, Hash, std::equal_to<>> glyphs_;
  mutable QFont font_;
  mutable std::shared_ptr<const FontMeasures> measures_;  // of font_
  // The run a number is set in, over arrays of this length (longer numbers are laid out).
  static constexpr size_t kMaxDigits = 64;
  mutable QGlyphRun run_;
  mutable std::array<quint32, kMaxDigits> runGlyphs_{};
  mutable std::array<QPointF, kMaxDigits> runPositions_{};
  mutable std::string key_;
};
