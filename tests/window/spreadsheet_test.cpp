// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet commands: fill down, right and by a series over sorted and filtered views,
// the status bar's current cell and selection figures, and the list of keyboard shortcuts.
// What a fill leaves is saved and compared with ot-table apply of the same cells.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <map>
#include <set>

#include "frame/cp936.h"
#include "support/support.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/filter_row.h"
#include "window/long_text.h"
#include "window/value_list.h"
#include "window_fixture.h"

namespace {

using wintest::Cells;
using wintest::U;
using wintest::Window;

// The page's grid in file order, decoded, title row first: what ot-table apply is given.
Cells FileCells(const ot::StringGrid& grid) {
  // Row r, column c comes from Cells(c, r), column first. Each cell is decoded from CP936 to UTF-8
  // lossily.
  Cells cells;
  for (int r = 0; r < grid.RowCount(); ++r) {
    auto& row = cells.emplace_back();
    for (int c = 0; c < grid.ColCount(); ++c)
      row.push_back(QString::fromStdString(ot::Cp936ToUtf8Lossy(grid.Cells(c, r))));
  }
  return cells;
}

// An item table (38916 bytes, 512 records of 76 bytes) with ASCII names and made-up numbers.
std::string WriteItem(const ottest::TempDir& dir) {
  // 512 records of 76 bytes fill 38912 bytes, leaving 4 after the last record. Each record starts
  // with "item k" and a NUL, and its last three bytes become "ab" and a NUL; the rest keeps
  // PatternBytes' pattern.
  std::string plain = ottest::PatternBytes(38916, 76);
  for (size_t k = 0; k < 512; ++k) {
    const std::string name = "item " + std::to_string(k);
    plain.replace(k * 76, name.size() + 1, name + '\0');
    plain.replace(k * 76 + 73, 3, std::string("ab\0", 3));
  }
  const std::string path = dir.File("Item.bmd");
  // The whole file is scrambled from offset 0 with a record length of 76.
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 76));
  return path;
}

// Opens through the form's Open button with the path queued for the file dialog. It expects the
// window to switch to PAGE and runs queued events before returning the page.
TablePage* Open(Window& w, const std::string& path, int page) {
  w.port.answers = {path};
  w.form.OpenBtnClick();
  EXPECT_EQ(w.pages()->currentIndex(), page);
  QCoreApplication::processEvents();
  return w.PageAt(page);
}

// Selects model rows top..bottom of columns left..right, the first cell current.
void Select(GridView* view, int left, int top, int right, int bottom) {
  QAbstractItemModel* model = view->model();
  // The current index is set before the selection, since setting it can itself change the
  // selection. ClearAndSelect then leaves exactly the rectangle.
  view->setCurrentIndex(model->index(top, left));
  view->selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                 QItemSelectionModel::ClearAndSelect);
}

enum class Command { Down, Right, Series };

