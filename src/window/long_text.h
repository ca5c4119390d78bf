// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of a long text cell: a larger box than the cell, with how many bytes of its
// field the text takes in code page 936 ("已用 212 / 300 字节") and the characters code page
// 936 cannot hold marked as they are typed. It only edits; the page writes the text back.
#pragma once

#include <QDialog>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class LongTextEditor : public QDialog {
  Q_OBJECT

 public:
  // budget: the most bytes the field holds, -1 for a text without a limit; cuts: Save cuts a
  // longer text (else it refuses it).
  LongTextEditor(const QString& title, const QString& text, int budget, bool cuts,
                 QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  // Code page 936 bytes of the text, and its characters code page 936 lacks (their positions
  // in the text, in UTF-16 units).
  int usedBytes() const { return used_; }
  const std::vector<int>& unencodable() const { return lacking_; }

 private:
  void measure();

  QPlainTextEdit* edit_;
  QLabel* bytes_;
  QLabel* lacking_label_;
  QPushButton* ok_;
  int budget_;
  bool cuts_;
  int used_ = 0;
  std::vector<int> lacking_;
};
