// SPDX-License-Identifier: GPL-3.0-or-later
// A client folder in the window: every table opened onto its page, one note of the files left
// out, and Save All writing exactly the pages changed, or nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTableWidget>
#include <QStatusBar>

#include "formats/formats.h"
#include "frame/references.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "support/client_folder.h"
#include "window/filter_row.h"
#include "window/grid_model.h"
#include "window_fixture.h"

namespace {

using wintest::U;
using wintest::Window;

// A page's grid as the window's cells (UTF-8), title row first.
wintest::Cells GridCells(const ot::StringGrid& grid) {
  wintest::Cells cells;
  for (int r = 0; r < grid.RowCount(); ++r) {
    std::vector<QString> row;
    for (int c = 0; c < grid.ColCount(); ++c)
      row.push_back(QString::fromStdString(ot::Cp936ToUtf8Lossy(grid.Cells(c, r))));
    cells.push_back(std::move(row));
  }
  return cells;
}

// A client folder of every table, a second gate table and a file that is no table.
struct FolderWindow : ::testing::Test {
  ottest::TempDir dir;
  std::map<int, ottest::TableImage> images;
  Window w;
  void SetUp() override {
    images = ottest::WriteClientFolder(dir.Path(), 3);
    ottest::WriteFile(dir.File("Gate_old.bmd"), ottest::ReadFile(dir.File("Gate.bmd")));
    ottest::WriteFile(dir.File("readme.txt"), "notes");
  }
  std::string FileOf(int page) { return dir.File(images.at(page).file->fileName); }
  void Edit(int page, int col, int row, const std::string& text) {
    TablePage* p = w.PageAt(page);
    const ot::StringGrid& grid = *w.form.state().GridOfPage(page);
    p->pushChanges({{col, row, std::string(grid.Cells(col, row)), text}}, U("测试"));
  }
};

TEST_F(FolderWindow, EveryTableOpensOntoItsPageAndOneNoteListsTheRest) {
  w.form.openPath(QString::fromStdString(dir.Path()));
  for (const auto& [page, image] : images) {
    SCOPED_TRACE(image.file->label);
    ot::TEditorState alone{ot::AllFormats()};
    ot::OpenImage(alone, image.file->fileName,
                  [&] { const std::string s = ottest::ReadFile(FileOf(page)); return std::vector<uint8_t>(s.begin(), s.end()); }());
    EXPECT_EQ(GridCells(*w.form.state().GridOfPage(page)), GridCells(*alone.GridOfPage(page)));
    EXPECT_EQ(w.PageAt(page)->file(), QString::fromStdString(FileOf(page)));
    EXPECT_FALSE(w.PageAt(page)->isModified());
  }
  ASSERT_EQ(w.port.messages.size(), 1u);
  const std::string& note = w.port.messages[0].text;
  EXPECT_NE(note.find("Gate_old.bmd: 与 Gate.bmd 同为 Gate.bmd 表格, 已打开 Gate.bmd"), std::string::npos) << note;
  EXPECT_NE(note.find("readme.txt: 不是表格文件"), std::string::npos) << note;
  EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 2) << note;
  EXPECT_EQ(w.StatusMessage(), U("打开了 9 个表格, 跳过 2 个文件"));
  EXPECT_TRUE(w.port.errors.empty());
}

TEST_F(FolderWindow, AFolderThatCannotBeReadIsSaidOnce) {
  w.form.openFolder(QString::fromStdString(dir.File("missing")));
  EXPECT_EQ(w.port.errors.size(), 1u);
  EXPECT_TRUE(w.port.messages.empty());
}

TEST_F(FolderWindow, SaveAllWritesExactlyThePagesChanged) {
  w.form.openFolder(QString::fromStdString(dir.Path()));
  w.port.messages.clear();
  const std::map<int, std::tuple<int, int, std::string>> edits = {
      {ot::kGatePage, {2, 5, "77"}}, {ot::kMovereqPage, {5, 3, "1234"}}, {ot::kSkillPage, {3, 2, "9"}}};
  std::map<std::string, std::string> before;
  for (const std::string& name : dir.Entries()) before[name] = ottest::ReadFile(dir.File(name));
  for (const auto& [page, edit] : edits) Edit(page, std::get<0>(edit), std::get<1>(edit), std::get<2>(edit));
  // What ot-table apply writes of each changed page, from the file and the page's cells.
  ottest::TempDir cli;
  std::map<std::string, std::string> expected = before;
  for (const auto& [page, edit] : edits) {
    ottest::WriteFile(cli.File(images.at(page).file->fileName), before.at(images.at(page).file->fileName));
    expected[images.at(page).file->fileName] =
        wintest::ApplyThroughCli(cli, cli.File(images.at(page).file->fileName),
                                 GridCells(*w.form.state().GridOfPage(page)));
  }
  w.Find<QAction>("SaveAll1")->trigger();
  EXPECT_TRUE(w.port.errors.empty());
  std::map<std::string, std::string> after;
  for (const std::string& name : dir.Entries()) after[name] = ottest::ReadFile(dir.File(name));
  EXPECT_EQ(after, expected);
  for (const auto& [page, edit] : edits) EXPECT_FALSE(w.PageAt(page)->isModified());
  EXPECT_TRUE(w.StatusMessage().startsWith(U("已保存 3 个文件: "))) << w.StatusMessage().toStdString();
}

