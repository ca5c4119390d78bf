// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a named file without the open dialog: a file given on the command line or dropped
// onto the window goes through the same Open command, with the dialog answered once by the
// name, so that the refusals, messages and status bar are those of Open.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "window/qt_port.h"

class QWidget;

// Answers the next open dialog with a fixed path; everything else goes to the inner port.
class OneShotOpenPort : public WindowPort {
 public:
  OneShotOpenPort(WindowPort& inner, std::string path) : inner_(inner), path_(std::move(path)) {}
  std::optional<std::string> ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) override;
  int Ask(const QString& text, const QStringList& buttons) override { return inner_.Ask(text, buttons); }
  void ShowMessage(std::string_view text, std::string_view caption) override;
  void ShowError(const QString& text) override;
  UnsavedAnswer AskUnsaved(const QString& table) override { return inner_.AskUnsaved(table); }
  std::optional<int> AskRow(int current, int last) override {
    return inner_.AskRow(current, last);
  }
  std::optional<std::string> ChooseFolder() override { return inner_.ChooseFolder(); }
  std::optional<std::pair<QString, QString>> AskSeries(const QString& start, bool hex) override {
    return inner_.AskSeries(start, hex);
  }

 private:
  WindowPort& inner_;
  std::string path_;
  bool answered_ = false;
};

// Watches the window for dragged files: a drag that carries a local file is accepted, and
// the first local file of a drop is given to OPEN (a folder too: the window opens every table in it).
class FileDropOpener : public QObject {
 public:
  FileDropOpener(QWidget* window, std::function<void(const QString&)> open);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void(const QString&)> open_;
};

// The file named on the command line (the first argument after the program that is not an
// option or an option's value), or an empty string.
QString FileArgument(const QStringList& arguments);
