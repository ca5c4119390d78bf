// SPDX-License-Identifier: GPL-3.0-or-later
// A shown main window over a scripted port, and the table files the window tests open.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>

#include "scripted_port.h"
#include "support/support.h"
#include "window/grid_view.h"
#include "window/main_form.h"

// Test failures show a QString as its text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace wintest {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A shown window that talks to a scripted port.
struct Window {
  TMainForm form;
  ScriptedWindowPort port;
  Window() {
    form.setPort(&port);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  template <class T>
  T* Find(const char* name) {
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QTabWidget* pages() { return Find<QTabWidget>("PageC"); }
  void ShowPage(int page) {
    pages()->setCurrentIndex(page);
    QCoreApplication::processEvents();
  }
  QString StatusMessage() { return form.statusBar()->currentMessage(); }
};

// A 900-byte gate table (100 records of 9 bytes) with the given plain records, written
// scrambled as DIR/Gate.bmd.
inline std::string WriteGate(const ottest::TempDir& dir, const std::string& plain) {
  const std::string path = dir.File("Gate.bmd");
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 9));
  return path;
}

// Presses and releases the mouse over a cell (grid column and row).
inline void Press(GridView* view, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
  const QPoint at = view->cellRect(col, row).center();
  QTest::mousePress(view->viewportOf(col), button, {}, at);
  QTest::mouseRelease(view->viewportOf(col), button, {}, at);
}

// Replaces the text of an edit box as typed.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// Cells as the window shows them, title row first.
using Cells = std::vector<std::vector<QString>>;

// The cells as CSV, quoted where RFC 4180 asks for it.
inline std::string Csv(const Cells& cells) {
  std::string out;
  for (const auto& row : cells) {
    for (size_t c = 0; c < row.size(); ++c) {
      std::string cell = row[c].toStdString();
      if (cell.find_first_of(",\"\r\n") != std::string::npos) {
        std::string quoted = "\"";
        for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        cell = quoted + '"';
      }
      out += (c ? "," : "") + cell;
    }
    out += "\r\n";
  }
  return out;
}

// The file ot-table apply writes from SOURCE and the cells the window shows.
inline std::string ApplyThroughCli(const ottest::TempDir& dir, const std::string& source, const Cells& cells) {
  ottest::WriteFile(dir.File("cells.csv"), Csv(cells));
  const ottest::CliResult r =
      ottest::RunCli({"apply", source, dir.File("cells.csv"), "-o", dir.File("cli.out")});
  EXPECT_EQ(r.status, 0) << r.err;
  return ottest::FileExists(dir.File("cli.out")) ? ottest::ReadFile(dir.File("cli.out")) : "";
}

// Saves the active page through the window into DIR/window.out and returns the bytes.
inline std::string SaveThroughWindow(Window& w, const ottest::TempDir& dir) {
  w.port.answers = {dir.File("window.out")};
  w.Find<QAction>("Save1")->trigger();
  EXPECT_TRUE(w.port.errors.empty()) << w.port.errors.front().toStdString();
  return ottest::FileExists(dir.File("window.out")) ? ottest::ReadFile(dir.File("window.out")) : "";
}

}  // namespace wintest
