// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing the page's table with another file in the window: the marks, their tooltips and
// count, F7 and Shift+F7, marks that follow edits, the record view of both files, End
// compare, the refusals, and the compared file left as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include "support/support.h"
#include "window/colours.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/filter_row.h"
#include "window/record_panel.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::U;
using wintest::Window;

using Cell = std::pair<int, int>;  // grid column and row

// 100 gate records of bytes counting up.
std::string Gates(size_t records = 100) {
  std::string s(records * 9, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

std::string WriteScrambled(const ottest::TempDir& dir, const char* name, const std::string& plain,
                           size_t recordLength = 9) {
  const std::string path = dir.File(name);
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), recordLength));
  return path;
}

// The cells of the page's grid drawn with the compare's mark.
std::vector<Cell> Marked(GridModel* model) {
  std::vector<Cell> cells;
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->index(r, c).data(Qt::BackgroundRole) == QVariant(CompareMarkColor()))
        cells.emplace_back(c, r + 1);
  return cells;
}

Cell Current(GridView* view) {
  return {view->currentIndex().column(), view->currentIndex().row() + 1};
}

struct CompareWindow : ::testing::Test {
  ottest::TempDir dir;
  Window w;
  void Open(const std::string& path) {
    w.port.answers = {path};
    w.Find<QAction>("Open1")->trigger();
    ASSERT_TRUE(w.port.messages.empty()) << w.port.messages.front().text;
  }
  void CompareWith(const std::string& path) {
    w.port.answers = {path};
    w.Find<QAction>("CompareWith1")->trigger();
  }
  QLabel* Count() { return w.Find<QLabel>("CompareStatus"); }
  // A message file DIR/NAME of ENTRIES behind a header of 'h's; its path.
  std::string WriteMessages(const char* name, const ottest::MessageEntries& entries) {
    const std::string path = dir.File(name);
    ottest::WriteFile(path, ottest::MessageFileBytes(std::string(28, 'h'), entries));
    return path;
  }
  // Four entries, serials 1, 3, 5, 7 and types 2, 4, 6, 8.
  const ottest::MessageEntries kFour{{1, 2, "one", 0}, {3, 4, "two", 0}, {5, 6, "three", 0}, {7, 8, "four", 0}};
};

