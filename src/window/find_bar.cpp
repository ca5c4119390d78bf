// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/find_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "window/named.h"

namespace {

// How many wide characters each box shows whole; with 20, both boxes fit a typical search text.
constexpr int kShownCharacters = 20;
// Extra width, in pixels, kept beside the text for the line edit's clear button.
constexpr int kClearButtonRoom = 24;

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  Named(this, "FindBar");
  // Two lines: what to find with its buttons and options, and what to replace it with, so
  // that both boxes are wide enough for a search text even in a narrow window.
  auto* lines = new QGridLayout(this);
  lines->setContentsMargins(4, 2, 4, 2);
  lines->setHorizontalSpacing(6);
  lines->setVerticalSpacing(2);
  auto box = [this](const char* name, const QString& placeholder) {
    auto* edit = Named(new QLineEdit(this), name);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    // Twenty wide (Chinese) characters show whole, beside the clear button.
    const int text = edit->fontMetrics().horizontalAdvance(QString(kShownCharacters, u'\u6587'));
    // A line edit's size hint is 17 'x' widths plus its frame and margins. Subtracting the 17 'x'
    // widths leaves only the frame and margins, which are added to the text width and the clear
    // button's room.
    edit->setMinimumWidth(text + edit->sizeHint().width() -
                          edit->fontMetrics().horizontalAdvance(QString(17, u'x')) +
                          kClearButtonRoom);
    return edit;
  };
  find_ = box("FindEdit", QStringLiteral("查找"));
  replace_ = box("ReplaceEdit", QStringLiteral("替换为"));
  matchCase_ = Named(new QCheckBox(QStringLiteral("区分大小写"), this), "MatchCaseBox");
  wholeCell_ = Named(new QCheckBox(QStringLiteral("整个单元格"), this), "WholeCellBox");
  regex_ = Named(new QCheckBox(QStringLiteral("正则表达式"), this), "RegexBox");
  regex_->setToolTip(QStringLiteral("查找的文字是正则表达式 (只用于查找, 不用于替换)"));
  auto button = [this, lines](const char* name, const QString& caption, int row, int col,
                              auto signal) {
    auto* b = Named(new QPushButton(caption, this), name);
    // Not auto-default, so Enter in a box is not also taken as a click on a button; the boxes
    // handle Enter through returnPressed.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, signal);
    lines->addWidget(b, row, col);
  };
  lines->addWidget(find_, 0, 0);
  button("FindPrevBtn", QStringLiteral("上一个"), 0, 1, [this] { emit findRequested(false); });
  button("FindNextBtn", QStringLiteral("下一个"), 0, 2, [this] { emit findRequested(true); });
  lines->addWidget(matchCase_, 0, 3);
  lines->addWidget(wholeCell_, 0, 4);
  lines->addWidget(regex_, 0, 5);
  button("FindAllBtn", QStringLiteral("全部查找"), 0, 6, [this] { emit findAllRequested(); });
  count_ = Named(new QLabel(this), "MatchCountLabel");
  lines->addWidget(count_, 0, 7);
  lines->addWidget(replace_, 1, 0);
  button("ReplaceBtn", QStringLiteral("替换"), 1, 1, [this] { emit replaceRequested(); });
  button("ReplaceAllBtn", QStringLiteral("全部替换"), 1, 2, [this] { emit replaceAllRequested(); });
  auto* close = Named(new QToolButton(this), "FindCloseBtn");
  close->setText(QStringLiteral("×"));
  close->setToolTip(QStringLiteral("关闭 (Esc)"));
  close->setAutoRaise(true);
  // The close button and Escape both only hide the bar; its text and options stay for the next
  // time it is shown.
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  lines->addWidget(close, 0, 8, Qt::AlignRight);
  scope_ = Named(new QLabel(this), "FindScopeLabel");
  // The scope note spans columns 3 to 8 of the second line, under the options and the count.
  lines->addWidget(scope_, 1, 3, 1, 6);
  // Only the column of the boxes stretches, so a wider window widens the boxes and not the
  // buttons.
  lines->setColumnStretch(0, 1);
  // Filtered for Shift+Enter, which the line edit would otherwise treat as a plain Enter.
  find_->installEventFilter(this);
  connect(find_, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
  connect(replace_, &QLineEdit::returnPressed, this, [this] { emit replaceRequested(); });
  // Only the find text and the three options change the criteria; editing the replacement text
  // emits nothing.
  connect(find_, &QLineEdit::textChanged, this, &FindBar::criteriaChanged);
  for (QCheckBox* option : {matchCase_, wholeCell_, regex_})
    connect(option, &QCheckBox::toggled, this, &FindBar::criteriaChanged);
}

bool FindBar::regex() const { return regex_->isChecked(); }

void FindBar::setMatchCount(int count) {
  // -2 clears the label and any other negative count means a bad regular expression. 0 reads as
  // not found; 3 reads as "3 处".
  count_->setText(count == -2  ? QString()
                  : count < 0  ? QStringLiteral("正则表达式有误")
                  : count == 0 ? QStringLiteral("没有找到")
                               : QStringLiteral("%1 处").arg(count));
}

void FindBar::setShownRows(int shown, int records) {
  // Replace all changes only the rows a filter leaves; the bar says so while one is set.
  scope_->setText(shown < records ? QStringLiteral("全部替换只作用于显示的 %1 / %2 行").arg(shown).arg(records)
                                  : QString());
}

QString FindBar::findText() const { return find_->text(); }

QString FindBar::replaceText() const { return replace_->text(); }

ot::SearchOptions FindBar::options() const {
  ot::SearchOptions o;
  // The regex box is not part of the options; callers read it through regex().
  o.MatchCase = matchCase_->isChecked();
  o.WholeCell = wholeCell_->isChecked();
  return o;
}

void FindBar::activate() {
  show();
  // The old search text is selected, so typing replaces it.
  find_->setFocus(Qt::ShortcutFocusReason);
  find_->selectAll();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  // Escape that reaches the bar hides it; every other key goes on to QWidget.
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  // Shift+Enter in the find box searches backwards; Enter alone is its returnPressed.
  if (watched == find_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ShiftModifier)) {
      emit findRequested(false);
      // Consumed, so the line edit never sees this key and does not also emit returnPressed, which
      // would search forward.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
