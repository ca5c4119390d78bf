// SPDX-License-Identifier: GPL-3.0-or-later
// Editing in the window: undo and redo, find and replace, unsaved changes, marked number
// cells, the clipboard, CSV interchange, go to row and the record view. Every change is
// checked against what the same cell texts give through ot-table apply.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <functional>

#include "frame/commands.h"
#include "support/support.h"
#include "window/find_bar.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window_fixture.h"

namespace {

using ottest::Gbk;
using wintest::Press;
using wintest::Type;
using wintest::U;
using wintest::Window;
using wintest::WriteGate;

using Cells = wintest::Cells;
using wintest::ApplyThroughCli;
using wintest::Csv;
using wintest::SaveThroughWindow;

// Every cell the grid view shows, header row first.
Cells Shown(QAbstractItemModel* model) {
  Cells cells(1);
  for (int c = 0; c < model->columnCount(); ++c)
    cells[0].push_back(model->headerData(c, Qt::Horizontal).toString());
  for (int r = 0; r < model->rowCount(); ++r) {
    auto& row = cells.emplace_back();
    for (int c = 0; c < model->columnCount(); ++c) row.push_back(model->index(r, c).data().toString());
  }
  return cells;
}

// A 450000-byte text table: 1500 records of 300 bytes, record k holding "第k条"; record 0
// holds "abc", its terminator and bytes the grid never shows.
std::string WriteText(const ottest::TempDir& dir) {
  return wintest::WriteTextTable(dir, [](int k) {
    return k == 0 ? std::string("abc\0XYZ", 7) : Gbk("第") + std::to_string(k) + Gbk("条");
  });
}

std::string OpenTable(Window& w, const ottest::TempDir& dir, int page) {
  const std::string path =
      page == ot::kTextPage ? WriteText(dir) : WriteGate(dir, ottest::PatternBytes(900, 5));
  w.port.answers = {path};
  w.form.OpenBtnClick();
  EXPECT_TRUE(w.port.messages.empty());
  EXPECT_EQ(w.pages()->currentIndex(), page);
  QCoreApplication::processEvents();
  return path;
}

// Selects the cells from (left, top) to (right, bottom), grid columns and rows.
void Select(GridView* view, int left, int top, int right, int bottom) {
  QAbstractItemModel* model = view->model();
  view->setCurrentIndex(model->index(top - 1, left));
  view->selectionModel()->select(
      QItemSelection(model->index(top - 1, left), model->index(bottom - 1, right)),
      QItemSelectionModel::ClearAndSelect);
}

void SetFind(Window& w, const QString& find, const QString& replace, bool matchCase, bool wholeCell) {
  w.Find<QAction>("Find1")->trigger();
  w.Find<QLineEdit>("FindEdit")->setText(find);
  w.Find<QLineEdit>("ReplaceEdit")->setText(replace);
  w.Find<QCheckBox>("MatchCaseBox")->setChecked(matchCase);
  w.Find<QCheckBox>("WholeCellBox")->setChecked(wholeCell);
}

TEST(Editing, EachChangeIsOneStepThatUndoAndRedoRestoreExactly) {
  struct Case {
    const char* name;
    int page;
    std::function<void(Window&, GridView*)> change;
  };
  const Case cases[] = {
      {"edit in place", ot::kGatePage,
       [](Window&, GridView* view) {
         const QModelIndex cell = view->model()->index(4, 2);
         view->setCurrentIndex(cell);
         view->edit(cell);
         auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
         ASSERT_NE(editor, nullptr);
         editor->setText("$7F");
         QTest::keyClick(editor, Qt::Key_Return);
         QCoreApplication::processEvents();  // the delegate commits and closes queued
       }},
      {"paste a range", ot::kGatePage,
       [](Window& w, GridView* view) {
         QGuiApplication::clipboard()->setText("1\t2\t3\n4\t5\t6\n");
         Select(view, 8, 10, 8, 10);
         w.Find<QAction>("Paste1")->trigger();
       }},
      {"paste one cell onto a range", ot::kGatePage,
       [](Window& w, GridView* view) {
         QGuiApplication::clipboard()->setText("77");
         Select(view, 2, 20, 4, 23);
         w.Find<QAction>("Paste1")->trigger();
       }},
      {"clear a range", ot::kTextPage,
       [](Window& w, GridView* view) {
         Select(view, 1, 30, 1, 32);
         w.Find<QAction>("Clear1")->trigger();
       }},
      {"replace all", ot::kGatePage,
       [](Window& w, GridView* view) {
         // Every cell that shows the text of the first data cell.
         const QString first = view->model()->index(0, 1).data().toString();
         SetFind(w, first, first == "0" ? "1" : "0", false, true);
         w.Find<QPushButton>("ReplaceAllBtn")->click();
       }},
      {"replace one", ot::kTextPage,
       [](Window& w, GridView* view) {
         view->setCurrentIndex(view->model()->index(0, 1));
         SetFind(w, U("9条"), U("9项"), false, false);
         w.Find<QPushButton>("ReplaceBtn")->click();  // finds the first
         w.Find<QPushButton>("ReplaceBtn")->click();  // replaces it
       }},
      {"correct through the edit box", ot::kTextPage,
       [](Window& w, GridView* view) {
         Press(view, 1, 3);
         Type(w.Find<QLineEdit>("TextEdit"), U("改过的,\"引号\""));
         QTest::mouseClick(w.Find<QPushButton>("TextModBtn"), Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ottest::TempDir dir;
    Window w;
    const std::string source = OpenTable(w, dir, c.page);
    GridView* view = w.PageAt(c.page)->view();
    QUndoStack* history = w.PageAt(c.page)->undoStack();
    const Cells before = Shown(view->model());
    EXPECT_EQ(history->count(), 0);
    EXPECT_FALSE(w.form.isWindowModified());

    c.change(w, view);
    const Cells after = Shown(view->model());
    ASSERT_NE(after, before);
    EXPECT_EQ(history->count(), 1);
    EXPECT_TRUE(w.PageAt(c.page)->isModified());
    EXPECT_TRUE(w.form.isWindowModified());

    w.Find<QAction>("Undo1")->trigger();
    EXPECT_EQ(Shown(view->model()), before);
    EXPECT_FALSE(w.PageAt(c.page)->isModified());
    EXPECT_FALSE(w.form.isWindowModified());
    w.Find<QAction>("Redo1")->trigger();
    EXPECT_EQ(Shown(view->model()), after);
    EXPECT_TRUE(w.PageAt(c.page)->isModified());

    const std::string saved = SaveThroughWindow(w, dir);
    EXPECT_EQ(saved, ApplyThroughCli(dir, source, after));
    EXPECT_NE(saved, ottest::ReadFile(source));
    EXPECT_FALSE(w.PageAt(c.page)->isModified());
    EXPECT_FALSE(w.form.isWindowModified());
  }
}

TEST(Editing, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
  enum class Action { Close, Reopen };
  struct Case {
    const char* name;
    Action action;
    UnsavedAnswer answer;
    bool saveDialogAnswered;
    bool gone;          // the window closed, or the file was opened anew
    bool savedFile;     // the changes are in out.bmd
    bool stillChanged;  // the page still has unsaved changes
  };
  const Case cases[] = {
      {"close, save", Action::Close, UnsavedAnswer::Save, true, true, true, false},
      {"close, save dialog cancelled", Action::Close, UnsavedAnswer::Save, false, false, false, true},
      {"close, discard", Action::Close, UnsavedAnswer::Discard, false, true, false, true},
      {"close, cancel", Action::Close, UnsavedAnswer::Cancel, false, false, false, true},
      {"reopen, save", Action::Reopen, UnsavedAnswer::Save, true, true, true, false},
      {"reopen, discard", Action::Reopen, UnsavedAnswer::Discard, false, true, false, false},
      {"reopen, cancel", Action::Reopen, UnsavedAnswer::Cancel, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ottest::TempDir dir;
    Window w;
    const std::string source = OpenTable(w, dir, ot::kGatePage);
    QAbstractItemModel* model = w.PageAt(ot::kGatePage)->view()->model();
    ASSERT_TRUE(model->setData(model->index(7, 3), "250"));
    const Cells edited = Shown(model);
    w.port.unsavedAnswers = {c.answer};
    w.port.answers.clear();
    if (c.action == Action::Reopen) w.port.answers.push_back(source);  // the open dialog
    if (c.saveDialogAnswered) w.port.answers.push_back(dir.File("out.bmd"));

    bool gone = false;
    if (c.action == Action::Close) {
      gone = w.form.close();
    } else {
      w.form.OpenBtnClick();
      gone = Shown(model) != edited;
    }
    EXPECT_EQ(w.port.unsavedAsked, std::vector<QString>{U("Gate.bmd")});
    EXPECT_EQ(gone, c.gone);
    EXPECT_EQ(ottest::FileExists(dir.File("out.bmd")), c.savedFile);
    if (c.savedFile) {
      EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ApplyThroughCli(dir, source, edited));
    }
    EXPECT_EQ(w.PageAt(ot::kGatePage)->isModified(), c.stillChanged);
    if (c.stillChanged) {
      EXPECT_EQ(Shown(model), edited);
    }
    EXPECT_TRUE(w.port.errors.empty());
  }

  // A window without changes closes without a question.
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kGatePage);
  EXPECT_TRUE(w.form.close());
  EXPECT_TRUE(w.port.unsavedAsked.empty());
}

// As typed, a cell that Save would refuse is drawn red with the reason, and one that Save
// would store other than typed amber with what it will be.
TEST(Editing, CellsSaveWouldRefuseOrChangeAreMarkedAsTyped) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kGatePage);
  GridView* view = w.PageAt(ot::kGatePage)->view();
  QAbstractItemModel* model = view->model();
  enum Mark { None, Red, Amber };
  const struct {
    const char* typed;
    Mark mark;
    const char* tip;
  } cases[] = {{"abc", Red, "'abc' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 2147483647 之间): 保存时会在这里停下"},
               {"", Red, "'' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 2147483647 之间): 保存时会在这里停下"},
               {"4294967296", Red, "'4294967296' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 2147483647 之间): 保存时会在这里停下"},
               {"12x", Red, "'12x' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 2147483647 之间): 保存时会在这里停下"},
               {"$1F", None, ""},
               {"255", None, ""},
               {"300", Amber, "将保存为 44"},
               {"-1", Amber, "将保存为 255"},
               {"0x100", Amber, "将保存为 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const QModelIndex cell = model->index(6, 5);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(c.typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits and closes queued
    EXPECT_EQ(cell.data().toString(), c.typed);
    switch (c.mark) {
      case Red:
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0xd6, 0xd6));
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0xa0, 0x00, 0x00));
        break;
      case Amber:
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0xcc, 0x80));
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0x8a, 0x4b, 0x00));
        break;
      case None:
        EXPECT_FALSE(cell.data(Qt::BackgroundRole).isValid());
        break;
    }
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), U(c.tip));
  }
  // A text is marked only when it is longer than its field: it is cut to the field.
  OpenTable(w, dir, ot::kTextPage);
  QAbstractItemModel* text = w.PageAt(ot::kTextPage)->view()->model();
  ASSERT_TRUE(text->setData(text->index(2, 1), "abc"));
  EXPECT_FALSE(text->index(2, 1).data(Qt::BackgroundRole).isValid());
  ASSERT_TRUE(text->setData(text->index(2, 1), QString(300, u'x')));
  EXPECT_FALSE(text->index(2, 1).data(Qt::BackgroundRole).isValid());
  ASSERT_TRUE(text->setData(text->index(2, 1), QString(150, u'文') + u'x'));
  EXPECT_EQ(text->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0xcc, 0x80));
  EXPECT_EQ(text->index(2, 1).data(Qt::ToolTipRole).toString(),
            U("文字有 301 字节, 字段只有 300 字节: 将截断为 300 字节保存"));
}

