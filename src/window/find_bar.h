// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar below the pages (Ctrl+F): what to find, what to replace it with, match case,
// whole cell, and the buttons. It only asks; the window searches the active page's grid.
#pragma once

#include <QWidget>

#include "frame/grid_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  QString findText() const;
  QString replaceText() const;
  ot::SearchOptions options() const;
  // Whether the text is a regular expression (QRegularExpression's syntax).
  bool regex() const;
  // The count of matches shown beside the buttons: -1 says the expression is not valid,
  // -2 shows nothing.
  void setMatchCount(int count);
  // The rows the active page shows of its records: when a filter hides some, the bar says
  // that replace all acts on the rows shown only.
  void setShownRows(int shown, int records);
  // Shows the bar and puts the cursor in the find box, its text selected.
  void activate();

 signals:
  void findRequested(bool forward);
  void replaceRequested();
  void replaceAllRequested();
  void findAllRequested();
  // The text or an option changed: the count of matches is due again.
  void criteriaChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* find_;
  QLineEdit* replace_;
  QCheckBox* matchCase_;
  QCheckBox* wholeCell_;
  QCheckBox* regex_;
  QLabel* count_;
  QLabel* scope_;
};
