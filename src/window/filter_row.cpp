// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/filter_row.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QString kPlaceholder = QStringLiteral("筛选");
// Left of a box's text: its border, then the line edit's own margin, so that the text stays
// where it is when the editor opens over the box.
constexpr int kTextLeft = 3;
// The values button at the right end of a box, and the narrowest box that has one.
constexpr int kButtonWidth = 14;
constexpr int kButtonMinBox = 36;

// For a box from x 0 with width 100, right() is 99, so the button covers x 85 to 98, one pixel
// inside the top, bottom and right border. A box narrower than 36 has no button.
QRect ButtonOf(const QRect& box) {
  if (box.isNull() || box.width() < kButtonMinBox) return {};
  return QRect(box.right() - kButtonWidth, box.top() + 1, kButtonWidth, box.height() - 2);
}

// The editor opens over a box's text, its values button left free.
QRect EditorPlace(const QRect& box) {
  // One pixel in from each border. With a button, the right edge moves 14 more: for the box above
  // it ends at 84, just left of the button at 85.
  return box.adjusted(1, 1, ButtonOf(box).isNull() ? -1 : -1 - kButtonWidth, -1);
}

}  // namespace

// The editor is a child of the row, so it lives as long as the row and is shared by every box.
FilterRow::FilterRow(QWidget* parent) : QWidget(parent), editor_(new QLineEdit(this)) {
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::TabFocus);  // in the window's Tab order, where it opens a box
  editor_->setFrame(false);
  editor_->setPlaceholderText(kPlaceholder);
  editor_->hide();
  editor_->installEventFilter(this);
  placeholder_.setTextFormat(Qt::PlainText);
  placeholder_.setText(kPlaceholder);
  connect(editor_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Typing writes into the edited box through setText, which emits textChanged. Because edited_
    // is -1 while edit() loads a new box's text, that load writes nothing back.
    if (edited_ >= 0) setText(edited_, text);
  });
}

void FilterRow::setColumnCount(int count) {
  // A negative or unchanged count does nothing. An editor on a column about to go is closed first,
  // so edited_ never points past the end; boxes that stay keep their place and text.
  if (count < 0 || count == columnCount()) return;
  if (edited_ >= count) closeEditor();
  boxes_.resize(static_cast<size_t>(count));
  update();
}

void FilterRow::setPlace(int col, const QRect& place) {
  if (col < 0 || col >= columnCount()) return;
  Box& box = boxes_[static_cast<size_t>(col)];
  if (box.place == place) return;
  // Both the old and the new area are repainted.
  update(box.place);
  box.place = place;
  update(place);
  if (col == edited_) {
    // The open editor follows its box; a box that is hidden closes it.
    if (place.isNull()) closeEditor();
    else editor_->setGeometry(EditorPlace(place));
  }
}

QRect FilterRow::place(int col) const {
  return col >= 0 && col < columnCount() ? boxes_[static_cast<size_t>(col)].place : QRect();
}

void FilterRow::setBoxToolTip(int col, const QString& tip) {
  if (col >= 0 && col < columnCount()) boxes_[static_cast<size_t>(col)].tip = tip;
}

QString FilterRow::boxToolTip(int col) const {
  return col >= 0 && col < columnCount() ? boxes_[static_cast<size_t>(col)].tip : QString();
}

QString FilterRow::text(int col) const {
  return col >= 0 && col < columnCount() ? boxes_[static_cast<size_t>(col)].text : QString();
}

void FilterRow::setText(int col, const QString& text) {
  if (col < 0 || col >= columnCount()) return;
  Box& box = boxes_[static_cast<size_t>(col)];
  // An unchanged text returns here with no signal. This also ends the round trip from the editor:
  // editor text, then setText, then the same text again.
  if (box.text == text) return;
  box.text = text;
  // The editor is set only when it differs, so typing does not reset its cursor.
  if (col == edited_ && editor_->text() != text) editor_->setText(text);
  update(box.place);
  emit textChanged(col);
}

void FilterRow::clearTexts() {
  closeEditor();
  // Cleared directly rather than through setText, so no textChanged is emitted.
  for (Box& box : boxes_) box.text.clear();
  update();
}

