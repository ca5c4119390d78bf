// SPDX-License-Identifier: GPL-3.0-or-later
// One language per kind of text: the menus speak English, every other text the window adds
// (tooltips, the status bar, dialogs and their titles, refusals) speaks Chinese, and the
// system's own texts stay as they are.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <filesystem>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUndoStack>

#include "formats/formats.h"
#include "support/support.h"
#include "window/colours.h"
#include "window/find_bar.h"
#include "window/grid_model.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::U;
using wintest::Window;

bool HasChinese(const QString& text) {
  static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
  return text.contains(han);
}

// A menu's text with the system's own texts it quotes (a column title) left out.
QString OwnMenuText(QString text) {
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
  return text.remove(quoted);
}

void ExpectEnglish(QMenu* menu, QStringList& seen) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) ExpectEnglish(a->menu(), seen);
    seen << a->text();
    EXPECT_FALSE(HasChinese(OwnMenuText(a->text()))) << a->text().toStdString();
  }
}

TEST(WindowTexts, MenusSpeakEnglishAndWhatElseTheWindowAddsChinese) {
  ottest::TempDir dir;
  Window w;
  const std::string message = dir.File("Message.wtf");
  ottest::WriteFile(message, ottest::MessageFileBytes(std::string(28, 'h'), {{1, 2, "one", 0}, {3, 4, "two", 0}}));
  w.port.answers = {message};
  w.form.OpenBtnClick();
  TablePage* entries = w.PageAt(ot::kMessagePage);
  const std::string gate = wintest::WriteGate(dir, ottest::PatternBytes(900, 3));
  w.port.answers = {gate};
  w.form.OpenBtnClick();
  TablePage* page = w.PageAt(ot::kGatePage);
  QAbstractItemModel* model = page->model();

  // Every menu: the menu bar's, the title row's and the message grid's.
  QStringList seen;
  for (QMenu* menu : w.form.menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    ExpectEnglish(menu, seen);
  std::unique_ptr<QMenu> title(page->titleMenu(2));
  ExpectEnglish(title.get(), seen);
  std::unique_ptr<QMenu> entryMenu(entries->entryMenu());
  ExpectEnglish(entryMenu.get(), seen);
  for (const char* item : {"Next Difference", "Previous Difference", "Clear All Filters",
                           "Insert Entry Before", "Insert Entry After", "Delete Selected Entries",
                           "Show in Hexadecimal", "Show All Columns"})
    EXPECT_TRUE(seen.contains(QString::fromLatin1(item))) << item;

  // "Undo <command>" names the command in English, whatever the command.
  QAction* undo = w.Find<QAction>("Undo1");
  ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("7")));
  EXPECT_EQ(undo->text(), "Undo Edit Cell");
  page->showCell(2, 3);
  page->clearCells();
  EXPECT_EQ(undo->text(), "Undo Clear");
  w.ShowPage(ot::kMessagePage);
  entries->showCell(1, 1);
  entries->insertEntry(true);
  EXPECT_EQ(undo->text(), "Undo Insert Entry");
  w.ShowPage(ot::kGatePage);

  // A number Save would refuse: its tooltip says why in Chinese and names the text typed.
  ASSERT_TRUE(model->setData(model->index(4, 3), QStringLiteral("12x")));
  const QString tip = model->index(4, 3).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(HasChinese(tip)) << tip.toStdString();
  EXPECT_TRUE(tip.contains("'12x'")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("valid integer")) << tip.toStdString();
  // ...while the error box of a save that stops there shows the system's own message.
  w.port.questionAnswers = {1};
  w.port.answers = {dir.File("out.bmd")};
  w.Find<QAction>("Save1")->trigger();
  ASSERT_EQ(w.port.errors.size(), 1u);
  EXPECT_EQ(w.port.errors[0], "'12x' is not a valid integer value.");
  w.port.errors.clear();

  // CSV refusals, and the titles and filters of the dialogs the window adds.
  const struct {
    const char* csv;
    const char* says;
  } refused[] = {{"a,b\r\n", "表格有 10 栏"},
                 {"\"open\r\n", "引号"},
                 {"", "空的"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.csv);
    ottest::WriteFile(dir.File("bad.csv"), r.csv);
    w.port.answers = {dir.File("bad.csv")};
    w.Find<QAction>("ImportCsv1")->trigger();
    ASSERT_EQ(w.port.errors.size(), 1u);
    EXPECT_TRUE(w.port.errors[0].contains(U(r.says))) << w.port.errors[0].toStdString();
    EXPECT_FALSE(w.port.errors[0].contains("grid text")) << w.port.errors[0].toStdString();
    w.port.errors.clear();
  }
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::CsvImport);
  EXPECT_EQ(w.port.choices.back().title, U("从 CSV 导入表格"));
  w.port.answers = {std::nullopt};
  w.Find<QAction>("ExportCsv1")->trigger();
  EXPECT_EQ(w.port.choices.back().title, U("导出表格为 CSV"));
  for (ot::FileDialog d : {ot::FileDialog::CsvExport, ot::FileDialog::CsvImport}) {
    const std::string filter(ot::DialogFilter(d));
    EXPECT_EQ(filter, "CSV 文件(*.csv)|*.csv|所有文件(*.*)|*.*");
  }
  w.port.answers = {std::nullopt};
  w.Find<QAction>("CompareWith1")->trigger();
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::Open);
  EXPECT_EQ(w.port.choices.back().title, U("选择要比较的文件"));
}

}  // namespace