// Values Save will store other than typed, in an item table: marked as typed, reached with
// F8 and Shift+F8, counted after the save, and saved exactly as ot-table apply saves the same
// cells, which names the same values.
TEST(Editing, ValuesStoredOtherThanTypedAreMarkedFoundAndSaid) {
  ottest::TempDir dir;
  Window w;
  // Records of 76 bytes whose two texts (a name of 30 bytes, 3 bytes at 73) are ASCII, with
  // whatever bytes behind their terminators.
  std::string plain = ottest::PatternBytes(38916, 76);
  for (size_t k = 0; k < 512; ++k) {
    const std::string name = "item " + std::to_string(k);
    plain.replace(k * 76, name.size() + 1, name + '\0');
    plain.replace(k * 76 + 73, 3, std::string("ab\0", 3));
  }
  const std::string source = dir.File("Item.bmd");
  ottest::WriteFile(source, ottest::Scramble(plain, 0, plain.size(), 76));
  w.port.answers = {source};
  w.form.OpenBtnClick();
  ASSERT_EQ(w.pages()->currentIndex(), ot::kItemPage);
  GridView* view = w.PageAt(ot::kItemPage)->view();
  QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->headerData(2, Qt::Horizontal).toString(), U("单双手"));
  ASSERT_EQ(model->headerData(18, Qt::Horizontal).toString(), U("力量"));
  const struct {
    int col, row;
    const char* typed;
    const char* tip;
  } typed[] = {
      {2, 3, "300", "将保存为 44"},
      {1, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "文字有 32 字节, 字段只有 30 字节: 将截断为 30 字节保存"},
      {5, 10, "-1", "将保存为 255"},
      {18, 500, "70000", "将保存为 4464"},
  };
  for (const auto& t : typed) {
    const QModelIndex cell = model->index(t.row - 1, t.col);
    ASSERT_TRUE(model->setData(cell, QString::fromLatin1(t.typed)));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0xcc, 0x80)) << t.typed;
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), U(t.tip));
  }
  ASSERT_TRUE(model->setData(model->index(19, 3), "100"));  // within its field: not marked
  EXPECT_FALSE(model->index(19, 3).data(Qt::BackgroundRole).isValid());

  // F8 steps through the marks in reading order and wraps; Shift+F8 goes back.
  w.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  view->setFocus();
  view->setCurrentIndex(model->index(0, 1));
  const std::vector<std::pair<int, int>> forward = {{2, 3}, {1, 10}, {5, 10}, {18, 500}, {2, 3}};
  for (const auto& [col, row] : forward) {
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_EQ(view->currentIndex(), model->index(row - 1, col));
  }
  QTest::keyClick(view, Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(view->currentIndex(), model->index(499, 18));

  const Cells cells = Shown(model);
  const std::string saved = SaveThroughWindow(w, dir);
  EXPECT_EQ(w.StatusMessage(),
            U("已保存 %1 (%2 字节); 其中 4 个值的保存结果与输入不同, 第一个在记录 2 (第 3 行) 第 2 栏 (单双手), 按 F8 逐个查看")
                .arg(QString::fromStdString(wintest::WindowSavePath(w, dir)))
                .arg(saved.size()));
  ottest::WriteFile(dir.File("cells.csv"), Csv(cells));
  const ottest::CliResult r =
      ottest::RunCli({"apply", source, dir.File("cells.csv"), "-o", dir.File("cli.bmd")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(saved, ottest::ReadFile(dir.File("cli.bmd")));
  EXPECT_EQ(r.err,
            "ot-table: record 2, column 2 (单双手), row 4 of the grid text: '300' is stored as '44'\n"
            "ot-table: record 9, column 1 (物品名称), row 11 of the grid text: "
            "'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345' is stored as 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123'\n"
            "ot-table: record 9, column 5 (武器固有技能), row 11 of the grid text: '-1' is stored as '255'\n"
            "ot-table: record 19, column 18 (力量), row 501 of the grid text: '70000' is stored as '4464'\n"
            "ot-table: changed 5 cells in 4 records\n");

  // Without marks F8 stays where it is and says why.
  w.form.statusBar()->clearMessage();
  for (const auto& t : typed)
    ASSERT_TRUE(model->setData(model->index(t.row - 1, t.col), "1"));
  QTest::keyClick(view, Qt::Key_F8);
  EXPECT_EQ(view->currentIndex(), model->index(499, 18));
  EXPECT_FALSE(w.StatusMessage().isEmpty());
}

TEST(Editing, CopiedRangePastedBackLeavesTheGridUnchanged) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  const Cells before = Shown(view->model());

  Select(view, 1, 1, 1, 3);
  w.Find<QAction>("Copy1")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("abc\n第1条\n第2条\n"));
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(Shown(view->model()), before);
  EXPECT_EQ(w.PageAt(ot::kTextPage)->undoStack()->count(), 0);
  EXPECT_FALSE(w.PageAt(ot::kTextPage)->isModified());

  // Pasted elsewhere it lands there, and copying it from there gives the same text.
  Select(view, 1, 100, 1, 100);
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(view->model()->index(99, 1).data().toString(), "abc");
  EXPECT_EQ(view->model()->index(101, 1).data().toString(), U("第2条"));
  const QString copied = QGuiApplication::clipboard()->text();
  QGuiApplication::clipboard()->clear();
  Select(view, 1, 100, 1, 102);
  w.Find<QAction>("Copy1")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);

  // A range that runs past the last row is pasted as far as the grid goes.
  Select(view, 1, 1499, 1, 1499);
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(view->model()->index(1498, 1).data().toString(), "abc");
  EXPECT_EQ(w.PageAt(ot::kTextPage)->undoStack()->count(), 2);
  EXPECT_FALSE(w.StatusMessage().isEmpty());
}