TEST_F(CompareWindow, MarksStepsEditsAndEndOfACompare) {
  const std::string plain = Gates();
  std::string other = plain;
  other[4 * 9 + 1] = 77;    // record 4 (row 5), column 2
  other[4 * 9 + 6] = 0;     // row 5, column 7
  other[40 * 9 + 0] = 1;    // row 41, column 1
  other[99 * 9 + 8] = 2;    // row 100, column 9
  const std::string mine = WriteScrambled(dir, "Gate.bmd", plain);
  const std::string theirs = WriteScrambled(dir, "Other.bmd", other);
  const std::string theirBytes = ottest::ReadFile(theirs);
  Open(mine);
  CompareWith(theirs);
  EXPECT_TRUE(w.port.messages.empty());
  EXPECT_TRUE(w.port.errors.empty());

  GridView* view = w.PageAt(ot::kGatePage)->view();
  GridModel* model = view->gridModel();
  const std::vector<Cell> differences = {{2, 5}, {7, 5}, {1, 41}, {9, 100}};
  EXPECT_EQ(Marked(model), differences);
  EXPECT_EQ(model->index(4, 2).data(Qt::ToolTipRole).toString(), U("对方文件: 77"));
  EXPECT_EQ(model->index(4, 3).data(Qt::ToolTipRole).toString(), QString());
  EXPECT_TRUE(Count()->isVisible());
  EXPECT_EQ(Count()->text(), U("与 Other.bmd 比较: 4 处不同"));

  // F7 visits every difference in row order and starts again at the first; Shift+F7 goes
  // back.
  view->selectionModel()->clearCurrentIndex();
  std::vector<Cell> visited;
  for (size_t i = 0; i <= differences.size(); ++i) {
    QTest::keyClick(view, Qt::Key_F7);
    visited.push_back(Current(view));
  }
  std::vector<Cell> expected = differences;
  expected.push_back(differences.front());
  EXPECT_EQ(visited, expected);
  QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
  EXPECT_EQ(Current(view), Cell(9, 100));
  QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
  EXPECT_EQ(Current(view), Cell(1, 41));

  // Edited back to the other file's value, a cell loses its mark; another edit marks its
  // cell; undo brings both back.
  ASSERT_TRUE(model->setData(model->index(4, 2), U("77")));
  ASSERT_TRUE(model->setData(model->index(4, 3), U("1")));
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{3, 5}, {7, 5}, {1, 41}, {9, 100}}));
  EXPECT_EQ(Count()->text(), U("与 Other.bmd 比较: 4 处不同"));
  ASSERT_TRUE(model->setData(model->index(4, 3), U("38")));
  EXPECT_EQ(Count()->text(), U("与 Other.bmd 比较: 3 处不同"));
  w.PageAt(ot::kGatePage)->undoStack()->undo();
  w.PageAt(ot::kGatePage)->undoStack()->undo();
  w.PageAt(ot::kGatePage)->undoStack()->undo();
  EXPECT_EQ(Marked(model), differences);

  // The record view shows the row's record in both files.
  view->showCell(2, 5);
  w.Find<QAction>("RecordView1")->trigger();
  QCoreApplication::processEvents();
  const QString record = w.form.recordViewText();
  EXPECT_TRUE(record.contains("0000  24 25 26 27 28 29 2a 2b  2c")) << record.toStdString();
  EXPECT_TRUE(record.contains(U("比较的文件 Other.bmd 第 5 行的记录, 9 字节"))) << record.toStdString();
  EXPECT_TRUE(record.contains("0000  24 4d 26 27 28 29 00 2b  2c")) << record.toStdString();

  // End compare takes the marks and the count away; F7 then does nothing.
  w.Find<QAction>("EndCompare1")->trigger();
  EXPECT_TRUE(Marked(model).empty());
  EXPECT_FALSE(Count()->isVisible());
  EXPECT_FALSE(w.form.recordViewText().contains(U("比较的文件")));
  const Cell before = Current(view);
  QTest::keyClick(view, Qt::Key_F7);
  EXPECT_EQ(Current(view), before);

  // A save of the page writes its own file; the compared file was only read.
  model->setData(model->index(0, 1), U("5"));
  w.port.answers = {mine};
  w.Find<QAction>("Save1")->trigger();
  EXPECT_TRUE(w.port.errors.empty());
  EXPECT_EQ(ottest::ReadFile(theirs), theirBytes);
}

TEST_F(CompareWindow, ShortcutsAndCaptions) {
  const struct {
    const char* name;
    const char* caption;
    const char* key;
  } items[] = {{"CompareWith1", "Compare with…", ""},
               {"NextDifference1", "Next Difference", "F7"},
               {"PreviousDifference1", "Previous Difference", "Shift+F7"},
               {"EndCompare1", "End compare", ""}};
  for (const auto& i : items) {
    QAction* item = w.Find<QAction>(i.name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(w.Find<QMenu>("File1")->actions().contains(item)) << i.name;
    EXPECT_EQ(item->text(), U(i.caption));
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(i.key)));
  }
}

