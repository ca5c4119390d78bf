// SPDX-License-Identifier: GPL-3.0-or-later
// Each page knows its file: the title, the status bar and the tab name the file of the page in
// front; Save proposes that file and only its table's filter, asks before a name Open would not
// recognise, before numbers it would stop at and before a table nobody opened; Delete leaves
// a number.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QUndoStack>
#include <cstdio>
#include <filesystem>

#include "frame/version.h"
#include "support/support.h"
#include "window/grid_model.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::U;
using wintest::Window;

QString Caption() {
  return QString::fromUtf8(ot::kWindowCaption.data(), qsizetype(ot::kWindowCaption.size()));
}

QString Path(const std::string& path) { return QString::fromStdString(path); }

// A gate table of pattern bytes written as DIR/SUB/Gate.bmd.
std::string WriteGateIn(const ottest::TempDir& dir, const char* sub) {
  const std::string folder = dir.File(sub);
  std::filesystem::create_directories(folder);
  const std::string plain = ottest::PatternBytes(900, 4);
  const std::string path = folder + "/Gate.bmd";
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 9));
  return path;
}

TablePage* Open(Window& w, const std::string& path) {
  w.port.answers = {path};
  w.Find<QAction>("Open1")->trigger();
  EXPECT_TRUE(w.port.messages.empty());
  QCoreApplication::processEvents();
  return w.PageAt(w.pages()->currentIndex());
}

void Save(Window& w, const std::string& path) {
  w.port.answers = {path};
  w.Find<QAction>("Save1")->trigger();
}

TEST(PageFile, TitleStatusBarAndTabNameTheFileOfThePageInFront) {
  ottest::TempDir dir;
  Window w;
  QLabel* panel = w.Find<QLabel>("StatusPanel1");
  const QString welcome = panel->text();
  EXPECT_EQ(w.form.windowTitle(), Caption() + "[*]");
  const std::string gate = WriteGateIn(dir, "a");
  const std::string message = dir.File("Message.wtf");
  ottest::WriteFile(message, ottest::MessageFileBytes(std::string(28, 'h'), {{1, 2, "one", 0}}));
  Open(w, gate);
  Open(w, message);

  struct Case {
    int page;
    QString title;
    QString path;
  } cases[] = {{ot::kMessagePage, "Message.wtf — " + Caption() + "[*]", Path(message)},
               {ot::kGatePage, "Gate.bmd — " + Caption() + "[*]", Path(gate)},
               {ot::kAboutPage, Caption() + "[*]", welcome},
               {ot::kItemPage, Caption() + "[*]", welcome}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    w.ShowPage(c.page);
    EXPECT_EQ(w.form.windowTitle(), c.title);
    EXPECT_EQ(panel->text(), c.path);
  }
  QTabBar* tabs = w.pages()->tabBar();
  EXPECT_EQ(tabs->tabToolTip(ot::kGatePage), Path(gate));
  EXPECT_EQ(tabs->tabToolTip(ot::kMessagePage), Path(message));
  EXPECT_EQ(tabs->tabToolTip(ot::kItemPage), QString());

  // Changed: the mark is kept, and the tab says so beside the path.
  w.ShowPage(ot::kGatePage);
  TablePage* page = w.PageAt(ot::kGatePage);
  ASSERT_TRUE(page->model()->setData(page->model()->index(0, 1), QStringLiteral("7")));
  EXPECT_TRUE(w.form.isWindowModified());
  EXPECT_EQ(tabs->tabToolTip(ot::kGatePage), Path(gate) + U("\n有未保存的修改"));

  // Saved under another name: that is the page's file now.
  const std::string saved = dir.File("Gate-new.bmd");
  Save(w, saved);
  EXPECT_EQ(w.StatusMessage(), U("已保存 %1 (900 字节)").arg(Path(saved)));
  EXPECT_EQ(panel->text(), Path(saved));
  EXPECT_EQ(w.form.windowTitle(), "Gate-new.bmd — " + Caption() + "[*]");
  EXPECT_FALSE(w.form.isWindowModified());
  EXPECT_EQ(tabs->tabToolTip(ot::kGatePage), Path(saved));
  w.ShowPage(ot::kMessagePage);
  w.ShowPage(ot::kGatePage);
  EXPECT_EQ(panel->text(), Path(saved));
}