TEST(Spreadsheet, FillsReachTheRecordsShownAndSaveAsApplyDoes) {
  struct Case {
    const char* what;
    ot::SortKey sort;
    std::vector<ot::ColumnFilter> filters;
    int left, top, right, bottom;  // model cells selected
    Command command;
    QString start, step;
    const char* status;
  } cases[] = {
      {"down, sorted by strength descending", {18, ot::SortOrder::Descending, true}, {}, 2, 3, 5, 40,
       Command::Down, {}, {}, "已向下填充 37 行"},
      {"down from the row above a single row", {1, ot::SortOrder::Ascending, false}, {}, 1, 7, 1, 7,
       Command::Down, {}, {}, "已向下填充 1 行"},
      {"right, filtered", {}, {{.Col = 18, .Text = ">30000", .NumberColumn = true}}, 17, 0, 20, 9,
       Command::Right, {}, {}, "已向右填充 3 列"},
      {"series over a sort and a filter", {3, ot::SortOrder::Ascending, true},
       {{.Col = 2, .Text = "<100", .NumberColumn = true}}, 18, 2, 19, 30, Command::Series,
       U("250"), U("-7"), "已填充序列 29 行"},
      // 300 is more than a one-byte field holds: stored as its low byte, and marked.
      {"series in hexadecimal past a byte", {}, {}, 2, 0, 2, 20, Command::Series, U("0xF0"), U("$8"),
       "已填充序列 21 行"},
  };
  // Each case gets its own folder, window and item file, so no case sees another's edits or undo
  // steps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ottest::TempDir dir;
    Window w;
    const std::string source = WriteItem(dir);
    TablePage* page = Open(w, source, ot::kItemPage);
    GridView* view = page->view();
    GridModel* model = page->model();
    model->setSort(c.sort);
    model->setFilters(c.filters);
    ASSERT_GT(model->rowCount(), c.bottom);
    const ot::StringGrid& grid = model->grid();
    // A copy of the file-order grid before the command, title row included, against which every
    // cell is checked afterwards.
    const Cells before = FileCells(grid);
    // The records and columns under the selection, read before the fill.
    std::vector<int> records;
    // The records under the selected shown rows, in view order; the series follows this order.
    for (int r = c.top; r <= c.bottom; ++r) records.push_back(model->gridRow(r));
    Select(view, c.left, c.top, c.right, c.bottom);
    switch (c.command) {
      case Command::Down:
        w.Find<QAction>("FillDown1")->trigger();
        break;
      case Command::Right:
        w.Find<QAction>("FillRight1")->trigger();
        break;
      case Command::Series:
        w.port.seriesAnswers = {std::make_pair(c.start, c.step)};
        w.Find<QAction>("FillSeries1")->trigger();
        break;
    }
    // The figure in the status counts what was filled. For the first case, shown rows 3 to 40 are
    // 38 rows, and 37 lie below the first. Columns 17 to 20 give 3 columns right of the first. A
    // series counts every row, 29 for rows 2 to 30.
    EXPECT_EQ(w.StatusMessage(), U(c.status));
    // One command makes one undo step, however many cells it changes.
    EXPECT_EQ(page->undoStack()->count(), 1);
    // Each cell against what the command means for it.
    const Cells after = FileCells(grid);
    std::set<std::pair<int, int>> selected;
    for (size_t i = 0; i < records.size(); ++i)
      for (int col = c.left; col <= c.right; ++col) {
        const int row = records[i];
        selected.insert({col, row});
        QString want;
        if (c.command == Command::Down) {
          // Fill down copies the first selected row. With a single row selected it copies the
          // shown row above instead: the second case selects only shown row 7, so shown row 6's
          // record supplies the value.
          const int from = c.top == c.bottom ? model->gridRow(c.top - 1) : records[0];
          want = before[size_t(from)][size_t(col)];
        } else if (c.command == Command::Right) {
          // Fill right copies the leftmost selected column across each selected record.
          want = before[size_t(row)][size_t(c.left)];
        } else {
          // The i-th selected shown row gets start plus i steps. A start beginning with "0" is
          // read as hexadecimal after its two-character prefix, and a step beginning with "$" as
          // hexadecimal after it. Example: 0xF0 by $8 gives 240, 248, 256; 250 by -7 gives 250,
          // 243, 236.
          const qlonglong start = c.start.startsWith(u'0') ? c.start.mid(2).toLongLong(nullptr, 16) : c.start.toLongLong();
          const qlonglong step = c.step.startsWith(u'$') ? c.step.mid(1).toLongLong(nullptr, 16) : c.step.toLongLong();
          want = QString::number(start + step * qlonglong(i));
        }
        EXPECT_EQ(after[size_t(row)][size_t(col)], want) << "record " << row << ", column " << col;
      }
    // Every cell outside the selected records and columns, title row excluded, must be unchanged.
    for (size_t r = 1; r < after.size(); ++r)
      for (size_t col = 0; col < after[r].size(); ++col)
        if (!selected.count({int(col), int(r)})) {
          EXPECT_EQ(after[r][col], before[r][col]) << "record " << r << ", column " << col;
        }
    // The window's save must equal ot-table apply of the same cells on the source.
    const std::string saved = wintest::SaveThroughWindow(w, dir);
    EXPECT_EQ(saved, wintest::ApplyThroughCli(dir, source, after));
    // One undo step puts every cell back.
    page->undoStack()->undo();
    EXPECT_EQ(FileCells(grid), before);
  }
}

// Column 2 is shown in hexadecimal, and a series from 0xFE by 1 over shown rows 0 to 3 gives 0xFE,
// 0xFF, 0x100 and 0x101.
TEST(Spreadsheet, SeriesMarksValuesTheFieldStoresOtherwise) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteItem(dir), ot::kItemPage);
  GridModel* model = page->model();
  model->setHexColumn(2, true);
  Select(page->view(), 2, 0, 2, 3);
  w.port.seriesAnswers = {std::make_pair(U("0xFE"), U("0x1"))};
  w.Find<QAction>("FillSeries1")->trigger();
  // The dialog proposed the first cell as the hexadecimal column shows it.
  ASSERT_EQ(w.port.seriesAsked.size(), 1u);
  EXPECT_TRUE(w.port.seriesAsked[0].second);
  EXPECT_TRUE(w.port.seriesAsked[0].first.startsWith(U("0x")));
  // Only the last two rows must have this background, and the cell still shows the value entered,
  // 0x100.
  const QColor amber(0xff, 0xcc, 0x80);
  for (int r = 0; r < 4; ++r) {
    const bool beyond = r >= 2;  // 0x100 and 0x101 do not fit a byte
    EXPECT_EQ(model->index(r, 2).data(Qt::BackgroundRole).value<QColor>() == amber, beyond) << r;
  }
  EXPECT_EQ(model->index(2, 2).data().toString(), U("0x100"));
}