TEST_F(FolderWindow, ARefusedNumberOnOnePageWritesNone) {
  w.form.openFolder(QString::fromStdString(dir.Path()));
  w.port.messages.clear();
  std::map<std::string, std::string> before;
  for (const std::string& name : dir.Entries()) before[name] = ottest::ReadFile(dir.File(name));
  Edit(ot::kGatePage, 2, 5, "77");
  Edit(ot::kMovereqPage, 4, 7, "abc");
  w.Find<QAction>("SaveAll1")->trigger();
  std::map<std::string, std::string> after;
  for (const std::string& name : dir.Entries()) after[name] = ottest::ReadFile(dir.File(name));
  EXPECT_EQ(after, before);
  ASSERT_EQ(w.port.messages.size(), 1u);
  EXPECT_NE(w.port.messages[0].text.find("Movereq.bmd: 记录 7 第 4 栏 (所需等级): 'abc' is not a valid integer value"),
            std::string::npos)
      << w.port.messages[0].text;
  EXPECT_TRUE(w.PageAt(ot::kGatePage)->isModified());
  EXPECT_EQ(w.pages()->currentIndex(), ot::kMovereqPage);
}

TEST_F(FolderWindow, TheCloseGuardOffersSaveAll) {
  w.form.openFolder(QString::fromStdString(dir.Path()));
  Edit(ot::kGatePage, 2, 5, "77");
  Edit(ot::kSkillPage, 3, 2, "9");
  w.port.questionAnswers = {0};  // 全部保存
  EXPECT_TRUE(w.form.close());
  ASSERT_EQ(w.port.questions.size(), 1u);
  EXPECT_EQ(w.port.questions[0].second.first(), U("全部保存"));
  EXPECT_NE(ottest::ReadFile(dir.File("Gate.bmd")), ottest::ReadFile(dir.File("Gate_old.bmd")));
  EXPECT_FALSE(w.PageAt(ot::kSkillPage)->isModified());
}

// The gate numbers of the move requests: the gate record each names as its tooltip, or a mark
// where it names none, as gate tables are opened.
TEST(WindowReferences, TooltipsAndMarksFollowTheGateTableOpen) {
  constexpr int kGateNo = 6;
  ottest::TempDir dir;
  Window w;
  ottest::TableImage moves = ottest::CleanTable(ottest::LayoutWithRecords(ot::kMovereqPage, 36), 2);
  ottest::SetGateNumber(moves, 4, 150);  // row 5
  ottest::SetGateNumber(moves, 9, 300);  // row 10
  ottest::WriteFile(dir.File("Movereq.bmd"), moves.Stored());
  const ottest::TableImage small = ottest::CleanTable(ottest::LayoutWithRecords(ot::kGatePage, 100), 3);
  const ottest::TableImage large = ottest::CleanTable(ottest::LayoutWithRecords(ot::kGatePage, 256), 4);
  ottest::WriteFile(dir.File("Gate.bmd"), small.Stored());
  ottest::WriteFile(dir.File("Gate2304.bmd"), large.Stored());
  w.form.openFile(QString::fromStdString(dir.File("Movereq.bmd")));
  GridModel* m = w.PageAt(ot::kMovereqPage)->model();
  auto tip = [&](int row) { return m->data(m->cellIndex(kGateNo, row), Qt::ToolTipRole).toString(); };
  // Gate 3 as its record line: the grid's cells of row 4.
  auto gateLine = [&](int row) {
    const ot::StringGrid& g = w.form.state().GateStrGrid;
    QString line = U("Gate.bmd 编号 ") + QString::fromStdString(std::string(g.Cells(0, row))) + u':';
    const char* titles[] = {"标记", "地图号", "范围坐标X1", "范围坐标Y1", "范围坐标X2",
                            "范围坐标Y2", "目标门号", "方向", "等级限制"};
    for (int c = 1; c <= 9; ++c)
      line += (c > 1 ? U(", ") : U(" ")) + U(titles[c - 1]) + u' ' +
              QString::fromStdString(std::string(g.Cells(c, row)));
    return line;
  };
  struct Case {
    const char* open;  // a gate file opened before the row is looked at; nullptr: none
    int row;
    QString tip;  // empty: the gate line of gateRow
    int gateRow;
    bool marked;
  } cases[] = {
      {nullptr, 5, U("没有打开 Gate.bmd, 无法显示编号为 150 的记录"), 0, false},
      {nullptr, 4, U("没有打开 Gate.bmd, 无法显示编号为 3 的记录"), 0, false},
      {"Gate.bmd", 4, {}, 4, false},
      {nullptr, 5, U("没有编号为 150 的门记录"), 0, true},
      {nullptr, 10, U("没有编号为 300 的门记录"), 0, true},
      {"Gate2304.bmd", 5, {}, 151, false},
      {nullptr, 10, U("没有编号为 300 的门记录"), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.open ? c.open : "-") + " row " + std::to_string(c.row));
    if (c.open) {
      w.form.openFile(QString::fromStdString(dir.File(c.open)));
      w.ShowPage(ot::kMovereqPage);
    }
    EXPECT_EQ(tip(c.row), c.tip.isEmpty() ? gateLine(c.gateRow) : c.tip);
    EXPECT_EQ(m->isMarked(kGateNo, c.row), c.marked);
  }
  // F8 visits the marks: the one value naming no gate.
  w.PageAt(ot::kMovereqPage)->showCell(1, 1);
  w.Find<QAction>("NextMark1")->trigger();
  EXPECT_EQ(w.PageAt(ot::kMovereqPage)->currentCell(), (ot::CellPos{kGateNo, 10}));
  // An edit mends it.
  w.PageAt(ot::kMovereqPage)->pushChanges({{kGateNo, 10, "300", "7"}}, U("测试"));
  EXPECT_FALSE(m->isMarked(kGateNo, 10));
  EXPECT_EQ(tip(10), gateLine(8));
}

