// SPDX-License-Identifier: GPL-3.0-or-later
// A page's view sorted by a column and filtered by its filter boxes: whatever row the view
// shows a record in, every command acts on that record, and Save writes the file's order.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QUndoStack>
#include <algorithm>
#include <memory>

#include "frame/cp936.h"
#include "support/support.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/filter_row.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using ottest::Gbk;
using wintest::U;
using wintest::Window;
using wintest::SaveThroughWindow;
using wintest::WriteGate;

QString Decode(std::string_view cp936) { return QString::fromStdString(ot::Cp936ToUtf8Lossy(cp936)); }

// The cells of the core grid in file order, title row first.
wintest::Cells FileOrder(const ot::StringGrid& grid) {
  wintest::Cells cells;
  for (int r = 0; r < grid.RowCount(); ++r) {
    auto& row = cells.emplace_back();
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(Decode(grid.Cells(c, r)));
  }
  return cells;
}

std::string ApplyThroughCli(const ottest::TempDir& dir, const std::string& source,
                            const ot::StringGrid& grid) {
  return wintest::ApplyThroughCli(dir, source, FileOrder(grid));
}

// The number columns past column 0.
std::vector<int> NumberColumns(const GridModel* m) {
  std::vector<int> cols;
  for (int c = 1; c < m->columnCount(); ++c)
    if (m->isNumberColumn(c)) cols.push_back(c);
  return cols;
}

TablePage* Open(Window& w, const std::string& path, int page) {
  w.port.answers = {path};
  w.form.OpenBtnClick();
  EXPECT_TRUE(w.port.messages.empty());
  EXPECT_EQ(w.pages()->currentIndex(), page);
  QCoreApplication::processEvents();
  return w.form.findChild<TablePage*>(QString::fromLatin1(PageDesignOf(page).sheet));
}

// A left click in the middle of column COL's title.
void PressTitle(GridView* view, int col) {
  QHeaderView* header = col == 0 ? view->frozenView()->horizontalHeader() : view->horizontalHeader();
  static_cast<QTableView*>(view)->scrollTo(view->model()->index(0, col));
  const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The 100-record gate table of pattern bytes, written as DIR/Gate.bmd and opened.
TablePage* OpenGate(Window& w, const ottest::TempDir& dir) {
  return Open(w, WriteGate(dir, ottest::PatternBytes(900, 5)), ot::kGatePage);
}

// The number a cell holds (the gate table's cells are all numbers).
long long Number(const GridModel* m, int col, int row) {
  return std::stoll(std::string(m->grid().Cells(col, m->gridRow(row))));
}

// A 1500-record text table: record k holds "第k条", record 0 "abc".
std::string WriteText(const ottest::TempDir& dir) {
  return wintest::WriteTextTable(dir, [](int k) { return k == 0 ? std::string("abc") : Gbk("第") + std::to_string(k) + Gbk("条"); });
}

TEST(ViewRows, ATitlePressSortsByValueAndEditsInTheSortedFilteredViewSaveAsApply) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = OpenGate(w, dir);
  const std::string source = dir.File("Gate.bmd");
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  GridView* view = page->view();
  ASSERT_FALSE(NumberColumns(m).empty());
  const int col = NumberColumns(m).front();
  const int records = m->recordCount();
  const ot::StringGrid opened = m->grid();

  // Ascending, descending by value, then the file's order again; column 0 keeps each
  // record's own number.
  PressTitle(view, col);
  ASSERT_EQ(m->sort().Order, ot::SortOrder::Ascending);
  for (int r = 1; r < m->rowCount(); ++r) EXPECT_LE(Number(m, col, r - 1), Number(m, col, r));
  PressTitle(view, col);
  ASSERT_EQ(m->sort().Order, ot::SortOrder::Descending);
  for (int r = 1; r < m->rowCount(); ++r) EXPECT_GE(Number(m, col, r - 1), Number(m, col, r));
  for (int r = 0; r < m->rowCount(); ++r)
    EXPECT_EQ(m->index(r, 0).data().toString(), Decode(opened.Cells(0, m->gridRow(r))));
  const bool moved = [&] {
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->gridRow(r) != r + 1) return true;
    return false;
  }();
  EXPECT_TRUE(moved);
  PressTitle(view, col);
  ASSERT_EQ(m->sort().Order, ot::SortOrder::File);
  for (int r = 0; r < m->rowCount(); ++r) EXPECT_EQ(m->gridRow(r), r + 1);

  // Sorted descending and filtered to the values above the middle one.
  PressTitle(view, col);
  PressTitle(view, col);
  const long long middle = Number(m, col, records / 2);
  page->filterRow()->setText(col, QStringLiteral(">%1").arg(middle));
  const int shown = m->rowCount();
  ASSERT_GT(shown, 0);
  ASSERT_LT(shown, records);
  for (int r = 0; r < shown; ++r) EXPECT_GT(Number(m, col, r), middle);
  EXPECT_EQ(w.StatusMessage(), QStringLiteral("显示 %1 / %2 行").arg(shown).arg(records));

  // An edit, a paste and a clear in the view change the records under the cells.
  const int first = m->gridRow(0);
  const int last = m->gridRow(shown - 1);
  view->setCurrentIndex(m->index(0, col));
  EXPECT_EQ(page->currentCell().Row, first);
  ASSERT_TRUE(m->setData(m->index(0, col), QStringLiteral("3")));
  EXPECT_EQ(m->grid().Cells(col, first), "3");
  view->setCurrentIndex(m->index(shown - 1, col));
  page->clearCells();
  EXPECT_EQ(m->grid().Cells(col, last), "0");
  m->setData(m->index(shown - 1, col), QStringLiteral("7"));
  EXPECT_EQ(m->grid().Cells(col, last), "7");
  // The edited rows stay where they are until the view is sorted or filtered anew.
  EXPECT_EQ(m->gridRow(0), first);

  const std::string saved = SaveThroughWindow(w, dir);
  EXPECT_EQ(saved, ApplyThroughCli(dir, source, m->grid()));
  EXPECT_NE(saved, ottest::ReadFile(source));

  // Undo restores the records the edits touched, wherever they now are shown.
  while (page->undoStack()->canUndo()) page->undoStack()->undo();
  for (int r = 1; r < opened.RowCount(); ++r)
    for (int c = 0; c < opened.ColCount(); ++c) EXPECT_EQ(m->grid().Cells(c, r), opened.Cells(c, r));

  // One action clears every filter.
  w.Find<QAction>("ClearFilters1")->trigger();
  EXPECT_EQ(m->rowCount(), records);
  EXPECT_TRUE(page->filterRow()->text(col).isEmpty());
}