// Cells holding tabs, line breaks and quotes go to the clipboard as spreadsheets write them:
// Python's csv module (dialect excel-tab) reads the copy as the same cells, and what it
// writes pastes as the same cells.
TEST(Editing, ClipboardQuotesCellsAsSpreadsheetsDo) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  QAbstractItemModel* model = view->model();
  const std::vector<std::string> texts = {"tab\there", "two\nlines", "cr\r\nlf", "say \"hi\"",
                                          "\"", "", "\"\"", "名字\t\"x\""};
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_TRUE(model->setData(model->index(static_cast<int>(i), 1), QString::fromStdString(texts[i])));
  Select(view, 1, 1, 1, static_cast<int>(texts.size()));
  w.Find<QAction>("Copy1")->trigger();
  const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
  static const char* kRead = R"(
import csv, io, sys
for row in csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8'), newline=''), dialect='excel-tab'):
    print(' '.join(c.encode('utf-8').hex() or '-' for c in row))
)";
  const ottest::CliResult read = ottest::RunPython(kRead, {}, copied.toStdString());
  ASSERT_EQ(read.status, 0) << read.err;
  std::vector<std::vector<std::string>> expected;
  for (const std::string& t : texts) expected.push_back({t});
  EXPECT_EQ(ottest::RowsFromHex(read.out), expected) << copied.toStdString();

  static const char* kWrite = R"(