// Each case triggers a command where it must refuse, and the status must carry the expected text
// while the item page's undo stack stays empty. For the range case, shown rows 0 to 5 from
// 2147483647 by 1 end at 2147483647 + 5 = 2147483652.
TEST(Spreadsheet, CommandsRefuseWhereTheyCannotWork) {
  ottest::TempDir dir;
  Window w;
  struct Case {
    int page;  // -1: the item page, opened
    const char* action;
    std::function<void(TablePage*)> select;
    std::optional<std::pair<QString, QString>> series;
    const char* status;
  } cases[] = {
      {ot::kSlidePage, "FillDown1", nullptr, {}, "这一页的表格不能直接编辑, 只能通过下方的编辑框修改"},
      {ot::kSlidePage, "FillRight1", nullptr, {}, "这一页的表格不能直接编辑, 只能通过下方的编辑框修改"},
      {ot::kSlidePage, "FillSeries1", nullptr, {}, "这一页的表格不能直接编辑, 只能通过下方的编辑框修改"},
      {ot::kAboutPage, "FillDown1", nullptr, {}, "请先切换到一个表格页"},
      {ot::kAboutPage, "FillSeries1", nullptr, {}, "请先切换到一个表格页"},
      {-1, "FillRight1", [](TablePage* p) { Select(p->view(), 1, 0, 1, 5); }, {},
       "向右填充需要选择至少两列"},
      {-1, "FillSeries1", [](TablePage* p) { Select(p->view(), 1, 0, 1, 5); },
       std::make_pair(U("1"), U("1")), "序列只能填入数字栏"},
      {-1, "FillSeries1", [](TablePage* p) { Select(p->view(), 2, 0, 2, 5); },
       std::make_pair(U("1"), U("x")), "起始值和步长必须是整数 (十进制, 或 0x 开头的十六进制): \"x\""},
      {-1, "FillSeries1", [](TablePage* p) { Select(p->view(), 2, 0, 2, 5); },
       std::make_pair(U("2147483647"), U("1")),
       "序列的值 2147483652 超出 32 位整数的范围 (-2147483648 到 2147483647)"},
      {-1, "FillDown1", [](TablePage* p) {
         QAbstractItemModel* m = p->view()->model();
         p->view()->selectionModel()->select(QItemSelection(m->index(0, 2), m->index(1, 2)),
                                             QItemSelectionModel::ClearAndSelect);
         p->view()->selectionModel()->select(QItemSelection(m->index(5, 4), m->index(6, 4)),
                                             QItemSelectionModel::Select);
       }, {}, "只能填充一个矩形区域"},
  };
  // The item file is opened once. Each case switches page and, on the item page, sets its own
  // selection.
  TablePage* item = Open(w, WriteItem(dir), ot::kItemPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    w.ShowPage(c.page < 0 ? ot::kItemPage : c.page);
    if (c.select) c.select(item);
    if (c.series) w.port.seriesAnswers = {*c.series};
    // Clearing first means a message left by an earlier case can't pass the check.
    w.form.statusBar()->clearMessage();
    w.Find<QAction>(c.action)->trigger();
    EXPECT_EQ(w.StatusMessage(), U(c.status));
    EXPECT_EQ(item->undoStack()->count(), 0);
  }
}