TEST(ViewRows, ReplaceAllUnderAFilterChangesOnlyTheRowsShownAndUndoRestoresThem) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteText(dir), ot::kTextPage);
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  const ot::StringGrid before = m->grid();
  page->filterRow()->setText(1, U("第14"));
  // 第14, 第140..第149, 第1400..第1499.
  ASSERT_EQ(m->rowCount(), 1 + 10 + 100);

  w.Find<QAction>("Find1")->trigger();
  w.Find<QLineEdit>("FindEdit")->setText(U("条"));
  w.Find<QLineEdit>("ReplaceEdit")->setText(U("项"));
  w.Find<QCheckBox>("WholeCellBox")->setChecked(false);
  EXPECT_EQ(w.Find<QLabel>("FindScopeLabel")->text(), U("全部替换只作用于显示的 111 / 1500 行"));
  w.Find<QPushButton>("ReplaceAllBtn")->click();
  EXPECT_TRUE(w.StatusMessage().contains(U("筛选后显示的 111 行"))) << w.StatusMessage().toStdString();
  int changed = 0;
  for (int r = 1; r < m->grid().RowCount(); ++r) {
    const bool shownRow = m->modelRow(r) >= 0;
    if (m->grid().Cells(1, r) != before.Cells(1, r)) ++changed;
    EXPECT_EQ(m->grid().Cells(1, r) != before.Cells(1, r), shownRow) << r;
  }
  EXPECT_EQ(changed, 111);
  page->undoStack()->undo();
  page->clearFilters();
  EXPECT_TRUE(w.Find<QLabel>("FindScopeLabel")->text().isEmpty());
  page->filterRow()->setText(1, U("第14"));
  for (int r = 1; r < m->grid().RowCount(); ++r) EXPECT_EQ(m->grid().Cells(1, r), before.Cells(1, r));

  // Find passes over the rows the filter hides (grid row k + 1 holds record k).
  page->showCell(1, 15);
  ASSERT_TRUE(page->find(U("条"), ot::SearchOptions{}, true));
  EXPECT_EQ(page->currentCell().Row, 141);
}