namespace {

// The widest contrast between any pixel inside RECT of IMAGE and BACKGROUND: the text drawn
// there against the cell's colour.
double TextContrast(const QImage& image, const QRect& rect, const QColor& background) {
  double best = 1;
  for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
    for (int x = rect.left() + 2; x < rect.right() - 1; ++x)
      best = std::max(best, Contrast(image.pixelColor(x, y), background));
  return best;
}

TEST(WindowTexts, MarksStayReadableOnADarkPalette) {
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  for (auto [role, color] : {std::pair{QPalette::Window, QColor(0x2b, 0x2b, 0x2b)},
                             std::pair{QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                             std::pair{QPalette::Button, QColor(0x35, 0x35, 0x35)},
                             std::pair{QPalette::Text, QColor(0xe6, 0xe6, 0xe6)},
                             std::pair{QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6)},
                             std::pair{QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6)}})
    dark.setColor(role, color);
  {
    ottest::TempDir dir;
    Window w;
    std::string plain = ottest::PatternBytes(900, 5);
    const std::string gate = wintest::WriteGate(dir, plain);
    std::filesystem::create_directories(dir.File("other"));
    plain[2 * 9 + 3] = char(plain[2 * 9 + 3] + 1);  // row 3, column 4
    const std::string other = dir.File("other/Gate.bmd");
    ottest::WriteFile(other, ottest::Scramble(plain, 0, plain.size(), 9));
    w.port.answers = {gate};
    w.form.OpenBtnClick();
    w.port.answers = {other};
    w.Find<QAction>("CompareWith1")->trigger();
    TablePage* page = w.PageAt(ot::kGatePage);
    GridModel* model = page->model();
    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("300")));
    ASSERT_TRUE(model->setData(model->index(1, 2), QStringLiteral("abc")));
    // The palette changes while the window is open, as a desktop's dark mode changes it.
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    // The modified tab's name reads on the dark tab bar.
    QTabBar* tabs = w.pages()->tabBar();
    EXPECT_GE(Contrast(tabs->tabTextColor(ot::kGatePage), tabs->palette().color(QPalette::Window)), 3.0);
    page->showCell(1, 50);
    QCoreApplication::processEvents();
    page->showCell(1, 1);
    QCoreApplication::processEvents();
    const QImage image = page->view()->viewport()->grab().toImage();
    // A target gate number naming no record of the 100 (the table names its own records).
    int danglingRow = 0, danglingCol = 0;
    for (int row = 4; row <= 12 && !danglingRow; ++row)
      for (int col = 1; col < model->columnCount() && !danglingRow; ++col)
        if (model->referenceOf(col, row).dangling) danglingRow = row, danglingCol = col;
    ASSERT_NE(danglingRow, 0) << "no gate number naming no record on screen";
    const struct {
      const char* what;
      int row, col;
    } marks[] = {{"amber", 1, 2}, {"red", 2, 2}, {"compared", 3, 4}, {"dangling", danglingRow, danglingCol}};
    for (const auto& m : marks) {
      SCOPED_TRACE(m.what);
      const QModelIndex cell = model->index(m.row - 1, m.col);
      const QVariant background = cell.data(Qt::BackgroundRole), text = cell.data(Qt::ForegroundRole);
      ASSERT_TRUE(background.isValid());
      ASSERT_TRUE(text.isValid());
      EXPECT_GE(Contrast(text.value<QColor>(), background.value<QColor>()), 4.5);
      // As drawn: the cell in its colour, and some pixel of its text standing out as much.
      const QRect rect = page->view()->cellRect(m.col, m.row);
      EXPECT_EQ(image.pixelColor(rect.left() + 1, rect.top() + 1), background.value<QColor>());
      EXPECT_GE(TextContrast(image, rect, background.value<QColor>()), 4.5);
    }
  }
  QApplication::setPalette(light);
}

}  // namespace

namespace {

// A screen of 1024 x 600: the window fits it with the record inspector and the find bar open,
// the status bar shows, and Go to row keeps the row it goes to in sight.
TEST(WindowFit, A1024By600ScreenWithTheInspectorAndTheFindBar) {
  ottest::TempDir dir;
  Window w;
  const ot::TableUnit& unit = *w.form.state().UnitOfPage(ot::kSkillPage);
  TablePage* page = wintest::OpenCase(w, dir, {ot::kSkillPage, 1, "skill"},
                                      ottest::PatternBytes(size_t(unit.Layouts()[1].FileSize), 4));
  w.Find<QAction>("Find1")->trigger();
  w.Find<QAction>("RecordView1")->trigger();
  w.form.resize(1024, 600);
  QCoreApplication::processEvents();
  EXPECT_LE(w.form.width(), 1024);
  EXPECT_LE(w.form.height(), 600);
  EXPECT_LE(w.form.minimumSizeHint().height(), 600);
  EXPECT_LE(w.form.minimumSizeHint().width(), 1024);
  QWidget* status = w.form.statusBar();
  EXPECT_TRUE(status->isVisible());
  EXPECT_LE(status->geometry().bottom(), w.form.height());
  EXPECT_TRUE(w.form.findBar()->isVisible());
  EXPECT_TRUE(w.Find<QWidget>("RecordDock")->isVisible());
  GridView* view = page->view();
  EXPECT_GE(view->viewport()->height(), 4 * view->verticalHeader()->defaultSectionSize());

  for (int row : {200, 3, 256, 120}) {
    SCOPED_TRACE(row);
    w.port.rowAnswers = {row};
    w.Find<QAction>("GoToRow1")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->currentIndex().row() + 1, row);
    const QRect shown = view->cellRect(view->currentIndex().column(), row);
    EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.y() << " in " << view->viewport()->height();
  }
}

}  // namespace