TEST(PageFile, SaveProposesThePagesFileWithOnlyItsTablesFilter) {
  ottest::TempDir dir;
  Window w;
  const std::string gate = WriteGateIn(dir, "gates");
  Open(w, gate);
  Save(w, dir.File("copy.bmd"));
  ASSERT_EQ(w.port.choices.size(), 2u);  // the open dialog's, then the save dialog's
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::Save);
  EXPECT_EQ(w.port.choices.back().proposed, Path(gate));
  EXPECT_EQ(w.port.choices.back().filter, QStringLiteral("Bmd File(*.bmd)|*.bmd"));
  // The next save proposes the file saved last.
  Save(w, dir.File("again.bmd"));
  EXPECT_EQ(w.port.choices.back().proposed, Path(dir.File("copy.bmd")));

  const std::string message = dir.File("Message.wtf");
  ottest::WriteFile(message, ottest::MessageFileBytes(std::string(28, 'h'), {{1, 2, "one", 0}}));
  Open(w, message);
  Save(w, dir.File("copy.wtf"));
  EXPECT_EQ(w.port.choices.back().proposed, Path(message));
  EXPECT_EQ(w.port.choices.back().filter, QStringLiteral("Wtf File(*.wtf)|*.wtf"));
  // Export writes the table file on the message page: the same dialog.
  w.port.answers = {dir.File("export.wtf")};
  w.Find<QAction>("ExportBtnAction")->trigger();
  EXPECT_EQ(w.port.choices.back().filter, QStringLiteral("Wtf File(*.wtf)|*.wtf"));
  EXPECT_TRUE(ottest::FileExists(dir.File("export.wtf")));
}

// A name the Open command would not take for the page's table is asked about; the answer adds
// the extension, keeps the name, or saves nothing.
TEST(PageFile, ANameOpenWouldNotRecogniseIsAskedAbout) {
  ottest::TempDir dir;
  Window w;
  const std::string gate = WriteGateIn(dir, "a");
  Open(w, gate);
  const std::string bytes = ottest::ReadFile(gate);
  const struct {
    const char* name;
    int answer;  // -1: no question expected
    const char* written;  // nullptr: nothing written
  } cases[] = {
      {"good.bmd", -1, "good.bmd"},   {"gate.txt", 0, "gate.txt.bmd"}, {"plain", 0, "plain.bmd"},
      {"Upper.BMD", 1, "Upper.BMD"}, {"none", 2, nullptr},           {"closed", -2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.port.questions.clear();
    w.port.questionAnswers.clear();
    if (c.answer != -1) w.port.questionAnswers = {c.answer == -2 ? -1 : c.answer};
    const auto before = dir.Entries();
    Save(w, dir.File(c.name));
    if (c.answer == -1) {
      EXPECT_TRUE(w.port.questions.empty());
    } else {
      ASSERT_EQ(w.port.questions.size(), 1u);
      EXPECT_EQ(w.port.questions[0].first, U("这个文件名打开时将不会被识别为 Gate.bmd; 仍要保存吗?"));
      EXPECT_EQ(w.port.questions[0].second,
                (QStringList{U("添加扩展名 .bmd"), U("仍然保存"), U("取消")}));
    }
    if (c.written) {
      EXPECT_EQ(ottest::ReadFile(dir.File(c.written)), bytes);
    } else {
      EXPECT_EQ(dir.Entries(), before);
      EXPECT_TRUE(w.port.errors.empty());
    }
  }
}

TEST(PageFile, NumbersSaveWouldStopAtAreSaidBeforeTheFileName) {
  ottest::TempDir dir;
  Window w;
  TablePage* page = Open(w, WriteGateIn(dir, "a"));
  GridModel* m = page->model();
  ASSERT_TRUE(m->setData(m->cellIndex(2, 5), QStringLiteral("abc")));
  ASSERT_TRUE(m->setData(m->cellIndex(4, 9), QString()));
  ASSERT_TRUE(m->setData(m->cellIndex(1, 9), QStringLiteral("300")));  // stored as 44: saved
  const QString question = U("有 2 个数字无法保存, 第一个在记录 4 第 2 栏 (地图号)");
  const size_t dialogs = w.port.dialogs.size();

  // "去修改": no file is asked for; the first such cell is shown.
  w.port.questionAnswers = {0};
  Save(w, dir.File("out.bmd"));
  ASSERT_EQ(w.port.questions.size(), 1u);
  EXPECT_EQ(w.port.questions[0].first, question);
  EXPECT_EQ(w.port.questions[0].second, (QStringList{U("去修改"), U("仍然保存")}));
  EXPECT_EQ(w.port.dialogs.size(), dialogs);
  EXPECT_EQ(page->currentCell(), (ot::CellPos{2, 5}));
  EXPECT_TRUE(w.port.errors.empty());

  // "仍然保存": the save goes on and stops at that cell with its own error.
  w.port.questionAnswers = {1};
  Save(w, dir.File("out.bmd"));
  EXPECT_EQ(w.port.dialogs.size(), dialogs + 1);
  ASSERT_EQ(w.port.errors.size(), 1u);
  EXPECT_EQ(w.port.errors[0], QStringLiteral("'abc' is not a valid integer value."));
  EXPECT_FALSE(ottest::FileExists(dir.File("out.bmd")));

  // Closed: nothing happens. Mended: no question.
  w.port.questionAnswers = {-1};
  Save(w, dir.File("out.bmd"));
  EXPECT_EQ(w.port.dialogs.size(), dialogs + 1);
  ASSERT_TRUE(m->setData(m->cellIndex(2, 5), QStringLiteral("1")));
  ASSERT_TRUE(m->setData(m->cellIndex(4, 9), QStringLiteral("2")));
  w.port.questions.clear();
  Save(w, dir.File("out.bmd"));
  EXPECT_TRUE(w.port.questions.empty());
  EXPECT_TRUE(ottest::FileExists(dir.File("out.bmd")));
}

// Delete leaves 0 in a number cell (an empty one is no number) and empties a text cell; a
// message's length follows its text.
TEST(PageFile, DeleteWritesZeroIntoNumberCells) {
  ottest::TempDir dir;
  Window w;
  const std::string message = dir.File("Message.wtf");
  ottest::WriteFile(message, ottest::MessageFileBytes(std::string(28, 'h'), {{1, 2, "one", 0}, {3, 4, "two", 0}}));
  TablePage* page = Open(w, message);
  GridModel* m = page->model();
  page->view()->selectionModel()->select(QItemSelection(m->cellIndex(1, 1), m->cellIndex(4, 2)),
                                         QItemSelectionModel::ClearAndSelect);
  w.Find<QAction>("Clear1")->trigger();
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(m->grid().Cells(1, r), "0");
    EXPECT_EQ(m->grid().Cells(2, r), "0");
    EXPECT_EQ(m->grid().Cells(3, r), "0");
    EXPECT_EQ(m->grid().Cells(4, r), "");
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(m->isMarked(c, r)) << c;
  }
  EXPECT_EQ(page->undoStack()->count(), 1);
  // Cells that hold 0 already make no change.
  w.Find<QAction>("Clear1")->trigger();
  EXPECT_EQ(page->undoStack()->count(), 1);
}