TEST(ViewRows, GoToRowFindsTheRecordWhereverTheSortShowsIt) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = OpenGate(w, dir);
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  PressTitle(page->view(), 0);
  PressTitle(page->view(), 0);
  ASSERT_EQ(m->sort().Order, ot::SortOrder::Descending);
  const int records = m->recordCount();
  ASSERT_EQ(m->gridRow(0), records);
  struct Case {
    int answer;
    int row;  // the record current afterwards
  } cases[] = {{5, 5}, {records, records}, {1, 1}, {records + 1, 1}};
  for (const Case& c : cases) {
    w.port.rowAnswers = {c.answer};
    w.Find<QAction>("GoToRow1")->trigger();
    EXPECT_EQ(page->currentCell().Row, c.row) << c.answer;
    EXPECT_EQ(page->view()->currentIndex().row(), m->modelRow(c.row));
    EXPECT_EQ(page->view()->currentIndex().data().toString(), page->view()->currentIndex().column() == 0
                                                                 ? QString::number(c.row)
                                                                 : Decode(m->grid().Cells(page->currentCell().Col, c.row)));
  }
  // A record the filter hides is not gone to; the user is told why. (Column 0 numbers the
  // gate records from 0.)
  page->filterRow()->setText(0, QStringLiteral("<10"));
  ASSERT_EQ(m->rowCount(), 10);
  w.port.rowAnswers = {50};
  w.Find<QAction>("GoToRow1")->trigger();
  EXPECT_TRUE(w.StatusMessage().contains(U("筛选"))) << w.StatusMessage().toStdString();
  EXPECT_EQ(page->currentCell().Row, 1);
}

TEST(ViewRows, HiddenColumnsAndHexadecimalChangeNoSavedByte) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = OpenGate(w, dir);
  const std::string source = dir.File("Gate.bmd");
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  const std::string untouched = SaveThroughWindow(w, dir);
  const std::vector<int> numbers = NumberColumns(m);
  ASSERT_GE(numbers.size(), 2u);
  const int hex = numbers[0];
  const int hidden = numbers[1];

  // The title menu hides a column and shows a number column in hexadecimal.
  std::unique_ptr<QMenu> menu(page->titleMenu(hidden));
  EXPECT_EQ(menu->findChild<QAction*>("HideUnnamedAction"), nullptr);  // the item page's only
  menu->findChild<QAction*>("HideColumnAction")->trigger();
  EXPECT_TRUE(page->view()->isColumnHidden(hidden));
  EXPECT_TRUE(page->filterRow()->place(hidden).isNull());
  menu.reset(page->titleMenu(hex));
  menu->findChild<QAction*>("HexColumnAction")->trigger();
  ASSERT_TRUE(m->isHexColumn(hex));
  for (int r = 0; r < m->rowCount(); ++r) {
    const QString shown = m->index(r, hex).data().toString();
    bool ok = false;
    EXPECT_EQ(shown.mid(shown.startsWith(u'-') ? 3 : 2).toLongLong(&ok, 16) * (shown.startsWith(u'-') ? -1 : 1),
              std::stoll(std::string(m->grid().Cells(hex, r + 1))))
        << shown.toStdString();
    EXPECT_TRUE(ok && shown.contains(QStringLiteral("0x")));
  }
  EXPECT_EQ(SaveThroughWindow(w, dir), untouched);

  // Either form may be typed; the grid holds the decimal the value says.
  struct Case {
    const char* typed;
    const char* cell;
  } cases[] = {{"0x1F", "31"}, {"0X10", "16"}, {"12", "12"}, {"-0x2", "-2"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(m->setData(m->index(0, hex), QString::fromLatin1(c.typed)));
    EXPECT_EQ(m->grid().Cells(hex, 1), c.cell) << c.typed;
  }
  const std::string saved = SaveThroughWindow(w, dir);
  EXPECT_EQ(saved, ApplyThroughCli(dir, source, m->grid()));
  page->showAllColumns();
  EXPECT_FALSE(page->view()->isColumnHidden(hidden));
}