// Sorting by column 18 makes shown rows and record rows differ. The where label must name the
// current cell's record by its column 0 text and file row, then the column title; Select makes the
// top-left cell current.
TEST(Spreadsheet, StatusBarSaysWhereAndTheSelectionsFigures) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteItem(dir), ot::kItemPage);
  GridModel* model = page->model();
  model->setSort({18, ot::SortOrder::Ascending, true});
  auto* where = w.Find<QLabel>("CellWhere");
  auto* figures = w.Find<QLabel>("SelectionFigures");
  struct Case {
    int left, top, right, bottom;
  } cases[] = {{18, 0, 18, 9}, {17, 3, 20, 40}, {1, 0, 1, 4}, {2, 5, 2, 5}, {1, 0, 30, 511}};
  for (const Case& c : cases) {
    Select(page->view(), c.left, c.top, c.right, c.bottom);
    QCoreApplication::processEvents();
    const int record = model->gridRow(c.top);
    const ot::StringGrid& grid = model->grid();
    EXPECT_EQ(where->text(), U("记录 %1 · 文件第 %2 条 · %3")
                                 .arg(QString::fromStdString(std::string(grid.Cells(0, record))))
                                 .arg(record)
                                 .arg(model->headerData(c.left, Qt::Horizontal).toString()));
    // Figures computed here over the shown cells of number columns.
    qlonglong count = 0, sum = 0, lo = 0, hi = 0;
    // Only cells of number columns that parse as integers count. The minimum and maximum start
    // from the first number counted.
    for (int r = c.top; r <= c.bottom; ++r)
      for (int col = c.left; col <= c.right; ++col) {
        if (!model->isNumberColumn(col)) continue;
        bool ok = false;
        const qlonglong v = QString::fromStdString(std::string(grid.Cells(col, model->gridRow(r)))).toLongLong(&ok);
        if (!ok) continue;
        lo = count ? std::min(lo, v) : v;
        hi = count ? std::max(hi, v) : v;
        sum += v;
        ++count;
      }
    // With fewer than two cells the figures are empty; with no number among them only the cell
    // count is shown. Example: {2,5,2,5} is one cell, so the label is empty.
    const int cells = (c.bottom - c.top + 1) * (c.right - c.left + 1);
    const QString expected = cells < 2 ? QString()
                             : count ? U("计数 %1  求和 %2  最小 %3  最大 %4").arg(count).arg(sum).arg(lo).arg(hi)
                                     : U("已选 %1 个单元格").arg(cells);
    EXPECT_EQ(figures->text(), expected) << c.left << "," << c.top;
  }
  // Off a table page, the where label is empty.
  w.ShowPage(ot::kAboutPage);
  EXPECT_EQ(where->text(), QString());
}

