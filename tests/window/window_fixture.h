// SPDX-License-Identifier: GPL-3.0-or-later
// A shown main window over a scripted port, and the table files the window tests open.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QStatusBar>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>

#include "scripted_port.h"
#include "support/support.h"
#include "support/table_images.h"
#include "window/grid_view.h"
#include "window/main_form.h"
#include "window/table_page.h"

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
  // The table page at a tab's index, as the tab holds it; nullptr for the About page.
  TablePage* PageAt(int index) { return qobject_cast<TablePage*>(pages()->widget(index)); }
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

// A 450000-byte text table (1500 records of 300 bytes), record k holding textOf(k), written
// scrambled as DIR/Text.bmd.
inline std::string WriteTextTable(const ottest::TempDir& dir, const std::function<std::string(int)>& textOf) {
  std::string plain(450000, '\0');
  for (int k = 0; k < 1500; ++k) {
    const std::string text = textOf(k);
    plain.replace(size_t(k) * 300, text.size(), text);
  }
  const std::string path = dir.File("Text.bmd");
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 300));
  return path;
}

// Whether every row the grid shows has its own record's number beside it in the frozen
// number column, compared pixel row by pixel row down the viewport.
inline void ExpectNumbersBesideTheirRows(GridView* view) {
  const QTableView* frozen = view->frozenView();
  EXPECT_EQ(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
  for (int y = 0; y < view->viewport()->height(); y += 7) {
    const QModelIndex cell = view->indexAt(QPoint(view->columnWidth(0) + 5, y));
    const QModelIndex number = frozen->indexAt(QPoint(5, y));
    if (!cell.isValid()) break;
    ASSERT_EQ(number.row(), cell.row()) << "at y " << y;
  }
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
  // A name that Open takes for the same table: the source's extension.
  const std::string out = dir.File("cli" + source.substr(source.rfind('.')));
  const ottest::CliResult r = ottest::RunCli({"apply", source, dir.File("cells.csv"), "-o", out});
  EXPECT_EQ(r.status, 0) << r.err;
  return ottest::FileExists(out) ? ottest::ReadFile(out) : "";
}

// Where SaveThroughWindow saves the active page: DIR/window and its table's extension.
inline std::string WindowSavePath(Window& w, const ottest::TempDir& dir) {
  const ot::TableUnit* unit = w.form.state().UnitOfPage(w.form.state().ActivePageIndex);
  return dir.File("window" + std::string(unit ? unit->Extension() : ".out"));
}

// Saves the active page through the window into WindowSavePath and returns the bytes.
inline std::string SaveThroughWindow(Window& w, const ottest::TempDir& dir) {
  const std::string path = WindowSavePath(w, dir);
  w.port.answers = {path};
  w.Find<QAction>("Save1")->trigger();
  EXPECT_TRUE(w.port.errors.empty()) << w.port.errors.front().toStdString();
  return ottest::FileExists(path) ? ottest::ReadFile(path) : "";
}

// One layout of a table of fixed records, or the message file (layout -1).
struct LayoutCase {
  int page;
  int layout;
  std::string name;
};

inline std::vector<LayoutCase> EveryLayout(const ot::TEditorState& state) {
  std::vector<LayoutCase> cases;
  for (int page = 0; page < ot::kPageCount; ++page) {
    const ot::TableUnit* unit = state.UnitOfPage(page);
    if (!unit) continue;
    if (unit->VariableRows()) {
      cases.push_back({page, -1, std::string(unit->FileName())});
      continue;
    }
    for (size_t l = 0; l < unit->Layouts().size(); ++l)
      cases.push_back({page, int(l), std::string(unit->FileName()) + " " +
                                         std::string(unit->Layouts()[l].Name)});
  }
  return cases;
}

// Message entries: serial, type, length, spare, then the keyed text.
inline std::string MessageFile(const std::vector<std::string>& texts) {
  std::string wtf = ottest::PatternBytes(28, 9);
  for (const std::string& text : texts) {
    wtf += std::string{char(7), char(200), char(text.size()), char(0x55)};
    wtf += ottest::MessageKeyed(text);
  }
  return wtf;
}

// The case's layout as tests/support describes it, apart from the code under test.
inline const ottest::LayoutFile& FileOf(const LayoutCase& c) {
  for (const ottest::LayoutFile& f : ottest::EveryLayout())
    if (f.page == c.page && (c.layout < 0 || f.layout == c.layout)) return f;
  throw std::logic_error("no layout file for " + c.name);
}

// Opens a file of the case's layout whose plain bytes are `plain` (scrambled as the layout
// is described in tests/support); returns the page.
inline TablePage* OpenCase(Window& w, const ottest::TempDir& dir, const LayoutCase& c,
                           const std::string& plain) {
  const ot::TableUnit* unit = w.form.state().UnitOfPage(c.page);
  const std::string path = dir.File(std::string(unit->FileName()));
  if (c.layout < 0) {
    ottest::WriteFile(path, plain);
  } else {
    const ottest::LayoutFile& f = FileOf(c);
    ottest::WriteFile(path, ottest::Scramble(plain, f.scrambleStart, f.scrambleCount, f.scrambleLength));
  }
  w.port.answers = {path};
  w.form.OpenBtnClick();
  EXPECT_TRUE(w.port.messages.empty());
  EXPECT_EQ(w.pages()->currentIndex(), c.page);
  QCoreApplication::processEvents();
  return w.PageAt(c.page);
}

// Opens a file of every layout in turn, its plain bytes made up, and runs CHECK on its page.
inline void ForEveryLayout(Window& w,
                           const std::function<void(const LayoutCase&, const ot::TableUnit&, TablePage*,
                                                    const std::string& plain)>& check) {
  ottest::TempDir dir;
  for (const LayoutCase& c : EveryLayout(w.form.state())) {
    SCOPED_TRACE(c.name);
    const ot::TableUnit& unit = *w.form.state().UnitOfPage(c.page);
    const std::string plain = c.layout < 0 ? MessageFile({"first", "second entry", "third"})
                                           : ottest::PatternBytes(FileOf(c).size, uint32_t(17 + c.layout));
    check(c, unit, OpenCase(w, dir, c, plain), plain);
  }
}

}  // namespace wintest