TEST(ViewRows, MessageEntriesInsertedAndDeletedAsOneStepEachAndSavedInTheGridsOrder) {
  ottest::TempDir dir;
  Window w;
  const std::string header(28, 'h');
  const std::string source = dir.File("Message.wtf");
  ottest::WriteFile(source, ottest::MessageFileBytes(header, {{1, 2, "one", 0},
                                                              {3, 4, "two", 0},
                                                              {5, 6, "three", 0},
                                                              {7, 8, "four", 0}}));
  TablePage* page = Open(w, source, ot::kMessagePage);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->variableRows());
  GridModel* m = page->model();
  QUndoStack* history = page->undoStack();
  std::vector<ot::StringGrid> states{m->grid()};

  page->showCell(1, 2);
  w.Find<QAction>("InsertEntryBefore1")->trigger();
  states.push_back(m->grid());
  ASSERT_EQ(m->recordCount(), 5);
  EXPECT_EQ(page->currentCell().Row, 2);
  EXPECT_EQ(m->grid().Cells(4, 2), "");
  EXPECT_EQ(m->grid().Cells(4, 3), "two");
  page->showCell(1, 5);
  w.Find<QAction>("InsertEntryAfter1")->trigger();
  states.push_back(m->grid());
  ASSERT_EQ(m->recordCount(), 6);
  EXPECT_EQ(page->currentCell().Row, 6);
  // "three" (row 4) and the entry added last (row 6), selected together.
  QItemSelection selection(m->cellIndex(1, 4), m->cellIndex(2, 4));
  selection.select(m->cellIndex(1, 6), m->cellIndex(1, 6));
  page->view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  w.Find<QAction>("DeleteEntries1")->trigger();
  states.push_back(m->grid());
  ASSERT_EQ(m->recordCount(), 4);
  EXPECT_EQ(history->count(), 3);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(m->grid().Cells(0, r), std::to_string(r));

  auto same = [&](const ot::StringGrid& a) {
    if (a.RowCount() != m->grid().RowCount() || a.ColCount() != m->grid().ColCount()) return false;
    for (int r = 0; r < a.RowCount(); ++r)
      for (int c = 0; c < a.ColCount(); ++c)
        if (a.Cells(c, r) != m->grid().Cells(c, r)) return false;
    return m->rowCount() == a.RowCount() - 1;
  };
  for (int step = 2; step >= 0; --step) {
    history->undo();
    EXPECT_TRUE(same(states[size_t(step)])) << step;
  }
  for (int step = 1; step <= 3; ++step) {
    history->redo();
    EXPECT_TRUE(same(states[size_t(step)])) << step;
  }
  EXPECT_EQ(SaveThroughWindow(w, dir),
            ottest::MessageFileBytes(header, {{1, 2, "one", 0}, {0, 0, "", 0}, {3, 4, "two", 0},
                                              {7, 8, "four", 0}}));

  // The fixed-record pages offer neither.
  TablePage* gate = OpenGate(w, dir);
  const int records = gate->model()->recordCount();
  gate->showCell(1, 3);
  w.Find<QAction>("InsertEntryAfter1")->trigger();
  w.Find<QAction>("DeleteEntries1")->trigger();
  EXPECT_EQ(gate->model()->recordCount(), records);
  EXPECT_EQ(gate->undoStack()->count(), 0);
  EXPECT_TRUE(w.StatusMessage().contains(QStringLiteral("Message.Wtf")));
}

}  // namespace