// A move request table whose records name the gates given, and a gate table of 100 records
// (gate N in row N + 1), written to a folder; a window over them.
struct GateReferences : ::testing::Test {
  static constexpr int kGateNo = 6;      // the move requests' "Gate编号"
  static constexpr int kTargetGate = 7;  // the gates' "目标门号"
  ottest::TempDir dir;
  Window w;
  void Write(const std::vector<std::pair<size_t, int64_t>>& gateOfRecord) {
    ottest::TableImage moves = ottest::CleanTable(ottest::LayoutWithRecords(ot::kMovereqPage, 36), 2);
    for (const auto& [record, gate] : gateOfRecord) ottest::SetGateNumber(moves, record, gate);
    ottest::WriteFile(dir.File("Movereq.bmd"), moves.Stored());
    ottest::WriteFile(dir.File("Gate.bmd"),
                      ottest::CleanTable(ottest::LayoutWithRecords(ot::kGatePage, 100), 3).Stored());
  }
};

// F12 and Ctrl+click follow a gate number to its record, on its own page, setting aside a
// filter that hides it; Back and Forward (Alt+Left, Alt+Right) walk the places followed.
TEST_F(GateReferences, GoToTheRecordNamedAndBackAndForward) {
  Write({{2, 7}, {4, 150}});  // row 3: gate 7 (row 8 of the gates); row 5: no such gate
  w.form.openFile(QString::fromStdString(dir.File("Movereq.bmd")));
  TablePage* moveq = w.PageAt(ot::kMovereqPage);
  TablePage* gates = w.PageAt(ot::kGatePage);
  auto at = [&](TablePage* page, int col, int row) {
    return [this, page, col, row] {
      w.ShowPage(page->index());
      page->showCell(col, row);
    };
  };
  auto trigger = [&](const char* action) { return [this, action] { w.Find<QAction>(action)->trigger(); }; };
  auto then = [](std::function<void()> a, std::function<void()> b) {
    return [a, b] {
      a();
      b();
    };
  };
  auto ctrlClick = [&](TablePage* page, int col, int row) {
    return [this, page, col, row] {
      w.ShowPage(page->index());
      GridView* view = page->view();
      const QPoint point = view->cellRect(col, row).center();
      QTest::mouseClick(view->viewportOf(col), Qt::LeftButton, Qt::ControlModifier, point);
      QCoreApplication::processEvents();
    };
  };
  auto key = [&](Qt::Key k) {
    return [this, k] {
      w.form.activateWindow();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.form, k, Qt::AltModifier);
    };
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int page;          // the page in front after it
    ot::CellPos cell;  // its current cell
    QString status;    // what the status bar says, when not empty
  } steps[] = {
      {"no gate table open", then(at(moveq, kGateNo, 3), trigger("GoToReference1")), ot::kMovereqPage,
       {kGateNo, 3}, U("没有打开 Gate.bmd, 无法显示编号为 7 的记录")},
      {"open the gates, F12", then([&] { w.form.openFile(QString::fromStdString(dir.File("Gate.bmd"))); },
                                   then(at(moveq, kGateNo, 3), trigger("GoToReference1"))),
       ot::kGatePage, {0, 8}, {}},
      {"back", trigger("Back1"), ot::kMovereqPage, {kGateNo, 3}, {}},
      {"forward", trigger("Forward1"), ot::kGatePage, {0, 8}, {}},
      {"a filter hides the gate, the grid sorted descending",
       then([&] {
         gates->filterRow()->setText(0, QStringLiteral(">50"));
         gates->cycleSort(0);
         gates->cycleSort(0);
       }, then(trigger("Back1"), trigger("GoToReference1"))),
       ot::kGatePage, {0, 8}, U("筛选隐藏了这条记录, 已清除筛选")},
      {"a gate naming a gate", then([&] { gates->pushChanges({{kTargetGate, 2, std::string(gates->model()->grid().Cells(kTargetGate, 2)), "20"}}, U("测试")); },
                                    then(at(gates, kTargetGate, 2), trigger("GoToReference1"))),
       ot::kGatePage, {0, 21}, {}},
      {"back to the gate", trigger("Back1"), ot::kGatePage, {kTargetGate, 2}, {}},
      {"back to the move request", trigger("Back1"), ot::kMovereqPage, {kGateNo, 3}, {}},
      {"Alt+Right", key(Qt::Key_Right), ot::kGatePage, {kTargetGate, 2}, {}},
      {"Alt+Left", key(Qt::Key_Left), ot::kMovereqPage, {kGateNo, 3}, {}},
      {"a gate number naming no gate", then(at(moveq, kGateNo, 5), trigger("GoToReference1")),
       ot::kMovereqPage, {kGateNo, 5}, U("没有编号为 150 的门记录")},
      {"a column naming nothing", then(at(moveq, 1, 5), trigger("GoToReference1")), ot::kMovereqPage, {1, 5},
       U("这一栏不指向其他表格的记录")},
      {"Ctrl+click", ctrlClick(moveq, kGateNo, 3), ot::kGatePage, {0, 8}, {}},
      {"a Ctrl+click on a column naming nothing", ctrlClick(moveq, 2, 4), ot::kMovereqPage, {2, 4}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    w.form.statusBar()->clearMessage();
    step.act();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.pages()->currentIndex(), step.page);
    TablePage* page = w.PageAt(step.page);
    EXPECT_EQ(page->currentCell(), step.cell);
    if (!step.status.isEmpty()) {
      EXPECT_EQ(w.StatusMessage(), step.status);
    }
    if (step.cell.Col == 0) {
      // The record followed to is shown and selected whole.
      const int shown = page->model()->modelRow(step.cell.Row);
      ASSERT_GE(shown, 0);
      EXPECT_TRUE(page->view()->selectionModel()->isRowSelected(shown, {}));
    }
  }
  // The filter was set aside, the sort kept.
  EXPECT_TRUE(gates->filterRow()->text(0).isEmpty());
  EXPECT_EQ(gates->model()->sort().Order, ot::SortOrder::Descending);
}

