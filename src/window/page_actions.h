// SPDX-License-Identifier: GPL-3.0-or-later
// The page action interface: the main window's File and Edit actions that act on one page go
// to the page in front, which performs them or says why it cannot, and says which of them it
// enables. The window keeps nothing of a page's own; the About page answers them too.
#pragma once

#include <QString>
#include <QWidget>
#include <bitset>

#include "frame/grid_search.h"

enum class PageAction {
  Copy,
  Paste,
  Clear,
  ShowFind,
  FindNext,
  FindPrevious,
  Replace,
  ReplaceAll,
  GoToRow,
  // F12 (and Ctrl+click): the record the current cell names, on its own page.
  GoToReference,
  // Shift+F12: every cell of every open table that names the current record, in a dock.
  FindReferrers,
  NextMark,
  PreviousMark,
  ClearFilters,
  InsertEntryBefore,
  InsertEntryAfter,
  DeleteEntries,
  FindAll,
  FillDown,
  FillRight,
  FillSeries,
  EditLongText,
  FreezeColumns,
  UnfreezeColumns,
  // Every column shown, in decimal, sized by the page; what was remembered of them forgotten.
  ResetColumns,
  ExportCsv,
  ImportCsv,
  ExportSheet,
  ImportSheet,
  CompareWith,
  NextDifference,
  PreviousDifference,
  EndCompare,
  // "采用对方的值" of the compare dock: the current cell, the selection, the current record,
  // every difference shown.
  TakeOtherCell,
  TakeOtherSelection,
  TakeOtherRecord,
  TakeOtherShown,
};
constexpr size_t kPageActionCount = static_cast<size_t>(PageAction::TakeOtherShown) + 1;
using PageActions = std::bitset<kPageActionCount>;

// Stepping through a compare's differences and ending it: enabled only where a page is
// compared.
PageActions CompareSteps();

// What the find bar holds when an action is performed: the text to find, its replacement
// (as typed, not yet known to fit code page 936), how to match, and whether the text is a
// regular expression.
struct FindRequest {
  QString text;
  QString replacement;
  ot::SearchOptions options;
  bool regex = false;
};

class Page : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // Does ACTION (a find or replace with REQUEST), or says in the status bar why it cannot.
  virtual void perform(PageAction action, const FindRequest& request) = 0;
  // The actions the page takes now. A page takes every action it can say something about.
  virtual PageActions enabledActions() const = 0;
  // How many cells the find bar's text matches as it is typed; -2: nothing to count.
  virtual int matchCount(const FindRequest&) const { return -2; }

 signals:
  void statusMessage(const QString& text);
  // What enabledActions() says has changed.
  void actionsChanged();
  // A find or replace was asked for with nothing to find: the find bar should take one.
  void findTextWanted();
};

// The About page: it holds no table, and says so to every table action but Copy; it has no
// compare to step through or end.
class AboutPage : public Page {
  Q_OBJECT

 public:
  using Page::Page;
  void perform(PageAction action, const FindRequest& request) override;
  PageActions enabledActions() const override { return ~CompareSteps(); }
};
