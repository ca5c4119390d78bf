// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/long_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "frame/cp936.h"
#include "window/named.h"

LongTextEditor::LongTextEditor(const QString& title, const QString& text, int budget, bool cuts,
                               QWidget* parent)
    : QDialog(parent), budget_(budget), cuts_(cuts) {
  Named(this, "LongTextDialog");
  setWindowTitle(QStringLiteral("编辑长文本 - %1").arg(title));
  auto* column = new QVBoxLayout(this);
  edit_ = Named(new QPlainTextEdit(this), "LongTextEdit");
  edit_->setTabChangesFocus(true);
  column->addWidget(edit_, 1);
  bytes_ = Named(new QLabel(this), "LongTextBytes");
  lacking_label_ = Named(new QLabel(this), "LongTextUnencodable");
  lacking_label_->setStyleSheet(QStringLiteral("color: #c00000"));
  column->addWidget(bytes_);
  column->addWidget(lacking_label_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = Named(buttons->button(QDialogButtonBox::Ok), "LongTextOk");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  connect(edit_, &QPlainTextEdit::textChanged, this, &LongTextEditor::measure);
  edit_->setPlainText(text);
  // The explicit call sets the labels and the OK button even if loading the text emits no
  // textChanged.
  measure();
  resize(520, 300);
}

QString LongTextEditor::text() const { return edit_->toPlainText(); }

void LongTextEditor::setText(const QString& text) { edit_->setPlainText(text); }

// Encodes the text as UTF-8, has MeasureCp936 count its code page 936 bytes and list the code
// point indexes it cannot encode, turns those indexes into UTF-16 positions, marks those
// characters and updates both labels and the OK button.
void LongTextEditor::measure() {
  const QString text = edit_->toPlainText();
  const QByteArray utf8 = text.toUtf8();
  const ot::Cp936Measure m = ot::MeasureCp936({utf8.constData(), static_cast<size_t>(utf8.size())});
  used_ = static_cast<int>(m.Bytes);
  // Characters (code points) to positions in the text, which counts UTF-16 units.
  lacking_.clear();
  size_t next = 0;
  int position = 0;
  // index counts code points and position counts UTF-16 units; a high surrogate with a unit after
  // it takes two. For "a😀b" with Unencodable {2}, index 2 sits at position 3. The indexes are
  // matched in order, so each one is found only if the list ascends.
  for (size_t index = 0; position < text.size() && next < m.Unencodable.size(); ++index) {
    const int width = text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    if (index == m.Unencodable[next]) {
      lacking_.push_back(position);
      ++next;
    }
    position += width;
  }
  QList<QTextEdit::ExtraSelection> marks;
  for (const int at : lacking_) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(edit_->document());
    mark.cursor.setPosition(at);
    // A surrogate pair is marked as both of its units, so the whole character turns red.
    mark.cursor.setPosition(at + (text.at(at).isHighSurrogate() ? 2 : 1), QTextCursor::KeepAnchor);
    mark.format.setBackground(QColor(0xff, 0x99, 0x99));
    mark.format.setToolTip(QStringLiteral("GBK (代码页 936) 中没有这个字符"));
    marks << mark;
  }
  edit_->setExtraSelections(marks);
  // A negative budget means the field has no limit, so only the count is shown.
  if (budget_ < 0) {
    bytes_->setText(QStringLiteral("已用 %1 字节").arg(used_));
  } else {
    // For example, 320 bytes against a budget of 300 reads as 20 bytes over, followed by whether
    // saving cuts or refuses the text.
    const bool over = used_ > budget_;
    bytes_->setText(over ? QStringLiteral("已用 %1 / %2 字节, 超出 %3 字节, %4")
                               .arg(used_).arg(budget_).arg(used_ - budget_)
                               .arg(cuts_ ? QStringLiteral("保存时截断") : QStringLiteral("保存时会被拒绝"))
                         : QStringLiteral("已用 %1 / %2 字节").arg(used_).arg(budget_));
    bytes_->setStyleSheet(over ? QStringLiteral("color: #c00000") : QString());
  }
  lacking_label_->setText(lacking_.empty() ? QString()
                                           : QStringLiteral("有 %1 个字符无法用 GBK 保存 (已标红)").arg(lacking_.size()));
  // Only characters that cannot be encoded disable OK; a text over the budget can still be
  // accepted.
  ok_->setEnabled(lacking_.empty());
}