// Shift+F12 on a record lists every cell of the open tables that names it; a click on one
// shows it on its own page, and Alt+Left comes back.
TEST_F(GateReferences, ShiftF12ListsTheCellsNamingARecord) {
  Write({{2, 7}, {5, 7}});  // rows 3 and 6: gate 7
  w.form.openFile(QString::fromStdString(dir.File("Movereq.bmd")));
  w.form.openFile(QString::fromStdString(dir.File("Gate.bmd")));
  TablePage* gates = w.PageAt(ot::kGatePage);
  const ot::StringGrid& gateGrid = gates->model()->grid();
  gates->pushChanges({{kTargetGate, 2, std::string(gateGrid.Cells(kTargetGate, 2)), "7"}}, U("测试"));
  // The cells naming gate NUMBER, found by reading both grids' reference columns.
  auto naming = [&](const std::string& number) {
    std::vector<ot::PageCell> cells;
    for (auto [page, col] : {std::pair{ot::kMovereqPage, kGateNo}, std::pair{ot::kGatePage, kTargetGate}}) {
      const ot::StringGrid& g = w.PageAt(page)->model()->grid();
      for (int r = 1; r < g.RowCount(); ++r)
        if (g.Cells(col, r) == number) cells.push_back({page, col, r});
    }
    std::sort(cells.begin(), cells.end());
    return cells;
  };
  // A gate that nothing names.
  int unnamed = 100;
  while (unnamed > 1 && !naming(std::string(gateGrid.Cells(0, unnamed))).empty()) --unnamed;
  struct Case {
    int page;
    int row;
    QString status;  // when nothing names the record
  } cases[] = {
      {ot::kGatePage, 8, {}},
      {ot::kGatePage, unnamed,
       U("打开的表格中没有指向编号为 %1 的记录的单元格").arg(QString::fromStdString(std::string(gateGrid.Cells(0, unnamed))))},
      // Nothing names a move request.
      {ot::kMovereqPage, 3,
       U("打开的表格中没有指向编号为 %1 的记录的单元格")
           .arg(QString::fromStdString(std::string(w.PageAt(ot::kMovereqPage)->model()->grid().Cells(0, 3))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TablePage* page = w.PageAt(c.page);
    w.ShowPage(c.page);
    page->showCell(1, c.row);
    w.form.statusBar()->clearMessage();
    w.Find<QAction>("FindReferrers1")->trigger();
    if (!c.status.isEmpty()) {
      EXPECT_EQ(w.StatusMessage(), c.status);
      continue;
    }
    const std::vector<ot::PageCell> expected = naming(std::string(page->model()->grid().Cells(0, c.row)));
    ASSERT_GE(expected.size(), 3u);  // two move requests and a gate at least
    auto* list = w.Find<QTableWidget>("ReferrerList");
    ASSERT_EQ(list->rowCount(), static_cast<int>(expected.size()));
    std::vector<ot::PageCell> reached;
    for (int i = 0; i < list->rowCount(); ++i) {
      // Each row names its table; a click shows its cell on that page.
      const QString table = list->item(i, 0)->text();
      EXPECT_TRUE(table == U("Movereq.bmd") || table == U("Gate.bmd")) << table.toStdString();
      list->cellClicked(i, 1);
      QCoreApplication::processEvents();
      const int at = w.pages()->currentIndex();
      reached.push_back({at, w.PageAt(at)->currentCell().Col, w.PageAt(at)->currentCell().Row});
      EXPECT_EQ(table, at == ot::kGatePage ? U("Gate.bmd") : U("Movereq.bmd"));
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, expected);
    // Back goes to where the last click left from: the cell shown before it.
    w.Find<QAction>("Back1")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Find<QAction>("Forward1")->isEnabled());
  }
}

// File › Recent lists the files and folders opened, newest first, ten at most; an item opens
// its place again; Clear Recent forgets them; the window's size and place come back.
TEST(WindowSettings, RecentPlacesAndTheWindowsSizeLast) {
  ottest::TempDir dir;
  QSettings settings(QString::fromStdString(dir.File("ot-editor.conf")), QSettings::IniFormat);
  std::vector<QString> gates;
  for (int i = 0; i < 12; ++i) {
    const std::string sub = dir.File("g" + std::to_string(i));
    QDir().mkpath(QString::fromStdString(sub));
    const std::string path = sub + "/Gate.bmd";
    ottest::WriteFile(path, ottest::CleanTable(ottest::LayoutWithRecords(ot::kGatePage, 100), i).Stored());
    gates.push_back(QString::fromStdString(path));
  }
  auto listed = [](Window& w) {
    QStringList texts;
    for (QAction* a : w.Find<QMenu>("Recent1")->actions())
      if (!a->isSeparator() && a->objectName() != QStringLiteral("ClearRecent1")) texts << a->text();
    return texts;
  };
  const QString folder = QFileInfo(QString::fromStdString(dir.File("g3"))).absoluteFilePath();
  struct Case {
    const char* what;
    std::function<void(Window&)> act;
    QStringList expected;
  } cases[] = {
      {"nothing opened", [](Window&) {}, {}},
      {"two files", [&](Window& w) {
         w.form.openFile(gates[0]);
         w.form.openFile(gates[1]);
       }, {U("&1 ") + gates[1], U("&2 ") + gates[0]}},
      {"a folder, not its files one by one", [&](Window& w) { w.form.openPath(folder); },
       {U("&1 ") + folder, U("&2 ") + gates[1], U("&3 ") + gates[0]}},
      {"a place opened again comes first, once", [&](Window& w) { w.form.openFile(gates[0]); },
       {U("&1 ") + gates[0], U("&2 ") + folder, U("&3 ") + gates[1]}},
      {"ten at most", [&](Window& w) {
         for (int i = 2; i < 12; ++i) w.form.openFile(gates[static_cast<size_t>(i)]);
       }, [&] {
         QStringList l;
         for (int i = 11; i >= 2; --i) l << QStringLiteral("&%1 %2").arg((12 - i) % 10).arg(gates[static_cast<size_t>(i)]);
         return l;
       }()},
      {"an item opens its place", [&](Window& w) {
         w.Find<QAction>("Recent10")->trigger();
         EXPECT_EQ(w.PageAt(ot::kGatePage)->file(), gates[2]);
       }, [&] {
         QStringList l{U("&1 ") + gates[2]};
         for (int i = 11; i >= 3; --i) l << QStringLiteral("&%1 %2").arg((13 - i) % 10).arg(gates[static_cast<size_t>(i)]);
         return l;
       }()},
      {"Clear Recent", [](Window& w) {
         w.Find<QAction>("ClearRecent1")->trigger();
         EXPECT_EQ(w.StatusMessage(), U("已清除最近使用的文件和文件夹"));
       }, {}},
  };
  QRect placed;
  {
    Window w;
    w.form.setSettings(&settings);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.act(w);
      EXPECT_EQ(listed(w), c.expected);
      EXPECT_EQ(w.Find<QAction>("ClearRecent1")->isEnabled(), !c.expected.isEmpty());
    }
    w.form.openFile(gates[5]);
    w.form.resize(w.form.width() + 37, w.form.height() + 23);
    QCoreApplication::processEvents();
    placed = w.form.geometry();
    w.form.close();
  }
  // A new window over the same settings: the place, and its size.
  Window again;
  again.form.setSettings(&settings);
  QCoreApplication::processEvents();
  EXPECT_EQ(again.form.size(), placed.size());
  EXPECT_EQ(listed(again), QStringList{U("&1 ") + gates[5]});
}

// A file of the layout LABEL ("Item.bmd 688132"), its records made from SEED, written under
// DIR/SUB.
std::string LayoutFileIn(const ottest::TempDir& dir, const std::string& sub, const char* label, uint32_t seed) {
  for (const ottest::LayoutFile& f : ottest::EveryLayout())
    if (std::string(f.label) == label) {
      QDir().mkpath(QString::fromStdString(dir.File(sub)));
      const std::string path = dir.File(sub + "/" + f.fileName);
      ottest::WriteFile(path, ottest::BuildTable(f, seed).Stored());
      return path;
    }
  ADD_FAILURE() << "no layout " << label;
  return {};
}

// What a page shows of its columns: widths, hidden and hexadecimal.
struct ColumnsShown {
  std::vector<int> widths;
  std::vector<int> hidden, hex;
  ColumnsShown() = default;
  explicit ColumnsShown(TablePage* page) {
    for (int c = 0; c < page->model()->columnCount(); ++c) {
      widths.push_back(page->view()->columnWidth(c));
      if (page->view()->isColumnHidden(c)) hidden.push_back(c);
      if (page->model()->isHexColumn(c)) hex.push_back(c);
    }
  }
};

// The page PATH opened onto.
TablePage* OpenIn(Window& w, const std::string& path) {
  w.form.openFile(QString::fromStdString(path));
  QCoreApplication::processEvents();
  return w.PageAt(w.pages()->currentIndex());
}

void TitleAction(TablePage* page, int col, const char* action) {
  std::unique_ptr<QMenu> menu(page->titleMenu(col));
  QAction* a = menu->findChild<QAction*>(action);
  ASSERT_NE(a, nullptr) << action;
  a->trigger();
}

// The column widths a user gave, the columns hidden and those in hexadecimal come back for a
// file of the same layout in a new window over the same settings, each layout its own; the
// other columns keep the widths the page gives them; View › Reset Columns forgets them.
TEST(WindowSettings, ColumnChoicesLastPerLayout) {
  ottest::TempDir dir;
  QSettings settings(QString::fromStdString(dir.File("ot-editor.conf")), QSettings::IniFormat);
  const std::string kor = LayoutFileIn(dir, "kor", "Item.bmd 688132", 3);
  const std::string korAgain = LayoutFileIn(dir, "kor2", "Item.bmd 688132", 8);
  const std::string onex = LayoutFileIn(dir, "1x", "Item.bmd 38916", 3);
  // The page's own columns, as a window that remembers nothing shows them.
  ColumnsShown plainFirst, plainKor, plainOnex;
  {
    Window plain;
    plainFirst = ColumnsShown(OpenIn(plain, kor));
    plainKor = ColumnsShown(OpenIn(plain, korAgain));
    plainOnex = ColumnsShown(OpenIn(plain, onex));
  }
  ASSERT_TRUE(plainKor.hidden.empty() && plainKor.hex.empty());
  ASSERT_NE(plainKor.widths[1], 123);
  ASSERT_NE(plainKor.widths[5], 77);
  struct Case {
    const char* what;
    std::function<void(TablePage*)> choose;
    std::function<void(const ColumnsShown&)> expectBack;
  } cases[] = {
      {"a text column sized by hand", [](TablePage* p) { p->view()->horizontalHeader()->resizeSection(1, 123); },
       [](const ColumnsShown& s) { EXPECT_EQ(s.widths[1], 123); }},
      {"a number column sized by hand", [](TablePage* p) { p->view()->horizontalHeader()->resizeSection(5, 77); },
       [](const ColumnsShown& s) { EXPECT_EQ(s.widths[5], 77); }},
      {"the number column sized by hand", [](TablePage* p) { p->view()->horizontalHeader()->resizeSection(0, 90); },
       [](const ColumnsShown& s) { EXPECT_EQ(s.widths[0], 90); }},
      {"a column hidden", [](TablePage* p) { TitleAction(p, 3, "HideColumnAction"); },
       [](const ColumnsShown& s) { EXPECT_NE(std::find(s.hidden.begin(), s.hidden.end(), 3), s.hidden.end()); }},
      {"a column in hexadecimal", [](TablePage* p) { TitleAction(p, 6, "HexColumnAction"); },
       [](const ColumnsShown& s) { EXPECT_EQ(s.hex, std::vector<int>{6}); }},
      {"hidden, then shown again", [](TablePage* p) {
         TitleAction(p, 4, "HideColumnAction");
         p->setColumnHidden(4, false);
       }, [](const ColumnsShown& s) { EXPECT_EQ(std::find(s.hidden.begin(), s.hidden.end(), 4), s.hidden.end()); }},
      {"in hexadecimal, then in decimal again", [](TablePage* p) {
         TitleAction(p, 7, "HexColumnAction");
         TitleAction(p, 7, "HexColumnAction");
       }, [](const ColumnsShown& s) { EXPECT_EQ(std::find(s.hex.begin(), s.hex.end(), 7), s.hex.end()); }},
  };
  {
    Window w;
    w.form.setSettings(&settings);
    TablePage* page = OpenIn(w, kor);
    // Opened, nothing is chosen: the page's own widths, nothing remembered.
    EXPECT_EQ(ColumnsShown(page).widths, plainFirst.widths);
    EXPECT_FALSE(settings.childGroups().contains(QStringLiteral("columns")));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.choose(page);
      c.expectBack(ColumnsShown(page));
    }
    // Remembered as they were chosen, before the window closes.
    EXPECT_TRUE(settings.childGroups().contains(QStringLiteral("columns")));
    w.form.close();
  }
  // A new window over the same settings, another file of the same layout.
  Window again;
  again.form.setSettings(&settings);
  TablePage* page = OpenIn(again, korAgain);
  const ColumnsShown back(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.expectBack(back);
  }
  EXPECT_EQ(back.hidden, std::vector<int>{3});
  // The columns nobody sized keep the page's own widths (a text column its text's).
  for (size_t c = 0; c < back.widths.size(); ++c)
    if (c != 0 && c != 1 && c != 3 && c != 5 && c != 6) {
      EXPECT_EQ(back.widths[c], plainKor.widths[c]) << "column " << c;
    }
  EXPECT_EQ(page->model()->index(0, 6).data().toString().left(2), QStringLiteral("0x"));

  // Another layout of the table has columns of its own.
  page = OpenIn(again, onex);
  EXPECT_EQ(ColumnsShown(page).widths, plainOnex.widths);
  EXPECT_TRUE(ColumnsShown(page).hidden.empty());
  EXPECT_TRUE(ColumnsShown(page).hex.empty());
  // Back on the first layout, its choices again.
  page = OpenIn(again, korAgain);
  EXPECT_EQ(ColumnsShown(page).widths, back.widths);
  EXPECT_EQ(ColumnsShown(page).hidden, back.hidden);
  EXPECT_EQ(ColumnsShown(page).hex, back.hex);

  // View › Reset Columns: the page's own columns again, and nothing remembered of them.
  again.Find<QAction>("ResetColumns1")->trigger();
  EXPECT_EQ(again.StatusMessage(), U("各栏已恢复默认: 全部显示, 十进制, 宽度由编辑器决定"));
  EXPECT_EQ(ColumnsShown(page).widths, plainKor.widths);
  EXPECT_TRUE(ColumnsShown(page).hidden.empty());
  EXPECT_TRUE(ColumnsShown(page).hex.empty());
  Window afterReset;
  afterReset.form.setSettings(&settings);
  EXPECT_EQ(ColumnsShown(OpenIn(afterReset, korAgain)).widths, plainKor.widths);
}