import csv, io, sys
rows = [[bytes.fromhex(c).decode('utf-8') if c != '-' else '' for c in line.split(' ')]
        for line in sys.stdin.read().splitlines()]
out = io.StringIO(newline='')
csv.writer(out, dialect='excel-tab').writerows(rows)
sys.stdout.buffer.write(out.getvalue().encode('utf-8'))
)";
  std::reverse(expected.begin(), expected.end());
  const ottest::CliResult written = ottest::RunPython(kWrite, {}, ottest::HexRows(expected));
  ASSERT_EQ(written.status, 0) << written.err;
  QGuiApplication::clipboard()->setText(QString::fromStdString(written.out));
  Select(view, 1, 50, 1, 50);
  w.Find<QAction>("Paste1")->trigger();
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(model->index(49 + static_cast<int>(i), 1).data().toString().toStdString(),
              expected[i][0])
        << i;
}

TEST(Editing, WholeGridCopiedAndPastedBackLeavesEveryCellInItsColumn) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kGatePage);
  GridView* view = w.PageAt(ot::kGatePage)->view();
  const Cells before = Shown(view->model());

  // Select all takes in the number column: the copy holds it, and pasted back onto the same
  // selection each text lands in the column it came from.
  view->selectAll();
  w.Find<QAction>("Copy1")->trigger();
  const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), view->model()->rowCount());
  EXPECT_EQ(lines[0].split(u'\t').size(), view->model()->columnCount());
  w.form.statusBar()->clearMessage();
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(Shown(view->model()), before);
  EXPECT_EQ(w.PageAt(ot::kGatePage)->undoStack()->count(), 0);
  EXPECT_TRUE(w.StatusMessage().isEmpty()) << w.StatusMessage().toStdString();

  // A narrower text pasted onto everything starts at the first data column.
  QGuiApplication::clipboard()->setText("11\t12\n");
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(view->model()->index(0, 1).data().toString(), "11");
  EXPECT_EQ(view->model()->index(0, 2).data().toString(), "12");
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), before[1][0]);
}