// The filter row draws its boxes and opens one editor over the box pressed: typing filters
// at once, Tab and Shift+Tab go along the shown boxes keeping what each holds, the editor
// moves with its column, Escape or Tab past the last box hands the focus back to the grid,
// Tab from the widgets around opens the first box, and Alt+Down in the grid the current
// column's.
TEST(ViewRows, AFilterBoxOpensWherePressedAndTabGoesAlongTheShownBoxes) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = OpenGate(w, dir);
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  ASSERT_GE(m->columnCount(), 5);
  page->setColumnHidden(2, true);
  FilterRow* row = page->filterRow();
  QLineEdit* editor = row->editor();
  ASSERT_FALSE(editor->isVisible());
  EXPECT_TRUE(row->place(2).isNull());

  QTest::mouseClick(row, Qt::LeftButton, {}, row->place(1).center());
  ASSERT_EQ(row->editedColumn(), 1);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_TRUE(row->place(1).contains(editor->geometry()));
  EXPECT_EQ(editor->toolTip(), row->boxToolTip(1));
  EXPECT_TRUE(row->boxToolTip(1).startsWith(U("数字")));

  const long long first = std::stoll(std::string(m->grid().Cells(1, 1)));
  const QString filter = QStringLiteral("<=%1").arg(first);
  QTest::keyClicks(editor, filter);
  EXPECT_EQ(row->text(1), filter);
  int below = 0;
  for (int r = 1; r < m->grid().RowCount(); ++r) below += std::stoll(std::string(m->grid().Cells(1, r))) <= first;
  ASSERT_LT(below, m->recordCount());
  EXPECT_EQ(m->rowCount(), below);
  EXPECT_EQ(w.StatusMessage(), page->shownRowsText());

  QTest::keyClick(editor, Qt::Key_Tab);  // over the hidden column 2
  EXPECT_EQ(row->editedColumn(), 3);
  EXPECT_TRUE(editor->text().isEmpty());
  EXPECT_EQ(row->text(1), filter);
  QTest::keyClick(editor, Qt::Key_Backtab);
  EXPECT_EQ(row->editedColumn(), 1);
  EXPECT_EQ(editor->text(), filter);

  // A wider column before it moves the box, and the editor with it.
  page->view()->setColumnWidth(0, page->view()->columnWidth(0) + 40);
  EXPECT_TRUE(row->place(1).contains(editor->geometry()));

  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(row->editedColumn(), -1);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(page->view()->hasFocus());
  EXPECT_EQ(row->text(1), filter);
  EXPECT_EQ(m->rowCount(), below);

  ASSERT_TRUE(row->edit(m->columnCount() - 1));
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(row->editedColumn(), -1);
  EXPECT_TRUE(page->view()->hasFocus());

  // Reached with Tab or Shift+Tab from the widgets around, the row opens its first or last
  // shown box.
  row->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(row->editedColumn(), 0);
  EXPECT_TRUE(editor->hasFocus());
  page->view()->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(row->editedColumn(), -1);
  row->setFocus(Qt::BacktabFocusReason);
  EXPECT_EQ(row->editedColumn(), m->columnCount() - 1);

  // From the grid, Alt+Down opens the box of the current cell's column, scrolled into sight
  // with it; Return goes back to the grid.
  GridView* view = page->view();
  w.form.activateWindow();  // shortcuts go to the active window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  view->setFocus(Qt::OtherFocusReason);
  const int last = m->columnCount() - 1;
  view->setCurrentIndex(m->index(0, last));
  view->setColumnWidth(1, view->viewport()->width());  // the last column out of sight
  QCoreApplication::processEvents();
  view->horizontalScrollBar()->setValue(0);
  ASSERT_TRUE(row->place(last).isNull());
  QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(row->editedColumn(), last);
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_TRUE(row->place(last).contains(editor->geometry()));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(row->editedColumn(), -1);
  EXPECT_TRUE(view->hasFocus());
  EXPECT_EQ(view->currentIndex(), m->index(0, last));

  page->clearFilters();
  EXPECT_EQ(row->editedColumn(), -1);
  EXPECT_TRUE(row->text(1).isEmpty());
  EXPECT_EQ(m->rowCount(), m->recordCount());
}

namespace {

// A Kor 1.02B item table (8192 records of 84 bytes and the check value) whose names are
// "item<i>" for every fourth record and "other<i>" for the rest.
std::string WriteNamedItems(const ottest::TempDir& dir) {
  std::string plain = ottest::PatternBytes(8192 * 84 + 4, 3);
  for (size_t i = 0; i < 8192; ++i) {
    const std::string name = (i % 4 == 0 ? "item" : "other") + std::to_string(i);
    plain.replace(i * 84, name.size() + 1, name + '\0');
  }
  const std::string path = dir.File("Item.bmd");
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 84));
  return path;
}

}  // namespace

// A filter cleared while a record far down is current: the grid scrolls to keep it in sight,
// and the frozen number column scrolls with it. The grid lays out its new rows before it
// scrolls, the number column only later: following the grid's scroll position alone, the
// column stayed where the filtered rows ended and showed other records' numbers.
TEST(ViewRows, TheNumberColumnStaysBesideItsRowsWhenAFilterIsCleared) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteNamedItems(dir), ot::kItemPage);
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  GridView* view = page->view();
  const struct {
    const char* filter;  // leaves a few rows, or some hundreds
    int rows;
    bool byAction;
  } cases[] = {{"item44", 29, true}, {"item4", 279, false}, {"item", 2048, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    page->filterRow()->setText(1, QString::fromLatin1(c.filter));
    QCoreApplication::processEvents();
    ASSERT_EQ(m->rowCount(), c.rows);
    view->showCell(1, 441);
    QCoreApplication::processEvents();
    wintest::Press(view, 1, 441);
    ASSERT_EQ(page->currentCell().Row, 441);
    if (c.byAction)
      w.Find<QAction>("ClearFilters1")->trigger();
    else
      page->filterRow()->setText(1, QString());
    QCoreApplication::processEvents();
    ASSERT_EQ(m->rowCount(), 8192);
    EXPECT_EQ(page->currentCell().Row, 441);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->cellRect(1, 441)));
    wintest::ExpectNumbersBesideTheirRows(view);
    // A wheel over the number column scrolls both.
    const int top = view->verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(5, 40), view->frozenView()->viewport()->mapToGlobal(QPointF(5, 40)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->frozenView()->viewport(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->value(), top);
    wintest::ExpectNumbersBesideTheirRows(view);
    view->scrollToTop();
  }
}

