// SPDX-License-Identifier: GPL-3.0-or-later
// The delegate that draws a page's grid cells. An ordinary cell is drawn directly: its
// background when it has one, its text from glyphs laid out once and reused across frames
// (keyed by the cell's bytes), no style call; a text wider than its cell is elided once for
// that width. A cell whose text holds a line break or a tab, and the cell with the focus, are
// drawn by the style. Marked cells (a value Save refuses or stores differently) get a corner
// in the colour of their mark, which stays in sight when the cell is selected and its
// background is the selection's.
#pragma once

#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class GridModel;

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(GridModel* model, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Glyphs {
    // Laid out the second time the text is drawn; a number that surely fits its cell is drawn
    // the first time with drawText, as cheap as text gets (most texts of a first screen are
    // drawn once).
    std::optional<QStaticText> text;
    bool drawnOnce = false;
    int width = 0;
    int height = 0;
    bool plain = true;  // no line break or tab: one line, drawn directly
    // The text elided to fit `elidedWidth` pixels, made when a cell that narrow shows it (most
    // texts never are: a static text costs an allocation and a font even when empty).
    std::optional<QStaticText> elided;
    int elidedWidth = -1;
  };
  // The entry of cell (col, row)'s text, added unlaid when new.
  Glyphs& glyphsOf(int col, int row, const QFont& font) const;
  void layOut(Glyphs& glyphs, const QString& text, const QFont& font) const;
  // Whether TEXT is a decimal number that fits ROOM pixels whatever its digits.
  bool surelyFits(const QString& text, int room) const;

  GridModel* model_;
  // Laid-out texts by cell bytes (a leading 'x' for a cell shown in hexadecimal); emptied when
  // the font changes or when it grows past a bound (the largest message file has millions of
  // different texts).
  mutable std::unordered_map<std::string, Glyphs, Hash, std::equal_to<>> glyphs_;
  mutable QFont font_;
  // Of font_: the widest digit or minus sign, and a line's height and ascent.
  mutable qreal digitAdvance_ = 0;
  mutable int lineHeight_ = 0;
  mutable qreal ascent_ = 0;
  mutable std::string key_;
};