// The spreadsheet export is a workbook openpyxl reads with the grid's cells (numbers as
// numbers); a workbook it changed imports as one step, and the same workbook applied by
// ot-table gives the bytes the window saves.
TEST(Editing, SpreadsheetExportAndImport) {
  ottest::TempDir dir;
  Window w;
  const std::string source = OpenTable(w, dir, ot::kGatePage);
  GridView* view = w.PageAt(ot::kGatePage)->view();
  const Cells opened = Shown(view->model());
  const std::string sheet = dir.File("grid.xlsx");
  w.port.answers = {sheet};
  w.Find<QAction>("ExportSheet1")->trigger();
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::SheetExport);
  ASSERT_TRUE(w.port.errors.empty());
  static const char* kEdit = R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(ws.cell(row=3, column=3).value, type(ws.cell(row=3, column=3).value).__name__)
ws.cell(row=3, column=3).value = 200
wb.save(sys.argv[2])
)";
  const ottest::CliResult edited = ottest::RunPython(kEdit, {sheet, dir.File("changed.xlsx")});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(edited.out, opened[2][2].toStdString() + " int\n");
  w.port.answers = {dir.File("changed.xlsx")};
  w.Find<QAction>("ImportSheet1")->trigger();
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::SheetImport);
  EXPECT_TRUE(w.port.errors.empty());
  Cells changed = opened;
  changed[2][2] = "200";
  EXPECT_EQ(Shown(view->model()), changed);
  EXPECT_EQ(w.PageAt(ot::kGatePage)->undoStack()->count(), 1);
  const ottest::CliResult apply =
      ottest::RunCli({"apply", source, dir.File("changed.xlsx"), "-o", dir.File("cli.bmd")});
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_TRUE(SaveThroughWindow(w, dir) == ottest::ReadFile(dir.File("cli.bmd")));
}