// Save on a page where no table was opened says so before it asks for a file; going on does
// what Save always did there.
TEST(PageFile, SaveOnAPageWithoutATableAsksFirst) {
  ottest::TempDir dir;
  Window w;
  const struct {
    int page;
    size_t written;  // 0: nothing
    const char* error;  // the error box, or nullptr
  } cases[] = {{ot::kFilterPage, 20004, nullptr},
               {ot::kSlidePage, 41008, nullptr},
               {ot::kGatePage, 0, "'' is not a valid integer value."},
               {ot::kDialogPage, 0, "'' is not a valid integer value."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    w.ShowPage(c.page);
    w.port.questions.clear();
    w.port.errors.clear();
    const size_t dialogs = w.port.dialogs.size();
    w.port.questionAnswers = {1};
    Save(w, dir.File("empty.bmd"));
    ASSERT_EQ(w.port.questions.size(), 1u);
    EXPECT_EQ(w.port.questions[0].first, U("这一页还没有打开表格; 要保存一个空表格吗?"));
    EXPECT_EQ(w.port.questions[0].second, (QStringList{U("保存空表格"), U("取消")}));
    EXPECT_EQ(w.port.dialogs.size(), dialogs);
    EXPECT_FALSE(ottest::FileExists(dir.File("empty.bmd")));

    w.port.questionAnswers = {0};
    Save(w, dir.File("empty.bmd"));
    EXPECT_EQ(w.port.dialogs.size(), dialogs + 1);
    if (c.written) {
      EXPECT_EQ(ottest::ReadFile(dir.File("empty.bmd")).size(), c.written);
      EXPECT_TRUE(w.port.errors.empty());
    } else {
      EXPECT_FALSE(ottest::FileExists(dir.File("empty.bmd")));
      ASSERT_EQ(w.port.errors.size(), 1u);
      EXPECT_EQ(w.port.errors[0], QString::fromLatin1(c.error));
    }
    std::remove(dir.File("empty.bmd").c_str());
  }
}

}  // namespace