// Find runs over a view that is sorted by column 18 and filtered on column 2. For each case, the
// match count, the Find All list and a click on its last entry are checked against a plain scan of
// the shown cells.
TEST(Spreadsheet, FindAllListsEveryMatchAsAPlainScanFindsThem) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteItem(dir), ot::kItemPage);
  GridModel* model = page->model();
  model->setSort({18, ot::SortOrder::Descending, true});
  model->setFilters({{.Col = 2, .Text = "<200", .NumberColumn = true}});
  w.Find<QAction>("Find1")->trigger();
  auto* find = w.Find<QLineEdit>("FindEdit");
  auto* count = w.Find<QLabel>("MatchCountLabel");
  struct Case {
    const char* text;
    bool matchCase, wholeCell, regex;
  } cases[] = {
      {"item 1", false, false, false}, {"ITEM 1", true, false, false}, {"Item 4", false, false, false},
      {"12", false, true, false},      {"^item \\d$", false, false, true}, {"\\d{3}", false, true, true},
      {"ITEM [0-4]+$", false, false, true}, {"ITEM [0-4]+$", true, false, true}, {"不在", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w.Find<QCheckBox>("MatchCaseBox")->setChecked(c.matchCase);
    w.Find<QCheckBox>("WholeCellBox")->setChecked(c.wholeCell);
    w.Find<QCheckBox>("RegexBox")->setChecked(c.regex);
    find->setText(U(c.text));  // the count follows the text as it is typed
    // The scan: every shown cell as the grid shows it, in the view's order.
    std::vector<std::pair<int, int>> expected;  // model row, column
    const QString needle = U(c.text);
    // In regex mode, whole cell wraps the pattern in an anchored group, so \d{3} matches only
    // cells of exactly three digits.
    QRegularExpression re(c.wholeCell ? QStringLiteral("^(?:%1)$").arg(needle) : needle,
                          c.matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    for (int r = 0; r < model->rowCount(); ++r)
      for (int col = 1; col < model->columnCount(); ++col) {
        // Column 0 and hidden columns are never searched. The scan runs row by row, in the view's
        // order.
        if (page->view()->isColumnHidden(col)) continue;
        const QString text = model->index(r, col).data().toString();
        const Qt::CaseSensitivity cs = c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Plain text either equals the cell or is contained in it, with the case option. Regex
        // mode matches anywhere unless the pattern is anchored.
        const bool hit = c.regex ? re.match(text).hasMatch()
                         : c.wholeCell ? text.compare(needle, cs) == 0
                                       : text.contains(needle, cs);
        if (hit) expected.emplace_back(r, col);
      }
    EXPECT_EQ(count->text(), expected.empty() ? U("没有找到") : U("%1 处").arg(expected.size()));
    w.Find<QPushButton>("FindAllBtn")->click();
    auto* list = w.Find<QTableWidget>("FindAllList");
    ASSERT_EQ(list->rowCount(), int(expected.size()));
    for (int i = 0; i < list->rowCount(); ++i) {
      const int col = expected[size_t(i)].second;
      // The list's columns are the record's column 0 text, the column number, the column title and
      // the cell as shown, in scan order.
      EXPECT_EQ(list->item(i, 0)->text(), model->index(expected[size_t(i)].first, 0).data().toString());
      EXPECT_EQ(list->item(i, 1)->text(), QString::number(col));
      EXPECT_EQ(list->item(i, 2)->text(), model->headerData(col, Qt::Horizontal).toString());
      EXPECT_EQ(list->item(i, 3)->text(), model->index(expected[size_t(i)].first, col).data().toString());
    }
    EXPECT_TRUE(w.Find<QDockWidget>("FindAllDock")->windowTitle().endsWith(U("共 %1 处").arg(expected.size())));
    // A click on the last match makes its cell current.
    if (!expected.empty()) {
      const int last = list->rowCount() - 1;
      emit list->cellClicked(last, 0);
      EXPECT_EQ(page->view()->currentIndex(), model->index(expected.back().first, expected.back().second));
    }
  }
  // An expression that is not valid is said at once, and finds nothing.
  w.Find<QCheckBox>("RegexBox")->setChecked(true);
  find->setText(U("item ["));
  EXPECT_EQ(count->text(), U("正则表达式有误"));
  w.Find<QPushButton>("FindAllBtn")->click();
  EXPECT_TRUE(w.StatusMessage().startsWith(U("正则表达式有误"))) << w.StatusMessage().toStdString();
  // Find next follows the expression through the view's order; replace refuses it.
  find->setText(U("^item 1\\d$"));
  // FindNext starts at shown row 0, column 1, and the second match must lie on a later shown row.
  page->view()->setCurrentIndex(model->index(0, 1));
  w.Find<QAction>("FindNext1")->trigger();
  const QModelIndex first = page->view()->currentIndex();
  EXPECT_TRUE(first.data().toString().startsWith(U("item 1")));
  w.Find<QAction>("FindNext1")->trigger();
  EXPECT_GT(page->view()->currentIndex().row(), first.row());
  // Replace All refuses a regular expression: no undo step, and the status says so.
  w.Find<QPushButton>("ReplaceAllBtn")->click();
  EXPECT_EQ(page->undoStack()->count(), 0);
  EXPECT_TRUE(w.StatusMessage().startsWith(U("正则表达式只用于查找")));
}

// Each case clears the filters, brings the column into sight and clicks 5 pixels inside the right
// end of its filter box to open the value list. The list's distinct values and counts are checked
// against a plain count of the grid.
TEST(Spreadsheet, ValueListsFilterByTheValuesChecked) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteItem(dir), ot::kItemPage);
  GridModel* model = page->model();
  FilterRow* filters = page->filterRow();
  const ot::StringGrid& grid = model->grid();
  struct Case {
    int col;
    std::vector<int> uncheck;  // list rows unchecked (every other stays checked)
    bool uncheckAll;
    std::vector<int> check;    // then checked
  } cases[] = {
      {2, {0}, false, {}},
      {2, {}, true, {1, 3}},
      {18, {}, true, {0}},
      {1, {}, true, {5, 6, 7, 8}},
      {2, {}, false, {}},  // every value: no filter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    page->clearFilters();
    page->view()->horizontalScrollBar()->setValue(0);
    page->showCell(c.col, 1);
    QCoreApplication::processEvents();
    const QRect box = filters->place(c.col);
    ASSERT_FALSE(box.isNull());
    QTest::mouseClick(filters, Qt::LeftButton, {}, QPoint(box.right() - 5, box.center().y()));
    auto* list = page->findChild<ValueList*>(QStringLiteral("ValueListPopup"));
    ASSERT_NE(list, nullptr);
    ValueListModel* values = list->model();
    // The values and their counts against a plain count of the column.
    std::map<std::string, size_t> counted;
    // One count per distinct cell text over records from 1; std::map keeps them ordered.
    for (int r = 1; r < grid.RowCount(); ++r) ++counted[std::string(grid.Cells(c.col, r))];
    ASSERT_EQ(values->rowCount(), int(counted.size()));
    for (const auto& e : values->entries()) EXPECT_EQ(e.count, counted[e.value]) << e.value;
    // Number columns list their values in ascending numeric order. The order is strict because the
    // values are distinct.
    if (c.col != 1) {  // numbers by value
      for (size_t i = 1; i < values->entries().size(); ++i)
        EXPECT_LT(std::stoll(values->entries()[i - 1].value), std::stoll(values->entries()[i].value));
    }
    // The All box unchecks every value first. Then the listed rows are unchecked or checked one by
    // one.
    if (c.uncheckAll) list->findChild<QCheckBox*>(QStringLiteral("ValueListAll"))->click();
    for (int r : c.uncheck) values->setData(values->index(r), Qt::Unchecked, Qt::CheckStateRole);
    for (int r : c.check) values->setData(values->index(r), Qt::Checked, Qt::CheckStateRole);
    std::set<std::string> kept;
    for (const auto& e : values->entries())
      if (e.checked) kept.insert(e.value);
    list->findChild<QPushButton*>(QStringLiteral("ValueListOk"))->click();
    QCoreApplication::processEvents();
    // No sort is set, so the shown rows are the kept records in record order.
    std::vector<int> expected;
    for (int r = 1; r < grid.RowCount(); ++r)
      if (kept.count(std::string(grid.Cells(c.col, r)))) expected.push_back(r);
    std::vector<int> shown;
    for (int r = 0; r < model->rowCount(); ++r) shown.push_back(model->gridRow(r));
    EXPECT_EQ(shown, expected);
    // Keeping every value means no filter, so the box is empty. Otherwise the box shows a value
    // filter, and reopening the list must show the same checks.
    if (kept.size() == counted.size()) {
      EXPECT_EQ(filters->text(c.col), QString());
    } else {
      EXPECT_TRUE(filters->text(c.col).startsWith(U("值: "))) << filters->text(c.col).toStdString();
      // The list opens again with the same values checked; typing into the box drops them.
      page->showValueList(c.col);
      auto* again = page->findChild<ValueList*>(QStringLiteral("ValueListPopup"));
      for (const auto& e : again->model()->entries()) EXPECT_EQ(e.checked, kept.count(e.value) == 1);
      again->reject();
      QCoreApplication::processEvents();
    }
  }
  // Typing a filter replaces the value filter, and ">=0" must leave every record shown.
  filters->setText(2, U(">=0"));
  EXPECT_EQ(model->rowCount(), model->recordCount());
}