TEST(Editing, CsvExportIsTheDumpAndImportIsOneStep) {
  ottest::TempDir dir;
  Window w;
  const std::string source = OpenTable(w, dir, ot::kGatePage);
  GridView* view = w.PageAt(ot::kGatePage)->view();
  const Cells opened = Shown(view->model());

  w.port.answers = {dir.File("grid.csv")};
  w.Find<QAction>("ExportCsv1")->trigger();
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::CsvExport);
  const ottest::CliResult dump = ottest::RunCli({"dump", source});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("grid.csv")), dump.out);
  EXPECT_EQ(dump.out, Csv(opened));

  Cells changed = opened;
  changed[3][2] = "200";
  changed[50][9] = "$10";
  ottest::WriteFile(dir.File("changed.csv"), Csv(changed));
  w.port.answers = {dir.File("changed.csv")};
  w.Find<QAction>("ImportCsv1")->trigger();
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::CsvImport);
  EXPECT_TRUE(w.port.errors.empty());
  EXPECT_EQ(Shown(view->model()), changed);
  EXPECT_EQ(w.PageAt(ot::kGatePage)->undoStack()->count(), 1);
  EXPECT_EQ(SaveThroughWindow(w, dir), ApplyThroughCli(dir, source, changed));
  w.Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(Shown(view->model()), opened);

  // A grid of another shape is refused as apply refuses it, before any cell changes.
  changed.pop_back();
  ottest::WriteFile(dir.File("short.csv"), Csv(changed));
  w.port.answers = {dir.File("short.csv")};
  w.Find<QAction>("ImportCsv1")->trigger();
  ASSERT_EQ(w.port.errors.size(), 1u);
  const ottest::CliResult apply =
      ottest::RunCli({"apply", source, dir.File("short.csv"), "-o", dir.File("x.bmd")});
  EXPECT_EQ(apply.status, 1);
  EXPECT_FALSE(apply.err.empty());
  EXPECT_EQ(Shown(view->model()), opened);
  EXPECT_EQ(w.PageAt(ot::kGatePage)->undoStack()->index(), 0);

  // A first row that is not the title row is refused, naming what stands there: it would
  // otherwise be taken for the titles and lost.
  Cells untitled = opened;
  untitled[0] = opened[1];
  ottest::WriteFile(dir.File("untitled.csv"), Csv(untitled));
  w.port.answers = {dir.File("untitled.csv")};
  w.Find<QAction>("ImportCsv1")->trigger();
  ASSERT_EQ(w.port.errors.size(), 2u);
  EXPECT_TRUE(w.port.errors.back().contains(U("必须是这一页的标题行"))) << w.port.errors.back().toStdString();
  EXPECT_EQ(Shown(view->model()), opened);
}