// The record inspector and the compare dock share the bottom of the window, whichever was
// opened first: neither is squeezed to its minimum width.
TEST_F(CompareWindow, TheInspectorAndTheCompareDockShareTheRoom) {
  std::string other = Gates();
  other[4 * 9 + 1] = 77;
  Open(WriteScrambled(dir, "Gate.bmd", Gates()));
  const std::string theirs = WriteScrambled(dir, "Other.bmd", other);
  w.form.resize(1200, 800);
  QAction* inspector = w.Find<QAction>("RecordView1");
  for (const bool inspectorFirst : {false, true}) {
    SCOPED_TRACE(inspectorFirst ? "inspector first" : "compare first");
    if (inspectorFirst) inspector->trigger();
    CompareWith(theirs);
    if (!inspectorFirst) inspector->trigger();
    QCoreApplication::processEvents();
    auto* record = w.Find<QDockWidget>("RecordDock");
    auto* compare = w.Find<QDockWidget>("CompareDock");
    ASSERT_TRUE(record->isVisible());
    ASSERT_TRUE(compare->isVisible());
    EXPECT_GE(record->width(), w.form.width() * 2 / 5);
    EXPECT_GE(compare->width(), w.form.width() * 2 / 5);
    w.Find<QAction>("EndCompare1")->trigger();
    inspector->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(record->isVisible());
    EXPECT_FALSE(compare->isVisible());
  }
}

TEST_F(CompareWindow, CountsBothTooltipsTheOtherFilesValuesAndStepsOnlyWhileCompared) {
  const std::string plain = Gates();
  std::string other = plain;
  other[4 * 9 + 1] = 77;  // row 5, column 2
  other[4 * 9 + 6] = 0;   // row 5, column 7
  other[40 * 9 + 0] = 1;  // row 41, column 1
  const std::string mine = WriteScrambled(dir, "Gate.bmd", plain);
  Open(mine);
  QAction* next = w.Find<QAction>("NextDifference1");
  QAction* previous = w.Find<QAction>("PreviousDifference1");
  QAction* end = w.Find<QAction>("EndCompare1");
  auto steps = [&] { return std::vector<bool>{next->isEnabled(), previous->isEnabled(), end->isEnabled()}; };
  const std::vector<bool> off{false, false, false}, on{true, true, true};
  EXPECT_EQ(steps(), off);
  CompareWith(WriteScrambled(dir, "Other.bmd", other));
  EXPECT_EQ(steps(), on);
  w.ShowPage(ot::kItemPage);
  EXPECT_EQ(steps(), off);
  w.ShowPage(ot::kGatePage);
  EXPECT_EQ(steps(), on);

  // F7 and Shift+F7 say which difference of how many they went to.
  GridView* view = w.PageAt(ot::kGatePage)->view();
  GridModel* model = view->gridModel();
  view->selectionModel()->clearCurrentIndex();
  for (const char* says : {"第 1 / 3 处不同", "第 2 / 3 处不同", "第 3 / 3 处不同", "第 1 / 3 处不同"}) {
    QTest::keyClick(view, Qt::Key_F7);
    EXPECT_EQ(w.StatusMessage(), U(says));
  }
  QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
  EXPECT_EQ(w.StatusMessage(), U("第 3 / 3 处不同"));

  // A marked cell that also differs says both; F8 counts the marks.
  ASSERT_TRUE(model->setData(model->index(4, 2), U("300")));
  ASSERT_TRUE(model->setData(model->index(4, 7), U("abc")));
  EXPECT_EQ(model->index(4, 2).data(Qt::ToolTipRole).toString(), U("将保存为 44\n对方文件: 77"));
  const QString red = model->index(4, 7).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(red.startsWith(U("'abc' 不是有效的整数"))) << red.toStdString();
  EXPECT_TRUE(red.endsWith(U("\n对方文件: 0"))) << red.toStdString();
  // The marks counted: the two typed here and the gate numbers naming no record of the table.
  int marks = 0;
  for (int row = 1; row < model->rowCount() + 1; ++row)
    for (int col = 1; col < model->columnCount(); ++col) marks += model->isMarked(col, row);
  ASSERT_GE(marks, 2);
  view->showCell(1, 1);
  QTest::keyClick(view, Qt::Key_F8);
  EXPECT_EQ(w.StatusMessage(), U("第 1 / %1 个标记").arg(marks));
  QTest::keyClick(view, Qt::Key_F8);
  EXPECT_EQ(w.StatusMessage(), U("第 2 / %1 个标记").arg(marks));
  QTest::keyClick(view, Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(w.StatusMessage(), U("第 1 / %1 个标记").arg(marks));

  // The inspector shows the other file's value of every field beside this file's, marked
  // where they differ.
  view->showCell(2, 5);
  w.Find<QAction>("RecordView1")->trigger();
  QCoreApplication::processEvents();
  QTableWidget* table = w.Find<QTableWidget>("RecordFieldTable");
  EXPECT_FALSE(table->isColumnHidden(RecordPanel::kOther));
  const struct {
    int field;
    const char* theirs;
    bool marked;
  } fields[] = {{0, "36", false}, {1, "77", true}, {6, "0", true}, {8, "44", false}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    QTableWidgetItem* item = table->item(f.field, RecordPanel::kOther);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), U(f.theirs));
    EXPECT_EQ(item->background().color() == CompareMarkColor(), f.marked);
  }
  end->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(table->isColumnHidden(RecordPanel::kOther));
  EXPECT_EQ(steps(), off);
}