bool FilterRow::edit(int col) {
  if (place(col).isNull()) return false;
  if (edited_ >= 0) update(place(edited_));  // the box left shows its text again
  edited_ = -1;  // the editor's text is set without writing into the box it leaves
  editor_->setText(text(col));
  editor_->selectAll();
  editor_->setToolTip(boxToolTip(col));
  editor_->setGeometry(EditorPlace(place(col)));
  // Set only after the editor holds the new text.
  edited_ = col;
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

void FilterRow::closeEditor() {
  if (edited_ < 0) return;
  const int col = edited_;
  // Cleared before hiding, so a FocusOut that hiding may bring finds the editor already closed and
  // returns at once.
  edited_ = -1;
  editor_->hide();
  update(place(col));
}

QRect FilterRow::buttonOf(const QRect& box) { return ButtonOf(box); }

int FilterRow::boxAt(const QPoint& at) const {
  for (int c = 0; c < columnCount(); ++c)
    if (boxes_[static_cast<size_t>(c)].place.contains(at)) return c;
  return -1;
}

int FilterRow::nextShown(int from, int step) const {
  // FROM itself is never returned. From -1 with step 1 the search starts at column 0; from
  // columnCount() with step -1 it starts at the last column.
  for (int c = from + step; c >= 0 && c < columnCount(); c += step)
    if (!place(c).isNull()) return c;
  return -1;
}

void FilterRow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QPalette& palette = this->palette();
  const QColor border = palette.color(QPalette::Window).darker(140);  // the line edits' outline
  const QFontMetrics metrics = fontMetrics();
  for (int c = 0; c < columnCount(); ++c) {
    const Box& box = boxes_[static_cast<size_t>(c)];
    // Boxes not placed, or outside the area to repaint, are skipped.
    if (box.place.isNull() || !event->rect().intersects(box.place)) continue;
    const QRect r = box.place;
    painter.fillRect(r.adjusted(1, 1, -1, -1), palette.base());
    // The outline is four 1-pixel lines; the side lines leave out the corners the top and bottom
    // lines already drew.
    painter.fillRect(r.left(), r.top(), r.width(), 1, border);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, border);
    painter.fillRect(r.left(), r.top() + 1, 1, r.height() - 2, border);
    painter.fillRect(r.right(), r.top() + 1, 1, r.height() - 2, border);
    const QRect button = buttonOf(r);
    if (!button.isNull()) {
      painter.fillRect(button, palette.button());
      painter.fillRect(button.left(), button.top(), 1, button.height(), border);
      painter.setPen(palette.color(QPalette::ButtonText));
      painter.drawText(button, Qt::AlignCenter, QStringLiteral("\u25BE"));
    }
    if (c == edited_) continue;  // the editor shows the text
    // With a button, a box 100 wide leaves text room from x 3 to 82, 80 pixels: kTextLeft on each
    // side and 14 for the button.
    const QRect room = r.adjusted(kTextLeft, 1, -kTextLeft - (button.isNull() ? 0 : kButtonWidth), -1);
    // A box too narrow for any text shows only its frame.
    if (room.width() <= 0) continue;
    painter.save();
    // Clipped so that the placeholder cannot spill past the box.
    painter.setClipRect(room);
    if (box.text.isEmpty()) {
      painter.setPen(palette.color(QPalette::PlaceholderText));
      // drawStaticText takes a top-left point, so the line is centred vertically by hand.
      painter.drawStaticText(room.left(), room.top() + (room.height() - metrics.height()) / 2, placeholder_);
    } else {
      painter.setPen(palette.color(QPalette::Text));
      painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(box.text, Qt::ElideRight, room.width()));
    }
    painter.restore();
  }
}

void FilterRow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int col = boxAt(at);
  // A press on the values button asks for the list instead of opening the editor.
  if (event->button() == Qt::LeftButton && col >= 0 && buttonOf(place(col)).contains(at)) {
    emit valuesRequested(col);
    return;
  }
  // A press outside every box gives edit(-1), which fails, so the press goes on to QWidget.
  if (event->button() == Qt::LeftButton && edit(col)) return;
  QWidget::mousePressEvent(event);
}

void FilterRow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  const bool back = event->reason() == Qt::BacktabFocusReason;
  // Only Tab and Shift+Tab open a box here; focus from a click is left to mousePressEvent.
  if (event->reason() != Qt::TabFocusReason && !back) return;
  // With no box shown the focus moves on, so Tab does not stop on an empty row.
  if (!edit(back ? nextShown(columnCount(), -1) : nextShown(-1, 1))) focusNextPrevChild(!back);
}

bool FilterRow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int col = boxAt(help->pos());
    // The tooltip is tied to the button's or the box's rectangle, so it disappears once the
    // pointer leaves that area.
    if (col >= 0 && buttonOf(place(col)).contains(help->pos()))
      QToolTip::showText(help->globalPos(), QStringLiteral("按值筛选: 列出这一栏的所有值"), this, buttonOf(place(col)));
    else if (col >= 0 && !boxToolTip(col).isEmpty())
      QToolTip::showText(help->globalPos(), boxToolTip(col), this, place(col));
    else
      QToolTip::hideText();
    // Always handled, so QWidget shows no tooltip of its own for the row.
    return true;
  }
  return QWidget::event(event);
}

bool FilterRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both count as going back.
    const bool back = key->key() == Qt::Key_Backtab ||
                      (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() == Qt::Key_Tab || back) {
      // Tab on the last shown box, or Shift+Tab on the first, finds none, so the editor is done
      // and closes.
      if (!edit(nextShown(edited_, back ? -1 : 1))) {
        emit done();
        closeEditor();
      }
      // Consumed, so the line edit never passes Tab on to Qt's focus chain, which would leave the
      // row.
      return true;
    }
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // done is emitted while the editor is still open, before closeEditor hides it.
      emit done();
      closeEditor();
      return true;
    }
  }
  // The editor's own menu takes the focus for a while; anything else closes the editor.
  if (watched == editor_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    closeEditor();
  // Every other event goes on as usual.
  return QWidget::eventFilter(watched, event);
}