// The data lines of `ot-table diff A B --format csv` (its title line left out).
std::vector<std::string> DiffLines(const std::string& a, const std::string& b) {
  // Only status 2 fails the check. Lines are split on CR LF, so text after the last CR LF is
  // dropped.
  const ottest::CliResult r = ottest::RunCli({"diff", a, b, "--format", "csv"});
  EXPECT_NE(r.status, 2) << r.err;
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(r.out.substr(at, end - at));
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

TEST(Spreadsheet, TakingTheOtherFilesValuesLeavesNoDifferenceForWhatWasTaken) {
  ottest::TempDir dir;
  Window w;
  const std::string source = WriteItem(dir);
  TablePage* page = Open(w, source, ot::kItemPage);
  GridModel* model = page->model();
  // The other file: the same table with seven cells changed, written by ot-table apply.
  Cells theirs = FileCells(model->grid());
  const struct {
    int col, row;
    const char* text;
  } changed[] = {{1, 3, "changed"}, {2, 3, "7"},  {18, 10, "1234"}, {19, 10, "5"},
                 {1, 200, "far"},   {2, 200, "9"}, {5, 300, "3"}};
  for (const auto& c : changed) theirs[size_t(c.row)][size_t(c.col)] = U(c.text);
  const std::string other = dir.File("Other.bmd");
  ottest::WriteFile(other, wintest::ApplyThroughCli(dir, source, theirs));
  ASSERT_EQ(DiffLines(source, other).size(), std::size(changed));
  w.port.answers = {other};
  w.Find<QAction>("CompareWith1")->trigger();
  auto* list = w.Find<QTableWidget>("DifferenceList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), int(std::size(changed)));
  // The difference list follows the order of `changed`: column number in list column 1, title in
  // 2, the other file's value in 4.
  for (int i = 0; i < list->rowCount(); ++i) {
    const auto& c = changed[i];
    EXPECT_EQ(list->item(i, 1)->text(), QString::number(c.col));
    EXPECT_EQ(list->item(i, 2)->text(), model->headerData(c.col, Qt::Horizontal).toString());
    EXPECT_EQ(list->item(i, 4)->text(), U(c.text));
  }
  // A click on a difference goes to its cell.
  emit list->cellClicked(4, 0);
  // List row 4 is the fifth change, column 1 of record 200.
  EXPECT_EQ(page->currentCell(), (ot::CellPos{1, 200}));

  // Sorted by column 2 descending from here on, so shown rows differ from records and each take
  // must still reach the record meant.
  model->setSort({2, ot::SortOrder::Descending, true});
  const struct {
    const char* button;
    std::function<void()> select;
    int taken;                // cells taken by this step
    const char* filter;       // the name column's filter set before the step, or nullptr
  } steps[] = {
      {"TakeCellBtn", [&] { page->showCell(2, 3); }, 1, nullptr},
      {"TakeSelectionBtn", [&] {
         Select(page->view(), 17, model->modelRow(10), 20, model->modelRow(10));
       }, 2, nullptr},
      {"TakeRecordBtn", [&] { page->showCell(5, 200); }, 2, nullptr},
      // Only the rows shown: the filter leaves record 300 ("item 299") and hides record 3.
      {"TakeAllBtn", [] {}, 1, "item 29"},
      {"TakeAllBtn", [] {}, 1, ""},
  };
  // The takes account for all seven changes. Cell (2,3) takes 1. Columns 17 to 20 of record 10
  // take the changes at 18 and 19. Record 200 takes columns 1 and 2. The filter leaves record
  // 300's column 5. With the filter cleared, column 1 of record 3 is last: 1 + 2 + 2 + 1 + 1 = 7.
  size_t left = std::size(changed);
  int undoSteps = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.button);
    if (step.filter) page->filterRow()->setText(1, U(step.filter));
    step.select();
    w.Find<QPushButton>(step.button)->click();
    // Only a step that takes cells adds an undo step.
    if (step.taken > 0) ++undoSteps;
    EXPECT_EQ(page->undoStack()->count(), undoSteps);
    left -= size_t(step.taken);
    // What was taken is no difference any more, for the window and for ot-table diff.
    const std::string saved = wintest::SaveThroughWindow(w, dir);
    // After each step the save must differ from the other file in exactly the cells left. It must
    // also equal apply of the window's cells.
    EXPECT_EQ(DiffLines(wintest::WindowSavePath(w, dir), other).size(), left);
    EXPECT_EQ(saved, wintest::ApplyThroughCli(dir, source, FileCells(model->grid())));
  }
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(list->rowCount(), 0);
}