// Two layouts of a table with the same columns (the gate table of 100 and of 256 records):
// a column hidden on one stays shown on the other, in the same window and in the next.
TEST(WindowSettings, LayoutsOfTheSameColumnsKeepTheirOwnChoices) {
  ottest::TempDir dir;
  QSettings settings(QString::fromStdString(dir.File("ot-editor.conf")), QSettings::IniFormat);
  const std::string small = LayoutFileIn(dir, "a", "Gate.bmd 900", 3);
  const std::string large = LayoutFileIn(dir, "b", "Gate.bmd 2304", 3);
  {
    Window w;
    w.form.setSettings(&settings);
    TitleAction(OpenIn(w, small), 2, "HideColumnAction");
    TitleAction(w.PageAt(ot::kGatePage), 5, "HexColumnAction");
    EXPECT_TRUE(ColumnsShown(OpenIn(w, large)).hidden.empty());
    EXPECT_TRUE(ColumnsShown(w.PageAt(ot::kGatePage)).hex.empty());
    TitleAction(w.PageAt(ot::kGatePage), 7, "HideColumnAction");
    EXPECT_EQ(ColumnsShown(OpenIn(w, small)).hidden, std::vector<int>{2});
  }
  Window again;
  again.form.setSettings(&settings);
  EXPECT_EQ(ColumnsShown(OpenIn(again, large)).hidden, std::vector<int>{7});
  const ColumnsShown back(OpenIn(again, small));
  EXPECT_EQ(back.hidden, std::vector<int>{2});
  EXPECT_EQ(back.hex, std::vector<int>{5});
  // Without settings nothing is remembered.
  Window plain;
  EXPECT_TRUE(ColumnsShown(OpenIn(plain, small)).hidden.empty());
}