TEST_F(CompareWindow, OtherTablesLayoutsAndUnopenedPagesAreRefused) {
  // A page without a table asks for no file.
  w.ShowPage(ot::kGatePage);
  w.Find<QAction>("CompareWith1")->trigger();
  EXPECT_TRUE(w.port.dialogs.empty());
  EXPECT_TRUE(w.StatusMessage().contains(U("还没有打开表格")));

  const std::string gate = WriteScrambled(dir, "Gate.bmd", Gates());
  Open(gate);
  const struct {
    std::string path;
    const char* words;
  } cases[] = {
      {WriteScrambled(dir, "Gate1x.bmd", Gates(256)),
       "这一页是 Gate.bmd (97 to 99B+), 所选文件是 Gate.bmd (1.X)"},
      {WriteScrambled(dir, "Item.bmd", std::string(38916, '\0'), 76),
       "这一页是 Gate.bmd (97 to 99B+), 所选文件是 Item.bmd (99B+, 1.x)"},
      {WriteScrambled(dir, "odd.bmd", std::string(901, '\0')), "不支持BMD文件类型"},
  };
  GridModel* model = w.PageAt(ot::kGatePage)->view()->gridModel();
  for (const auto& c : cases) {
    w.port.messages.clear();
    CompareWith(c.path);
    ASSERT_EQ(w.port.messages.size(), 1u) << c.words;
    EXPECT_NE(w.port.messages[0].text.find(c.words), std::string::npos) << w.port.messages[0].text;
    EXPECT_EQ(w.PageAt(ot::kGatePage)->compare().other(), nullptr);
    EXPECT_TRUE(Marked(model).empty());
    EXPECT_FALSE(Count()->isVisible());
    EXPECT_EQ(w.form.state().ActivePageIndex, ot::kGatePage);
  }

  // A table of another layout opened on the compared page ends the compare.
  w.port.messages.clear();
  std::string changed = Gates();
  changed[0] = 9;
  CompareWith(WriteScrambled(dir, "Other.bmd", changed));
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{1, 1}}));
  Open(WriteScrambled(dir, "Gate1x.bmd", Gates(256)));
  EXPECT_EQ(w.PageAt(ot::kGatePage)->compare().other(), nullptr);
  EXPECT_TRUE(Marked(model).empty());
  EXPECT_TRUE(w.StatusMessage().contains(U("比较已结束")));
}