// Each case writes text into the long-text editor of shown row 7, column 1. It checks the byte
// counter against 300, the marked positions and whether OK is enabled; an accepted text becomes
// one undo step.
TEST(Spreadsheet, LongTextEditorCountsTheFieldsBytes) {
  ottest::TempDir dir;
  Window w;
  const std::string source = wintest::WriteTextTable(dir, [](int k) { return "text " + std::to_string(k); });
  TablePage* page = Open(w, source, ot::kTextPage);
  GridModel* model = page->model();
  const QString wide(150, QChar(0x4E2D));  // 中: two bytes each
  struct Case {
    QString text;
    const char* bytes;             // the counter
    // Characters counted as no bytes are marked, and any mark disables OK. Example: in "𠀀x€" only
    // x and € count, 1 + 1 = 2 bytes.
    std::vector<int> marked;       // positions marked
    bool accepted;
  } cases[] = {
      {U("abc"), "已用 3 / 300 字节", {}, true},
      {U("中文abc"), "已用 7 / 300 字节", {}, true},
      {U("a😀b中"), "已用 4 / 300 字节", {1}, false},
      {U("𠀀x€"), "已用 2 / 300 字节", {0}, false},  // € is one byte, 0x80
      {U("한글"), "已用 0 / 300 字节", {0, 1}, false},
      {wide, "已用 300 / 300 字节", {}, true},
      {wide + U("中"), "已用 302 / 300 字节, 超出 2 字节, 保存时截断", {}, true},
  };
  int steps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    page->view()->setCurrentIndex(model->index(7, 1));
    w.Find<QAction>("LongText1")->trigger();
    auto* editor = page->findChild<LongTextEditor*>(QStringLiteral("LongTextDialog"));
    ASSERT_NE(editor, nullptr);
    editor->setText(c.text);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("LongTextBytes"))->text(), U(c.bytes));
    EXPECT_EQ(editor->unencodable(), c.marked);
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("LongTextOk"));
    EXPECT_EQ(ok->isEnabled(), c.accepted);
    if (c.accepted) {
      ok->click();
      ++steps;
      EXPECT_EQ(model->index(7, 1).data().toString(), c.text);
    } else {
      editor->reject();
    }
    QCoreApplication::processEvents();  // the editor is deleted once closed
    EXPECT_EQ(page->undoStack()->count(), steps);
  }
  // The text saved is what ot-table apply writes for the same cells; the long one is cut.
  const std::string saved = wintest::SaveThroughWindow(w, dir);
  EXPECT_EQ(saved, wintest::ApplyThroughCli(dir, source, FileCells(model->grid())));
  // A number cell and the slide page: F2 edits in place, or is refused.
  w.ShowPage(ot::kSlidePage);
  w.Find<QAction>("LongText1")->trigger();
  EXPECT_EQ(w.StatusMessage(), U("这一页的表格不能直接编辑, 只能通过下方的编辑框修改"));
}