// The message length follows its text: it shows the byte count Save writes, recomputed as the
// text changes (typed, pasted, replaced, undone), sorts and filters as a number, and refuses
// what is typed into it with the reason in the status bar.
TEST(ViewRows, TheMessageLengthFollowsItsTextAndSortsAndFiltersAsANumber) {
  ottest::TempDir dir;
  Window w;
  const std::string header(28, 'h');
  const std::string source = dir.File("Message.wtf");
  const std::vector<std::string> texts{"abc", "tenletters", "ninechars", "twelve chars", "x", "999999999"};
  ottest::MessageEntries entries;
  for (size_t i = 0; i < texts.size(); ++i) entries.emplace_back(int(i), 1, texts[i], 0);
  ottest::WriteFile(source, ottest::MessageFileBytes(header, entries));
  TablePage* page = Open(w, source, ot::kMessagePage);
  ASSERT_NE(page, nullptr);
  GridModel* m = page->model();
  ASSERT_TRUE(m->isNumberColumn(3));

  page->filterRow()->setText(3, QStringLiteral(">9"));
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->gridRow(0), 2);
  EXPECT_EQ(m->gridRow(1), 4);
  page->clearFilters();
  page->cycleSort(3);
  std::vector<int> order;
  for (int r = 0; r < m->rowCount(); ++r) order.push_back(m->gridRow(r));
  EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 6, 2, 4}));  // 1, 3, 9, 9, 10, 12: ties in file order
  page->cycleSort(3);
  page->cycleSort(3);

  // Typed into: refused, with the reason.
  GridView* view = page->view();
  view->setFocus();
  view->setCurrentIndex(m->cellIndex(3, 1));
  QTest::keyClicks(view, QStringLiteral("99"));
  QTest::keyClick(view->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(m->grid().Cells(3, 1), "3");
  EXPECT_TRUE(w.StatusMessage().contains(U("信息长度"))) << w.StatusMessage().toStdString();
  EXPECT_EQ(page->undoStack()->count(), 0);

  // The text typed, then pasted over two entries: the lengths follow, one step each.
  ASSERT_TRUE(m->setData(m->cellIndex(4, 1), U("中文abc")));
  EXPECT_EQ(m->grid().Cells(3, 1), "7");
  EXPECT_EQ(m->cellIndex(3, 1).data().toString(), QStringLiteral("7"));
  view->selectionModel()->select(QItemSelection(m->cellIndex(3, 2), m->cellIndex(4, 3)),
                                 QItemSelectionModel::ClearAndSelect);
  QGuiApplication::clipboard()->setText(QStringLiteral("50\tfive5\n60\tsix\n"));
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(m->grid().Cells(4, 2), "five5");
  EXPECT_EQ(m->grid().Cells(3, 2), "5");
  EXPECT_EQ(m->grid().Cells(3, 3), "3");
  EXPECT_EQ(page->undoStack()->count(), 2);
  page->undoStack()->undo();
  EXPECT_EQ(m->grid().Cells(3, 2), "10");
  EXPECT_EQ(m->grid().Cells(3, 3), "9");
  page->undoStack()->undo();
  EXPECT_EQ(m->grid().Cells(3, 1), "3");
  page->undoStack()->redo();
  page->undoStack()->redo();

  // The grid is what Save writes: exported, it is the dump of the file saved.
  const std::string saved = SaveThroughWindow(w, dir);
  ottest::WriteFile(dir.File("saved.wtf"), saved);
  w.port.answers = {dir.File("grid.csv")};
  w.Find<QAction>("ExportCsv1")->trigger();
  const ottest::CliResult dump = ottest::RunCli({"dump", dir.File("saved.wtf")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("grid.csv")), dump.out);
}