TEST_F(CompareWindow, MessageRowsThatOnlyOneFileHas) {
  const std::string four = WriteMessages("Message.wtf", kFour);
  const std::string two = WriteMessages("two.wtf", {{1, 2, "one", 0}, {3, 9, "two", 0}});
  Open(four);
  CompareWith(two);
  GridModel* model = w.PageAt(ot::kMessagePage)->view()->gridModel();
  // Row 2's type, and every cell of the rows the other file lacks.
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{2, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 4},
                                              {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(model->index(3, 4).data(Qt::ToolTipRole).toString(), U("对方文件没有这一行"));
  EXPECT_EQ(Count()->text(), U("与 two.wtf 比较: 9 处不同"));

  Open(two);
  CompareWith(four);
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{2, 2}}));
  EXPECT_EQ(Count()->text(), U("与 Message.wtf 比较: 1 处不同, 对方多 2 行"));
}

// Entries are aligned as diff(1) aligns lines: against a file without the second entry only
// that entry's row is marked, the rows after it are paired with the entries they hold, and
// the marks follow when entries are inserted and deleted.
TEST_F(CompareWindow, MessageEntriesAreAlignedNotPairedByPosition) {
  const std::string four = WriteMessages("Message.wtf", kFour);
  const std::string three =
      WriteMessages("three.wtf", {{1, 2, "one", 0}, {5, 6, "three", 0}, {7, 8, "four!", 0}});
  Open(four);
  CompareWith(three);
  GridModel* model = w.PageAt(ot::kMessagePage)->view()->gridModel();
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {3, 4}, {4, 4}}));
  EXPECT_EQ(model->index(1, 4).data(Qt::ToolTipRole).toString(), U("对方文件没有这一行"));
  EXPECT_EQ(model->index(3, 4).data(Qt::ToolTipRole).toString(), U("对方文件: four!"));
  EXPECT_EQ(Count()->text(), U("与 three.wtf 比较: 6 处不同"));
  // Deleting the entry the other file lacks leaves only the changed text.
  GridView* view = w.PageAt(ot::kMessagePage)->view();
  view->setCurrentIndex(model->index(1, 1));
  view->selectionModel()->select(model->index(1, 1), QItemSelectionModel::ClearAndSelect);
  w.Find<QAction>("DeleteEntries1")->trigger();
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{3, 3}, {4, 3}}));
  EXPECT_EQ(Count()->text(), U("与 three.wtf 比较: 2 处不同"));
  // An entry inserted before the first is one row the other file lacks.
  view->setCurrentIndex(model->index(0, 1));
  w.Find<QAction>("InsertEntryBefore1")->trigger();
  EXPECT_EQ(Marked(model), (std::vector<Cell>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {3, 4}, {4, 4}}));
}

TEST_F(CompareWindow, F7StepsToTheDifferencesOfTheRowsShownInASortedFilteredView) {
  const std::string mine = WriteMessages("Message.wtf", kFour);
  // Entries 1 and 4 of another type.
  const std::string theirs = WriteMessages(
      "theirs.wtf", {{1, 9, "one", 0}, {3, 4, "two", 0}, {5, 6, "three", 0}, {7, 9, "four", 0}});
  Open(mine);
  CompareWith(theirs);
  GridView* view = w.PageAt(ot::kMessagePage)->view();
  GridModel* model = view->gridModel();
  auto* page = qobject_cast<TablePage*>(w.pages()->widget(ot::kMessagePage));
  ASSERT_NE(page, nullptr);
  page->cycleSort(0);
  page->cycleSort(0);  // entries 4, 3, 2, 1
  ASSERT_EQ(model->gridRow(0), 4);
  page->showCell(1, 3);
  QAction* next = w.Find<QAction>("NextDifference1");
  next->trigger();
  EXPECT_EQ(page->currentCell().Row, 4);  // row-major in the grid, shown where the sort put it
  EXPECT_EQ(view->currentIndex().row(), 0);
  // With entry 4 filtered out, F7 passes over its difference to entry 1's.
  page->filterRow()->setText(0, QStringLiteral("<4"));
  page->showCell(1, 3);
  next->trigger();
  EXPECT_EQ(page->currentCell().Row, 1);
  EXPECT_EQ(page->currentCell().Col, 2);
}

}  // namespace