// Three cases: freeze at column 3, freeze at column 5 with column 2 hidden, and unfreeze. The
// frozen view must show columns 0 to col, except hidden ones, and be exactly as wide as they are
// in the main view. Scrolled fully right, those cells keep their rectangle and draw in the frozen
// viewport.
TEST(Spreadsheet, FrozenColumnsStayInSightAndTakeTyping) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteItem(dir), ot::kItemPage);
  GridView* view = page->view();
  GridModel* model = page->model();
  QTableView* frozen = view->frozenView();
  const struct {
    int col;  // the current column when frozen; 0: unfrozen
    int hide; // a column hidden first, or 0
  } cases[] = {{3, 0}, {5, 2}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    page->showAllColumns();
    if (c.hide) page->setColumnHidden(c.hide, true);
    // The current column decides how far freezing reaches. The unfreeze case only needs some
    // current cell, so it uses column 1.
    view->setCurrentIndex(model->index(4, std::max(c.col, 1)));
    w.Find<QAction>(c.col ? "FreezeColumns1" : "UnfreezeColumns1")->trigger();
    int width = 0;
    for (int col = 0; col < model->columnCount(); ++col) {
      const bool shown = col <= c.col && (c.hide == 0 || col != c.hide);
      EXPECT_EQ(frozen->isColumnHidden(col), !shown) << col;
      if (shown) width += view->columnWidth(col);
    }
    EXPECT_EQ(view->frozenWidth(), width);
    EXPECT_EQ(frozen->width(), width);
    // Scrolled to the far right, the frozen columns keep their places.
    const QRect before = view->cellRect(c.col, 6);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->cellRect(c.col, 6), before);
    EXPECT_EQ(view->viewportOf(c.col), frozen->viewport());
    view->horizontalScrollBar()->setValue(0);
  }
  // Typing into a frozen cell edits it where it shows, as one step.
  page->showAllColumns();
  view->setCurrentIndex(model->index(4, 2));
  w.Find<QAction>("FreezeColumns1")->trigger();
  // Key clicks need an active window, so the window is activated and awaited first.
  w.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_7);  // opens the editor in the frozen view with the key
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(frozen->isAncestorOf(editor));
  // The first key opened the editor holding "7". A second 7 and Return commit "77" as one undo
  // step.
  QTest::keyClick(editor, Qt::Key_7);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits and closes queued
  EXPECT_EQ(model->index(4, 2).data().toString(), U("77"));
  EXPECT_EQ(page->undoStack()->count(), 1);
}

// The dialog's rows are read as shortcut text to command text. A multimap keeps a key text that is
// listed more than once.
TEST(Spreadsheet, KeyboardShortcutsListEveryActionsKeys) {
  Window w;
  w.Find<QAction>("KeyboardShortcuts1")->trigger();
  auto* table = w.Find<QTableWidget>("ShortcutsTable");
  ASSERT_NE(table, nullptr);
  std::multimap<QString, QString> listed;  // shortcut -> command
  for (int r = 0; r < table->rowCount(); ++r)
    listed.emplace(table->item(r, 1)->text(), table->item(r, 0)->text());
  // Every shortcut of every action in a menu is listed, under the action's text.
  int checked = 0;
  for (QAction* a : w.form.findChildren<QAction*>()) {
    bool inMenu = false;
    for (QObject* o : a->associatedObjects()) inMenu |= qobject_cast<QMenu*>(o) != nullptr;
    if (!inMenu || a->menu()) continue;
    for (const QKeySequence& key : a->shortcuts()) {
      bool found = false;
      for (auto [it, end] = listed.equal_range(key.toString(QKeySequence::NativeText)); it != end; ++it)
        found |= it->second.endsWith(QString(a->text()).remove(u'&'));
      EXPECT_TRUE(found) << a->text().toStdString() << " " << key.toString().toStdString();
      ++checked;
    }
  }
  // More than ten shortcuts must be checked, so an action list with few or no shortcuts can't
  // pass.
  EXPECT_GT(checked, 10);
  // Each of these keys must be listed exactly once, looked up in its native text form.
  for (const char* key : {"Ctrl+D", "Ctrl+Shift+R", "Ctrl+R", "Ctrl+F", "F8", "Alt+Down"})
    EXPECT_EQ(listed.count(QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText)), 1u) << key;
  EXPECT_EQ(listed.find(U("Ctrl+D"))->second, U("Edit › Fill Down"));
}

}  // namespace
