// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the commands' user port: the three file dialogs, the message boxes
// and the error display, with Qt dialogs. Tests give the window a scripted port instead.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <utility>

#include "frame/user_port.h"

class QWidget;

// The answer to the question about a page with unsaved changes.
enum class UnsavedAnswer { Save, Discard, Cancel };

// What a file dialog shows besides its own: its title, the file it proposes (folder and name)
// and its one filter ("Bmd File(*.bmd)|*.bmd"); an empty member keeps the dialog's own.
struct DialogChoice {
  QString title;
  QString proposed;
  QString filter;
};

class WindowPort : public ot::UserPort {
 public:
  std::optional<std::string> ChooseFile(ot::FileDialog dialog) override {
    return ChooseFileAs(dialog, {});
  }
  // The file dialog of that kind, with the window's choices in it.
  virtual std::optional<std::string> ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) = 0;
  // A question with the buttons named, the first of them the default: the index of the button
  // pressed, or -1 when the box is closed.
  virtual int Ask(const QString& text, const QStringList& buttons) = 0;
  // The error display for an error that escapes Save or Export: a critical box with the
  // message (already followed by its full stop), captioned with the application title.
  virtual void ShowError(const QString& text) = 0;
  // Asks what becomes of the unsaved changes of the table named (before the window closes,
  // or before another file of that table replaces them).
  virtual UnsavedAnswer AskUnsaved(const QString& table) = 0;
  // Asks for a row number from 1 to last (Go to row); nullopt when cancelled.
  virtual std::optional<int> AskRow(int current, int last) = 0;
  // The folder dialog of Open Folder; nullopt when cancelled or where there is none.
  virtual std::optional<std::string> ChooseFolder() { return std::nullopt; }
  // Asks for the start and step of a series (Fill Series), proposing START; hex: the column
  // shows hexadecimal. The two texts as typed; nullopt when cancelled.
  virtual std::optional<std::pair<QString, QString>> AskSeries(const QString& start, bool hex) = 0;
};

class QtUserPort : public WindowPort {
 public:
  explicit QtUserPort(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) override;
  int Ask(const QString& text, const QStringList& buttons) override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
  void ShowError(const QString& text) override;
  UnsavedAnswer AskUnsaved(const QString& table) override;
  std::optional<int> AskRow(int current, int last) override;
  std::optional<std::string> ChooseFolder() override;
  std::optional<std::pair<QString, QString>> AskSeries(const QString& start, bool hex) override;

 private:
  QWidget* parent_;
  QString lastDir_;  // the dialogs open in the folder of the last chosen file
};

// The message of an error for the window: a grid text's refusal in Chinese, other errors' own
// messages as they are.
QString ErrorText(const std::exception& error);

// A dialog filter "Name|patterns|Name|patterns..." as Qt name filters: an entry whose name
// already ends in its one pattern in parentheses stays as it is ("Bmd File(*.bmd)"); other
// entries keep their name and get their patterns, blank-separated, in parentheses after it.
QStringList QtNameFilters(std::string_view filter);