TEST(Editing, GoToRowAndTheRecordView) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  const struct {
    std::optional<int> answer;
    int row;  // the current grid row afterwards
  } cases[] = {{42, 42}, {std::nullopt, 42}, {0, 42}, {1501, 42}, {1500, 1500}, {1, 1}};
  for (const auto& c : cases) {
    w.port.rowAnswers = {c.answer};
    w.Find<QAction>("GoToRow1")->trigger();
    EXPECT_EQ(view->currentIndex().row() + 1, c.row) << c.answer.value_or(-1);
  }

  // Row 1's record holds "abc", its terminator and the bytes behind it.
  QAction* recordView = w.Find<QAction>("RecordView1");
  recordView->trigger();
  ASSERT_TRUE(recordView->isChecked());
  QCoreApplication::processEvents();
  const QString first = w.form.recordViewText();
  EXPECT_TRUE(first.contains("0000  61 62 63 00 58 59 5a 00  00 00 00 00 00 00 00 00  |abc.XYZ.........|"))
      << first.toStdString();
  EXPECT_TRUE(w.Find<QPlainTextEdit>("RecordHexView")->isReadOnly());
  Press(view, 1, 3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.form.recordViewText().contains(QString::fromStdString(
      "0000  b5 da 32 cc f5 00 00 00  00 00 00 00 00 00 00 00  |..2.............|")))
      << w.form.recordViewText().toStdString();
  EXPECT_TRUE(w.form.recordViewText().contains("\n0120  "));  // all 300 bytes
}