// Settings left by another version, or edited by hand: entries that name no column of the
// layout, widths no user could give, and values of the wrong kind are ignored; the rest is
// taken.
TEST(WindowSettings, StaleOrGarbledColumnEntriesAreIgnored) {
  ottest::TempDir dir;
  const std::string kor = LayoutFileIn(dir, "kor", "Item.bmd 688132", 3);
  ColumnsShown plainKor;
  {
    Window plain;
    plainKor = ColumnsShown(OpenIn(plain, kor));
  }
  const QString group = QStringLiteral("columns/Item.bmd/Kor 1.02B/");
  struct Case {
    const char* what;
    std::vector<std::pair<QString, QVariant>> entries;
    ColumnsShown expected;  // from plainKor, changed by the test below
    std::function<void(ColumnsShown&)> change;
  } cases[] = {
      {"columns beyond the layout's, negative and not numbers",
       {{QStringLiteral("widths"), QStringList{"46:100", "999999:50", "-1:80", "x:y", "7", "2:", ":9", "1:60:3"}},
        {QStringLiteral("hidden"), QStringList{"46", "9999", "-1", "abc", "", "0", "45"}},
        {QStringLiteral("hex"), QStringList{"1", "45", "999", "-3", "5"}}},
       plainKor,
       [](ColumnsShown& s) {
         s.hidden = {45};  // column 0 always stays
         s.widths[45] = 0;
         s.hex = {5};      // columns 1 and 45 hold texts
       }},
      {"widths no user could give",
       {{QStringLiteral("widths"), QStringList{"1:-5", "2:0", "3:99999999999", "4:2147483647", "5:1", "6:200"}}},
       plainKor,
       [](ColumnsShown& s) { s.widths[6] = 200; }},
      {"values of another kind",
       {{QStringLiteral("widths"), QVariant(QRect(1, 2, 3, 4))},
        {QStringLiteral("hidden"), QVariant(QByteArray("\x01\x02\xff", 3))},
        {QStringLiteral("hex"), QVariant(QSize(5, 5))}},
       plainKor,
       [](ColumnsShown&) {}},
      {"a group where a value belongs",
       {{QStringLiteral("hidden/3"), QStringLiteral("1")}, {QStringLiteral("widths/1"), QStringLiteral("60")}},
       plainKor,
       [](ColumnsShown&) {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.File(std::string("case-") + std::to_string(&c - cases) + ".conf");
    {
      QSettings written(QString::fromStdString(file), QSettings::IniFormat);
      for (const auto& [key, value] : c.entries) written.setValue(group + key, value);
    }
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    Window w;
    w.form.setSettings(&settings);
    const ColumnsShown shown(OpenIn(w, kor));
    c.change(c.expected);
    EXPECT_EQ(shown.widths, c.expected.widths);
    EXPECT_EQ(shown.hidden, c.expected.hidden);
    EXPECT_EQ(shown.hex, c.expected.hex);
  }
}

}  // namespace