TEST(Editing, FindBarAndTheMessageSearch) {
  ottest::TempDir dir;
  Window w;
  // Message entries: serial, type, length, spare, keyed text.
  std::string wtf = ottest::PatternBytes(28, 9);
  for (const char* text : {"Hello", "help", "world", "HELP", "yelp"}) {
    wtf += std::string{char(1), char(2), char(std::strlen(text)), char(0)};
    wtf += ottest::MessageKeyed(text);
  }
  ottest::WriteFile(dir.File("Message.wtf"), wtf);
  w.port.answers = {dir.File("Message.wtf")};
  w.form.OpenBtnClick();
  ASSERT_EQ(w.pages()->currentIndex(), ot::kMessagePage);
  GridView* view = w.PageAt(ot::kMessagePage)->view();

  // The message page's own search box and buttons; the search wraps at either end.
  const struct {
    const char* text;
    const char* button;
    int fromRow;
    int row;  // -1: not found, the current cell stays
  } searches[] = {{"hel", "Button1", 1, 2}, {"hel", "Button1", 2, 4}, {"hel", "Button1", 4, 1},
                  {"hel", "Button2", 1, 4}, {"elp", "Button2", 4, 2}, {"xyz", "Button1", 3, 3}};
  for (const auto& s : searches) {
    SCOPED_TRACE(std::string(s.text) + " " + s.button + " " + std::to_string(s.fromRow));
    view->setCurrentIndex(view->model()->index(s.fromRow - 1, 4));
    Type(w.Find<QLineEdit>("WtfSearchEdit"), U(s.text));
    QTest::mouseClick(w.Find<QPushButton>(s.button), Qt::LeftButton);
    EXPECT_EQ(view->currentIndex(), view->model()->index(s.row - 1, 4));
  }

  // The find bar with its options, searching forwards from the current cell.
  const struct {
    const char* text;
    bool matchCase;
    bool wholeCell;
    int row;
  } finds[] = {{"help", false, false, 2}, {"help", true, true, 2}, {"HELP", true, false, 4},
               {"elp", false, true, 1}, {"yelp", false, true, 5}};
  for (const auto& f : finds) {
    SCOPED_TRACE(f.text);
    view->setCurrentIndex(view->model()->index(0, 4));
    SetFind(w, U(f.text), QString(), f.matchCase, f.wholeCell);
    w.Find<QAction>("FindNext1")->trigger();
    EXPECT_EQ(view->currentIndex(), view->model()->index(f.row - 1, 4));
  }
}

// At the window's opening size both boxes of the find bar show twenty characters whole: the
// text is not scrolled to bring its end into sight.
TEST(Editing, FindBarBoxesShowTwentyCharacters) {
  Window w;
  w.Find<QAction>("Find1")->trigger();
  QCoreApplication::processEvents();
  const QString text = U("查找替换的文字一二三四五六七八九十甲乙丙");
  ASSERT_EQ(text.size(), 20);
  for (const char* name : {"FindEdit", "ReplaceEdit"}) {
    SCOPED_TRACE(name);
    QLineEdit* box = w.Find<QLineEdit>(name);
    ASSERT_TRUE(box->isVisible());
    box->setText(text);
    box->setCursorPosition(0);
    auto cursor = [box] {
      box->grab();  // lays the text out as shown
      return box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    };
    const int start = cursor().center().x();
    box->setCursorPosition(int(text.size()));
    const QRect end = cursor();
    EXPECT_EQ(end.center().x() - start, box->fontMetrics().horizontalAdvance(text));
    EXPECT_LT(end.right(), box->width());
  }
}

TEST(Editing, KeysReachTheEditCommandsOnTheGrid) {
  ottest::TempDir dir;
  Window w;
  OpenTable(w, dir, ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  QAbstractItemModel* model = view->model();
  w.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  view->setFocus();
  const Cells opened = Shown(model);

  Select(view, 1, 2, 1, 2);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("第1条\n"));
  Select(view, 1, 5, 1, 5);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(model->index(4, 1).data().toString(), U("第1条"));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(model->index(4, 1).data().toString(), "");
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(model->index(4, 1).data().toString(), U("第1条"));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Shown(model), opened);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(model->index(4, 1).data().toString(), U("第1条"));

  w.port.rowAnswers = {1200};
  QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(view->currentIndex(), model->index(1199, 1));
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(w.form.findBar()->isVisible());
  EXPECT_TRUE(w.Find<QLineEdit>("FindEdit")->hasFocus());
  Type(w.Find<QLineEdit>("FindEdit"), U("第12条"));
  QTest::keyClick(w.Find<QLineEdit>("FindEdit"), Qt::Key_Return);
  EXPECT_EQ(view->currentIndex(), model->index(12, 1));  // wrapped round from row 1200
  QTest::keyClick(w.Find<QLineEdit>("FindEdit"), Qt::Key_Escape);
  EXPECT_FALSE(w.form.findBar()->isVisible());
}

}  // namespace
