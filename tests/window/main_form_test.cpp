// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>
#include <deque>

#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/version.h"
#include "support/support.h"
#include "window_fixture.h"
#include "window/grid_history.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/qt_port.h"

namespace {

using ottest::Gbk;
using wintest::U;
using wintest::Window;
using wintest::Press;
using wintest::Type;
using wintest::WriteGate;
// Gives the text a widget should show for bytes the core state holds in code page 936. It uses the
// same lossy conversion, so bytes that do not decode become whatever that conversion yields, and
// the comparisons do not assume every byte decodes.
QString Shown(std::string_view cp936) { return QString::fromStdString(ot::Cp936ToUtf8Lossy(cp936)); }

// One page's expected layout at start: its tab index, the page and grid object names, and the tab
// caption. rows counts the core grid's rows, title row included; the view shows that row as its
// header, so the model has rows - 1 rows.
struct GridCase {
  int page;
  const char* sheet;
  const char* caption;
  const char* grid;  // nullptr: the About page
  int cols;
  int rows;
  // Indexed by column, so it must hold at least cols entries; the loop over columns reads it
  // without a bounds check.
  std::vector<int> widths;  // every column at start
  // Whether a data cell in column 1 accepts edits in place.
  bool editable;
  // True when the view allows extended (range) selection; false when it allows a single cell only.
  bool range;
};

// Pads the explicit leading widths with rest up to cols entries. For example, Widths({65, 43, 54},
// 65, 10) gives 65, 43, 54 followed by seven 65s. A first list longer than cols would be cut to
// cols entries.
std::vector<int> Widths(std::vector<int> first, int rest, int cols) {
  first.resize(static_cast<size_t>(cols), rest);
  return first;
}

// Builds the table once, as a function-local static, and returns it by reference. The entries run
// in tab order 0 to 9, so each page field is also the tab index; the About page has no grid.
const std::vector<GridCase>& Grids() {
  static const std::vector<GridCase> kGrids = {
      {0, "DiglogPc", "Diglog.bmd", "DialogStrGrid", 19, 201, Widths({35, 372, 65, 92, 62}, 35, 19), true, true},
      {1, "FilterPc", "Filter.bmd", "FilterStrGrid", 2, 50, {35, 579}, true, true},
      {2, "GatePc", "Gate.bmd", "GateStrGrid", 10, 50, Widths({65, 43, 54}, 65, 10), true, true},
      {3, "ItemPc", "Item.bmd", "ItemStrGrid", 46, 50, Widths({35, 72}, 35, 46), true, true},
      {4, "MovereqPc", "Movereq.bmd", "MovereqStrGrid", 7, 50, Widths({}, 80, 7), true, true},
      {5, "SkillPc", "Skill.bmd", "SkillStrGrid", 23, 50, Widths({}, 50, 23), true, false},
      {6, "SlideBmd", "Slide.Bmd", "SlideStrGrid", 4, 50, {35, 46, 45, 485}, false, false},
      {7, "TextPc", "Text.bmd", "TextStrGrid", 2, 50, {35, 579}, true, true},
      {8, "MessageWtf", "Message.Wtf", "WtfStrGrid", 5, 20, {35, 57, 53, 55, 420}, true, true},
      {9, "About", "About", nullptr, 0, 0, {}, false, false},
  };
  return kGrids;
}

// Checks the window as it opens: the caption, ten pages with About in front, the data folder, and
// each grid's shape, titles, widths, editability and selection mode.
TEST(MainForm, PagesAndGridsAtStart) {
  Window w;
  // The core state the form holds; widgets are compared against it rather than against fixed texts
  // wherever the state defines the value.
  ot::TEditorState& state = w.form.state();
  EXPECT_EQ(w.form.objectName(), "TMainForm");
  // The placeholder marks unsaved changes; without any the caption shows as it is.
  const QString caption = QString::fromUtf8(ot::kWindowCaption.data(),
                                            static_cast<qsizetype>(ot::kWindowCaption.size()));
  EXPECT_EQ(w.form.windowTitle(), caption + "[*]");
  EXPECT_EQ(w.form.windowHandle()->title(), caption);
  QTabWidget* pages = w.pages();
  ASSERT_EQ(pages->count(), 10);
  EXPECT_EQ(pages->currentIndex(), ot::kAboutPage);
  EXPECT_EQ(state.ActivePageIndex, ot::kAboutPage);
  // The data folder is derived from the current folder at start: data directly under
  // QDir::currentPath().
  EXPECT_EQ(QString::fromStdString(state.DataDir), QDir::currentPath() + "/data");

  for (const GridCase& g : Grids()) {
    SCOPED_TRACE(g.sheet);
    EXPECT_EQ(pages->widget(g.page)->objectName(), g.sheet);
    EXPECT_EQ(pages->widget(g.page)->accessibleName(), g.sheet);
    EXPECT_EQ(pages->tabText(g.page), g.caption);
    // The About page has only its names and caption checked, because it has no grid.
    if (!g.grid) continue;
    GridView* view = w.Find<GridView>(g.grid);
    ASSERT_NE(view, nullptr);
    // The view found by object name must be the very one the page wrapper holds, so lookups by
    // name and by page reach the same widget.
    EXPECT_EQ(view, w.PageAt(g.page)->view());
    EXPECT_EQ(view->accessibleName(), g.grid);
    EXPECT_TRUE(pages->widget(g.page)->isAncestorOf(view));
    // The core grid behind the page; its row 0 holds the titles that the header must show.
    const ot::StringGrid& grid = *state.GridOfPage(g.page);
    QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->columnCount(), g.cols);
    EXPECT_EQ(model->rowCount(), g.rows - 1);  // the title row is the header
    // Every title, the number column's included, shows as the core grid holds it.
    for (int c = 0; c < g.cols; ++c) {
      EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), Shown(grid.Cells(c, 0))) << c;
      // Each column's width must match the table entry exactly as the window opens.
      EXPECT_EQ(view->columnWidth(c), g.widths[static_cast<size_t>(c)]) << c;
    }
    // The frozen view shows column 0, the number column, at the same width as the main view's
    // column 0.
    EXPECT_FALSE(view->frozenView()->isColumnHidden(0));
    EXPECT_EQ(view->frozenView()->columnWidth(0), g.widths[0]);
    // Rows start 21 pixels high; the drag test below measures its growth from this height.
    EXPECT_EQ(view->rowHeight(0), 21);
    // Column 0 is never editable on any page, whereas column 1 follows the page's editable flag.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(bool(model->flags(model->index(0, 1)) & Qt::ItemIsEditable), g.editable);
    EXPECT_EQ(view->selectionMode(), g.range ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    // Tab moves between cells only on the skill page; every other grid has Tab key navigation
    // turned off.
    EXPECT_EQ(view->tabKeyNavigation(), g.page == ot::kSkillPage);
  }
  // The gate table is always there; its titles are the ones its page starts with.
  const char* gateTitles[] = {"编号", "标记", "地图号", "范围坐标X1", "范围坐标Y1",
                              "范围坐标X2", "范围坐标Y2", "目标门号", "方向", "等级限制"};
  // The gate page's ten column titles, in column order, compared through the model's header.
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(w.PageAt(ot::kGatePage)->view()->model()->headerData(c, Qt::Horizontal).toString(),
              U(gateTitles[c]));
  // The item grid carries the tooltip "About" both on the view itself and on a data cell's tooltip
  // role.
  EXPECT_EQ(w.PageAt(ot::kItemPage)->view()->toolTip(), "About");
  EXPECT_EQ(w.PageAt(ot::kItemPage)->view()->model()->index(3, 4).data(Qt::ToolTipRole), "About");
}

// Each line edit starts with the text the core state keeps for the edit box of the same name. Only
// FilterCrcOldEdit is read-only, and every correction button starts disabled.
TEST(MainForm, EditBoxesAndButtonsAtStart) {
  Window w;
  ot::TEditorState& state = w.form.state();
  for (const char* name : {"DialogEdit", "FilterCrcOldEdit", "FilterCrcNewEdit", "GateEdit",
                           "ItemEdit", "MovereqEdit", "SkillEdit", "SlideEdit", "TextEdit",
                           "WtfSnEdit", "WtfSearchEdit"}) {
    SCOPED_TRACE(name);
    QLineEdit* edit = w.Find<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->accessibleName(), name);
    // EditBox looks the core edit box up by the widget's name and is dereferenced here, so every
    // listed name must exist in the state.
    EXPECT_EQ(edit->text(), Shown(*state.EditBox(name)));
    EXPECT_EQ(edit->isReadOnly(), std::string_view(name) == "FilterCrcOldEdit");
  }
  // The notes of the tables whose units are there.
  const struct {
    int page;
    const char* edit;
    const char* note;
  } notes[] = {{ot::kSkillPage, "SkillEdit", "支持版本 99B+,1.X"},
               {ot::kGatePage, "GateEdit", "支持版本:97->1.X Gate.bmd"},
               {ot::kItemPage, "ItemEdit", "支持版本 99B+,1.X"},
               {ot::kMovereqPage, "MovereqEdit", "支持版本:98C->1.X Movereq.bmd"}};
  // The gate unit is required. The other notes are checked only when their page's unit exists,
  // because UnitOfPage may return null.
  ASSERT_NE(state.UnitOfPage(ot::kGatePage), nullptr);
  for (const auto& n : notes) {
    if (state.UnitOfPage(n.page)) {
      EXPECT_EQ(w.Find<QLineEdit>(n.edit)->text(), U(n.note)) << n.edit;
    }
  }
  // Each correction button starts disabled; a pick on its grid enables it, as the text and slide
  // page tests show.
  for (const char* name : {"SlideModBtn", "TextModBtn", "SkillModBtn", "DialogModBtn",
                           "FilterModBtn", "GateModBtn", "ItemModBtn", "MovereqModBtn"}) {
    QPushButton* button = w.Find<QPushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), U("修正")) << name;
    EXPECT_FALSE(button->isEnabled()) << name;
    EXPECT_EQ(button->accessibleName(), name);
  }
  EXPECT_EQ(w.Find<QLabel>("FilterCrcOldEditLabel")->text(), U("原效验值"));
  EXPECT_EQ(w.Find<QLabel>("FilterCrcNewEditLabel")->text(), U("新效验值"));

  // The message page.
  EXPECT_EQ(w.Find<QGroupBox>("WtfGroupBox1")->title(), U("类型,序号,文本"));
  EXPECT_EQ(w.Find<QGroupBox>("WtfGroupBox2")->title(), U("查找文本"));
  EXPECT_EQ(w.Find<QLabel>("WtfTypeLabel")->text(), U("类型"));
  EXPECT_EQ(w.Find<QLabel>("WtfSnLabel")->text(), U("序号"));
  QComboBox* type = w.Find<QComboBox>("WtfTypeCBox");
  EXPECT_TRUE(type->isEditable());
  QStringList items;
  for (int i = 0; i < type->count(); ++i) items << type->itemText(i);
  // The type box lists the hexadecimal digits 1 to F, with the first one selected.
  EXPECT_EQ(items.join(","), "1,2,3,4,5,6,7,8,9,A,B,C,D,E,F");
  EXPECT_EQ(type->currentIndex(), 0);
  EXPECT_EQ(w.Find<QPushButton>("Button1")->text(), U("下一个>(&N)"));
  EXPECT_EQ(w.Find<QPushButton>("Button2")->text(), U("上一个(&P)"));
  EXPECT_TRUE(w.Find<QPushButton>("OpenCompanionBtn")->text().contains("Quillon"));

  // The status bar's two panels.
  QLabel* credit = w.Find<QLabel>("StatusPanel0");
  QLabel* welcome = w.Find<QLabel>("StatusPanel1");
  // The credit panel is exactly 150 pixels wide. The welcome panel is at least 200 pixels and
  // right-aligned, and both panels start with text.
  EXPECT_EQ(credit->width(), 150);
  EXPECT_GE(welcome->width(), 200);
  EXPECT_FALSE(credit->text().isEmpty());
  EXPECT_FALSE(welcome->text().isEmpty());
  EXPECT_TRUE(welcome->alignment() & Qt::AlignRight);
  EXPECT_EQ(w.form.statusBar()->objectName(), "StatusBar1");
}

// The About page shows its read-only text, three pictures at fixed sizes, and a hidden text box
// that the export test later fills.
TEST(MainForm, AboutPage) {
  Window w;
  const char* lines[] = {
      "支持修改",
      "Dialog.bmd  支持版本 97->1.00M->Kor1.02B",
      "//建议只修改正文部分文本",
      "Filter.bmd  支持版本 97->1.00M->Kor1.02B",
      "Gate.bmd    支持版本 97->99B+,Kor1.02B  ",
      "Item.bmd    支持版本 99B+,1.00M->Kor1.02B",
      "Movereq.bmd 支持版本 98C->1.00M->Kor1.02B",
      "Skill.bmd   支持版本 99B+,1.00M->Kor1.02B      ",
      "Slide.bmd   支持版本 98C->1.00M->Kor1.02B",
      "Text.bmd    支持版本 99J->1.00M->Kor1.02B",
      "Wtf文件                     ",
      "//未加入搜索和加入删除功能",
      "",
      "所有需要计算效验的没有计算后保存",
      "",
      "@支持导出到文本TXT 列表",
      "Gate.bmd    支持版本 97->99B+ ,1.00M ",
      "Skill.bmd   支持版本 99B+,1.00M",
  };
  QPlainTextEdit* text = w.Find<QPlainTextEdit>("RichEdit1");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_TRUE(text->isVisible());
  // The text is split on newlines. A trailing newline would add an empty nineteenth element and
  // fail the count check, and trailing spaces must match exactly.
  const QStringList shown = text->toPlainText().split('\n');
  ASSERT_EQ(shown.size(), 18);
  // Failures report the line counted from 1.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(shown[i], U(lines[i])) << "line " << i + 1;
  const struct {
    const char* name;
    QSize size;
  } images[] = {{"Image4", {273, 62}}, {"Image2", {149, 213}}, {"Image1", {134, 205}}};
  for (const auto& image : images) {
    QLabel* label = w.Find<QLabel>(image.name);
    ASSERT_NE(label, nullptr);
    // The pictures' pixmaps must have exactly these sizes, so a resource shown at any other size
    // fails.
    EXPECT_EQ(label->pixmap().size(), image.size) << image.name;
    EXPECT_TRUE(label->isVisible());
  }
  QPlainTextEdit* memo = w.Find<QPlainTextEdit>("MemoTxt");
  EXPECT_FALSE(memo->isVisible());
  EXPECT_EQ(memo->toPlainText(), "Memo\nTxt");
}

// Checks the toolbar's buttons and their order, each menu item's caption, shortcut and enabled
// state, and which keys and buttons change the page.
TEST(MainForm, ToolbarMenuAndShortcuts) {
  Window w;
  const struct {
    const char* name;
    const char* hint;
  } tools[] = {{"OpenBtn", "打开"}, {"SaveBtn", "保存"}, {"ExportBtn", "导出到文本Txt"},
               {"AboutBtn", "关于"}};
  for (const auto& t : tools) {
    QToolButton* button = w.Find<QToolButton>(t.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), U(t.hint)) << t.name;
    EXPECT_FALSE(button->icon().isNull()) << t.name;
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  QToolBar* bar = w.Find<QToolBar>("ToolBar1");
  QStringList order;
  // Each non-separator action is mapped to the button showing it. Separators have no widget, so
  // they are tested first and written as "|".
  for (QAction* a : bar->actions()) order << (a->isSeparator() ? "|" : bar->widgetForAction(a)->objectName());
  EXPECT_EQ(order.join(" "), "OpenBtn SaveBtn | ExportBtn | AboutBtn");

  const struct {
    const char* menu;
    const char* item;
    const char* caption;
    const char* key;
    bool enabled;
  } items[] = {{"File1", "Open1", "Open", "Ctrl+O", true},
               {"File1", "Save1", "Save", "Ctrl+S", true},
               {"File1", "ExportCsv1", "Export Grid as CSV...", "", true},
               {"File1", "ImportCsv1", "Import Grid from CSV...", "", true},
               {"File1", "Exit1", "Exit", "Ctrl+X", false},
               {"Edit1", "Undo1", "Undo", "Ctrl+Z", false},
               {"Edit1", "Redo1", "Redo", "Ctrl+Shift+Z", false},
               {"Edit1", "Copy1", "Copy", "Ctrl+C", true},
               {"Edit1", "Paste1", "Paste", "Ctrl+V", true},
               {"Edit1", "Clear1", "Clear", "Del", true},
               {"Edit1", "Find1", "Find and Replace...", "Ctrl+F", true},
               {"Edit1", "FindNext1", "Find Next", "F3", true},
               {"Edit1", "FindPrevious1", "Find Previous", "Shift+F3", true},
               {"Edit1", "GoToRow1", "Go to Row...", "Ctrl+G", true},
               {"Edit1", "NextMark1", "Next Marked Cell", "F8", true},
               {"Edit1", "PreviousMark1", "Previous Marked Cell", "Shift+F8", true},
               {"Edit1", "RecordView1", "Record Inspector", "Ctrl+R", true},
               {"Help1", "About1", "About", "Ctrl+H", true}};
  // Each item must belong to its own menu. An empty key builds an empty QKeySequence, meaning no
  // shortcut.
  for (const auto& i : items) {
    SCOPED_TRACE(i.item);
    QMenu* menu = w.Find<QMenu>(i.menu);
    QAction* item = w.Find<QAction>(i.item);
    ASSERT_TRUE(menu && item);
    EXPECT_TRUE(menu->actions().contains(item));
    EXPECT_EQ(item->text(), i.caption);
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(i.key)));
    EXPECT_EQ(item->isEnabled(), i.enabled);
  }
  EXPECT_EQ(w.Find<QMenu>("File1")->title(), "&File");
  EXPECT_EQ(w.Find<QMenu>("Edit1")->title(), "&Edit");
  EXPECT_EQ(w.Find<QMenu>("Help1")->title(), "&Help");
  // A separate action named Exit, distinct from Exit1, is also disabled.
  EXPECT_FALSE(w.Find<QAction>("Exit")->isEnabled());

  // About (toolbar, Ctrl+H) brings the About page to the front from any page; Ctrl+X does
  // nothing.
  w.form.activateWindow();
  // Key clicks reach window shortcuts only while the form is the active window, so the test waits
  // for that before pressing keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  w.ShowPage(ot::kGatePage);
  // Ctrl+X is the shortcut of Exit1, which is disabled, so the key changes neither the page nor
  // the window's visibility.
  QTest::keyClick(&w.form, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w.pages()->currentIndex(), ot::kGatePage);
  EXPECT_TRUE(w.form.isVisible());
  QTest::keyClick(&w.form, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(w.pages()->currentIndex(), ot::kAboutPage);
  w.ShowPage(ot::kSkillPage);
  // ShowPage also updates ActivePageIndex in the core state, so the About button's effect can be
  // checked in both the widget and the state.
  EXPECT_EQ(w.form.state().ActivePageIndex, ot::kSkillPage);
  QTest::mouseClick(w.Find<QToolButton>("AboutBtn"), Qt::LeftButton);
  EXPECT_EQ(w.pages()->currentIndex(), ot::kAboutPage);
  EXPECT_EQ(w.form.state().ActivePageIndex, ot::kAboutPage);
  // None of these commands opens a file dialog.
  EXPECT_TRUE(w.port.dialogs.empty());
}

// Checks the opening size, that all ten tabs fit without scrolling, and that the gate grid follows
// the window as it resizes.
TEST(MainForm, OpensWithEveryTabInSightAndResizes) {
  Window w;
  // The design's height; the width at least the design's, and enough for all ten tabs.
  EXPECT_GE(w.form.width(), 667);
  // The design height of 523 counts the client area only, so the menu bar's height is taken away
  // first.
  EXPECT_EQ(w.form.height() - w.form.menuBar()->height(), 523);
  EXPECT_EQ(w.pages()->currentIndex(), ot::kAboutPage);
  QTabBar* tabs = w.pages()->tabBar();
  ASSERT_EQ(tabs->count(), 10);
  for (int i = 0; i < tabs->count(); ++i) {
    SCOPED_TRACE(i);
    // Every tab's rectangle must lie inside the tab bar and end within the form's width, so every
    // caption is visible at the opening size.
    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabRect(i).x() << " "
                                                         << tabs->tabRect(i).width() << " "
                                                         << tabs->width();
    EXPECT_LE(tabs->mapTo(&w.form, tabs->tabRect(i).topRight()).x(), w.form.width());
  }
  // The tab bar's scroll arrows are QToolButton children; all of them hidden means the tabs do not
  // overflow.
  for (const QToolButton* scroll : tabs->findChildren<QToolButton*>())
    EXPECT_FALSE(scroll->isVisible());

  w.ShowPage(ot::kGatePage);
  GridView* grid = w.PageAt(ot::kGatePage)->view();
  const QSize before = grid->size();
  const int opened = w.form.width();
  // Making the window 300 pixels wider must make the grid exactly 300 pixels wider, so the grid
  // takes up all the added width. Raising the height to 800 must add more than 200 pixels to the
  // grid.
  w.form.resize(opened + 300, 800);
  // The layout applies the new size only when events are processed, so sizes are read after that.
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->width(), before.width() + 300);
  EXPECT_GT(grid->height(), before.height() + 200);
  // Going back to the design size must be allowed, so the form's minimum width may not exceed 667.
  w.form.resize(667, 523);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.form.width(), 667);
}

// A click on a column title, with or without Shift, must leave the selection as it was. Clear
// afterwards empties only the selected cell, as one undo step.
TEST(MainForm, APressOnATitleSelectsNothing) {
  Window w;
  ot::TEditorState& state = w.form.state();
  // Fills column 1 of every data row with "t", skipping the title row at 0. refreshFromState then
  // pushes the core state into the models.
  for (int r = 1; r < state.TextStrGrid.RowCount(); ++r) state.TextStrGrid.Cells(1, r) = "t";
  w.form.refreshFromState();
  w.ShowPage(ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  view->setFocus();
  // Model row 4 is core row 5, because the model leaves out the title row; that is why the checks
  // after Clear look at Cells(1, 5).
  view->setCurrentIndex(view->model()->index(4, 1));
  const QModelIndexList before = view->selectionModel()->selectedIndexes();
  ASSERT_EQ(before.size(), 1);
  QHeaderView* header = view->horizontalHeader();
  // A point 20 pixels into column 1's title, halfway down the header.
  const QPoint title(header->sectionViewportPosition(1) + 20, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, title);
  const QModelIndexList after = view->selectionModel()->selectedIndexes();
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after[0], before[0]);
  // Delete clears the one selected cell, not the column.
  w.Find<QAction>("Clear1")->trigger();
  EXPECT_EQ(state.TextStrGrid.Cells(1, 5), "");
  EXPECT_EQ(state.TextStrGrid.Cells(1, 4), "t");
  EXPECT_EQ(state.TextStrGrid.Cells(1, 6), "t");
  // The clear is a single step on the text page's undo stack.
  EXPECT_EQ(w.PageAt(ot::kTextPage)->undoStack()->count(), 1);
}

// Dragging a row border in the number column resizes that row in both views. Resizing column 0's
// header in the frozen view resizes the main view's column 0 and the frozen view itself.
TEST(MainForm, RowsAndColumnsResizeByDragging) {
  Window w;
  w.ShowPage(ot::kGatePage);
  GridView* view = w.PageAt(ot::kGatePage)->view();
  // The widget under the number column, where row borders can be dragged.
  QWidget* numbers = view->viewportOf(0);
  // The lower border of row 2 (model row 1), dragged down in the number column.
  const int border = view->cellRect(0, 2).bottom();
  QTest::mousePress(numbers, Qt::LeftButton, {}, QPoint(10, border));
  QTest::mouseMove(numbers, QPoint(10, border + 15));
  QTest::mouseRelease(numbers, Qt::LeftButton, {}, QPoint(10, border + 15));
  // A drag of 15 pixels makes model row 1 36 pixels high in both views, while row 0 stays at 21.
  EXPECT_EQ(view->rowHeight(1), 21 + 15);
  EXPECT_EQ(view->frozenView()->rowHeight(1), 21 + 15);
  EXPECT_EQ(view->rowHeight(0), 21);
  // The number column's width follows its header, in both views.
  view->frozenView()->horizontalHeader()->resizeSection(0, 90);
  EXPECT_EQ(view->columnWidth(0), 90);
  EXPECT_EQ(view->frozenView()->width(), 90);
  view->horizontalHeader()->resizeSection(2, 120);
  EXPECT_EQ(view->columnWidth(2), 120);
}

// QtNameFilters turns a dialog's filter into Qt name filters. A label that lists several patterns
// with ';' gets a Qt pattern list with spaces appended: "Att File(*.att;*.bmp)" becomes "Att
// File(*.att;*.bmp) (*.att *.bmp)". A label with a single pattern, such as "Bmd File(*.bmd)",
// stays unchanged.
TEST(DialogFilters, InQtSyntax) {
  EXPECT_EQ(QtNameFilters(ot::DialogFilter(ot::FileDialog::Open)),
            QStringList({"Bmd File(*.bmd)", "Wtf File(*.wtf)", "Att File(*.att;*.bmp) (*.att *.bmp)",
                         "Image File(*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga) (*.ozb *.ozj *.ozt *.bmp *.jpg *.tga)",
                         "All File(*.*)"}));
  EXPECT_EQ(QtNameFilters(ot::DialogFilter(ot::FileDialog::Save)),
            QStringList({"Bmd and Wtf File(*.bmd;*.wtf) (*.bmd *.wtf)",
                         "Image File(*.ozb;*.ozj;*.ozt;*.bmp;*.jpg;*.tga) (*.ozb *.ozj *.ozt *.bmp *.jpg *.tga)",
                         "Att File(*.att)", "All File(*.*)"}));
  EXPECT_EQ(QtNameFilters(ot::DialogFilter(ot::FileDialog::TextList)), QStringList({U("文本文件(*.txt)")}));
}

// Qt's own buttons read in Chinese like the rest of the window: the question about unsaved
// changes and the go-to-row dialog, as the Qt port shows them.
TEST(MainForm, QtDialogsReadInChinese) {
  Window w;
  // The Qt port that shows real dialogs, unlike the recording test port inside Window; it is
  // parented on the form.
  QtUserPort qt(&w.form);
  QStringList seen;
  // Reads the buttons of the modal dialog once it shows, then cancels it.
  auto readAndCancel = [&seen] {
    QTimer::singleShot(0, [&seen] {
      QWidget* modal = QApplication::activeModalWidget();
      // ASSERT_NE inside the callback only returns from the callback; the blocked call would then
      // still be waiting.
      ASSERT_NE(modal, nullptr);
      QPushButton* cancel = nullptr;
      for (QPushButton* b : modal->findChildren<QPushButton*>()) {
        seen << b->text();
        // The cancel button is recognised only by its Chinese text, so a dialog with untranslated
        // buttons leaves cancel null.
        if (b->text().contains(U("取消"))) cancel = b;
      }
      if (cancel) {
        cancel->click();
      } else {
        ADD_FAILURE() << "no 取消 among " << seen.join(' ').toStdString();
        // Rejecting ends the modal loop even when no cancel button matched, so the test fails
        // instead of hanging.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
  };
  readAndCancel();
  // Cancelling the unsaved-changes question must yield Cancel, and exactly one button must carry
  // the Chinese save text.
  EXPECT_EQ(qt.AskUnsaved(QStringLiteral("Gate.bmd")), UnsavedAnswer::Cancel);
  EXPECT_TRUE(seen.filter(U("保存")).size() == 1) << seen.join(' ').toStdString();
  // Qt's English save captions must not appear on the dialog.
  EXPECT_FALSE(seen.contains(QStringLiteral("&Save")) || seen.contains(QStringLiteral("Save")));
  seen.clear();
  readAndCancel();
  // A cancelled go-to-row dialog returns no row.
  EXPECT_EQ(qt.AskRow(1, 10), std::nullopt);
  EXPECT_TRUE(seen.filter(U("确定")).size() == 1) << seen.join(' ').toStdString();
}

// Runs the gate table through a refused open, a good open, an in-place edit still open at save
// time, and an export to a text list.
TEST(MainForm, OpenEditSaveAndExportTheGateTable) {
  ottest::TempDir dir;
  Window w;
  std::string plain = ottest::PatternBytes(900, 11);
  const std::string path = WriteGate(dir, plain);

  // A refused file changes nothing but the status bar.
  ottest::WriteFile(dir.File("odd.bmd"), std::string(901, '\0'));
  // The test port answers the next file dialog with this path.
  w.port.answers = {dir.File("odd.bmd")};
  QTest::mouseClick(w.Find<QToolButton>("OpenBtn"), Qt::LeftButton);
  // A 901-byte gate file is refused with a single message box carrying the refused text and the
  // open-error caption. The page stays on About, but the status panel still shows the path.
  ASSERT_EQ(w.port.messages.size(), 1u);
  EXPECT_EQ(w.port.messages[0].text, ot::kBmdRefusedMessage);
  EXPECT_EQ(w.port.messages[0].caption, ot::kOpenErrorCaption);
  EXPECT_EQ(w.pages()->currentIndex(), ot::kAboutPage);
  EXPECT_EQ(w.Find<QLabel>("StatusPanel1")->text(), QString::fromStdString(dir.File("odd.bmd")));

  w.port.messages.clear();
  w.port.answers = {path};
  w.Find<QAction>("Open1")->trigger();
  EXPECT_TRUE(w.port.messages.empty());
  EXPECT_EQ(w.pages()->currentIndex(), ot::kGatePage);
  EXPECT_EQ(w.Find<QLabel>("StatusPanel1")->text(), QString::fromStdString(path));
  // The gate note changes to the file's version line once the file is opened.
  EXPECT_EQ(w.Find<QLineEdit>("GateEdit")->text(), "//Ver:97->99B+ gate.bmd");
  GridView* view = w.PageAt(ot::kGatePage)->view();
  QAbstractItemModel* model = view->model();
  // 900 bytes form 100 records of 9 bytes. Model row r shows r in column 0 and byte plain[r*9 + c
  // - 1], read as unsigned, in column c. For example, row 41, column 1 shows byte 369.
  ASSERT_EQ(model->rowCount(), 100);
  for (int r : {0, 41, 99}) {
    EXPECT_EQ(model->index(r, 0).data().toString(), QString::number(r));
    for (int c = 1; c <= 9; ++c)
      EXPECT_EQ(model->index(r, c).data().toInt(), uint8_t(plain[size_t(r * 9 + c - 1)]));
  }

  // An edit in place that is still open when Save is pressed is saved.
  const QModelIndex cell = model->index(5, 3);
  view->setFocus();
  view->setCurrentIndex(cell);
  view->edit(cell);
  // The in-place editor is a QLineEdit placed as the cell's index widget.
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
  ASSERT_NE(editor, nullptr);
  editor->setText("300");  // kept as its low byte
  w.port.answers = {dir.File("out.bmd")};
  QTest::mouseClick(w.Find<QToolButton>("SaveBtn"), Qt::LeftButton);
  EXPECT_TRUE(w.port.errors.empty());
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::Save);
  // The model keeps the typed "300"; only the saved file narrows it to a byte.
  EXPECT_EQ(model->index(5, 3).data().toString(), "300");
  // 300 & 0xFF is 44. Model row 5, column 3 is byte 5*9 + 2 = 47 of the plain data.
  plain[5 * 9 + 2] = char(300 & 0xFF);
  // The saved file must equal the plain bytes scrambled in 9-byte records.
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::Scramble(plain, 0, 900, 9));

  // Export on the gate page writes the text list and shows it in the line buffer.
  w.port.answers = {dir.File("gate.txt")};
  QTest::mouseClick(w.Find<QToolButton>("ExportBtn"), Qt::LeftButton);
  EXPECT_EQ(w.port.dialogs.back(), ot::FileDialog::TextList);
  const QStringList memo = w.Find<QPlainTextEdit>("MemoTxt")->toPlainText().split('\n');
  // The list has 102 lines: a "//" line, the version line, and one line for each of the 100
  // records. Record 5 is therefore memo[7].
  ASSERT_EQ(memo.size(), 102);
  EXPECT_EQ(memo[1], "//gate.bmd 97->99B+");
  EXPECT_TRUE(memo[7].startsWith("5 ")) << memo[7].toStdString();
  EXPECT_TRUE(memo[7].contains(" 300 "));
  const std::string list = ottest::ReadFile(dir.File("gate.txt"));
  EXPECT_EQ(list.substr(0, 2), "//");
  // The file on disk uses CRLF line ends, unlike the memo, which is split on '\n'.
  EXPECT_NE(list.find("\r\n//gate.bmd 97->99B+\r\n"), std::string::npos);
}

TEST(MainForm, OpenSaysInTheStatusBarWhatThePageCannotShow) {
  ottest::TempDir dir;
  Window w;
  // A message file whose second text holds a zero byte (stored as the message key).
  std::string wtf(28, 'h');
  for (const std::string& text : {std::string("ok"), std::string("ab\0cd", 5)}) {
    wtf += std::string{'\x01', '\x02', static_cast<char>(text.size()), '\0'};
    wtf += ottest::MessageKeyed(text);
  }
  ottest::WriteFile(dir.File("Message.wtf"), wtf);
  w.port.answers = {dir.File("Message.wtf")};
  w.Find<QAction>("Open1")->trigger();
  EXPECT_EQ(w.pages()->currentIndex(), ot::kMessagePage);
  EXPECT_TRUE(w.port.messages.empty());
  // The zero byte is reported in the status bar only; no message box appears.
  EXPECT_TRUE(w.StatusMessage().contains(U("第2条信息(共1条)的文本中含有零字节")))
      << w.StatusMessage().toStdString();

  // The next Open of a file without such texts takes the note away.
  w.port.answers = {WriteGate(dir, std::string(900, '\0'))};
  w.Find<QAction>("Open1")->trigger();
  EXPECT_EQ(w.pages()->currentIndex(), ot::kGatePage);
  // The status message is cleared completely, not just replaced.
  EXPECT_EQ(w.StatusMessage(), QString());
}

// A bad number stops Save and shows its cell, Export converts nothing, a hexadecimal value saves,
// and a text list that cannot be created is reported as an error.
TEST(MainForm, BadNumberCellShowsTheErrorAndTheWindowStaysUsable) {
  ottest::TempDir dir;
  Window w;
  const std::string plain = ottest::PatternBytes(900, 3);
  w.port.answers = {WriteGate(dir, plain)};
  w.form.OpenBtnClick();
  GridView* view = w.PageAt(ot::kGatePage)->view();
  QAbstractItemModel* model = view->model();
  // setData accepts any text in a number cell; the conversion happens only at save.
  ASSERT_TRUE(model->setData(model->index(2, 4), "abc"));

  // Asked first about the number Save would stop at; told to save all the same.
  w.port.answers = {dir.File("out.bmd")};
  // The queued answer to the question Save asks about the bad number. Even when told to go on,
  // Save stops with the conversion error and writes no file.
  w.port.questionAnswers = {1};
  QTest::mouseClick(w.Find<QToolButton>("SaveBtn"), Qt::LeftButton);
  EXPECT_EQ(w.port.questions.size(), 1u);
  ASSERT_EQ(w.port.errors.size(), 1u);
  EXPECT_EQ(w.port.errors[0], "'abc' is not a valid integer value.");
  EXPECT_FALSE(ottest::FileExists(dir.File("out.bmd")));
  // The failed save makes the bad cell the current one.
  EXPECT_EQ(view->currentIndex(), model->index(2, 4));  // the bad cell is shown
  EXPECT_TRUE(w.form.isVisible());

  // Export on the gate page writes a text list, which converts nothing.
  w.port.answers = {dir.File("gate.txt")};
  QTest::mouseClick(w.Find<QToolButton>("ExportBtn"), Qt::LeftButton);
  // Export leaves the error count at 1 and still writes the file.
  EXPECT_EQ(w.port.errors.size(), 1u);
  EXPECT_TRUE(ottest::FileExists(dir.File("gate.txt")));

  // "$1F" is read as hexadecimal 0x1F. Model row 2, column 4 is plain byte 2*9 + 3 = 21, which the
  // expected bytes set below.
  ASSERT_TRUE(model->setData(model->index(2, 4), "$1F"));
  w.port.answers = {dir.File("out.bmd")};
  w.Find<QAction>("Save1")->trigger();
  // This save asks nothing and adds no error.
  EXPECT_EQ(w.port.errors.size(), 1u);
  std::string expected = plain;
  expected[2 * 9 + 3] = 0x1F;
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::Scramble(expected, 0, 900, 9));

  // A text list that cannot be created is reported the same way.
  w.port.answers = {dir.File("missing/gate.txt")};
  QTest::mouseClick(w.Find<QToolButton>("ExportBtn"), Qt::LeftButton);
  ASSERT_EQ(w.port.errors.size(), 2u);
  // The error names the whole path, as "Cannot create file <path>.".
  EXPECT_EQ(w.port.errors[1], QString::fromStdString("Cannot create file " + dir.File("missing/gate.txt") + "."));
}

// Edits reach the core grid only through an edit sink, and only when the text fits code page 936.
// Closing an editor without a change keeps bytes that do not decode, and the model follows row
// count changes only on refresh.
TEST(GridModel, EncodesTypedTextAndKeepsUneditedBytes) {
  // 3 columns by 4 rows, with row 0 holding the titles, so the model shows 3 rows.
  ot::StringGrid grid(3, 4);
  grid.Cells(1, 0) = Gbk("标题");
  grid.Cells(1, 1) = "\xFF\xFE" + Gbk("名");  // does not decode
  grid.Cells(2, 1) = "12";
  GridModel model(&grid, true);
  int refusals = 0;
  // refused fires only for text that code page 936 cannot hold. The edit turned down earlier for
  // lack of a sink does not fire it, which is why the count is 1 after the emoji.
  QObject::connect(&model, &GridModel::refused, [&](const QString&) { ++refusals; });
  // Without a history to take it, no edit reaches a cell.
  EXPECT_FALSE(model.setData(model.index(0, 2), U("34")));
  EXPECT_EQ(grid.Cells(2, 1), "12");
  // Every edit is a step of the history, and undone with it.
  QUndoStack history;
  // Each edit's changes become one CellChangeCommand. QUndoStack::push runs the command's redo,
  // which writes the cell, so the change lands as it is pushed.
  model.setEditSink([&](std::vector<ot::CellChange> changes) {
    history.push(new CellChangeCommand(&model, std::move(changes), U("编辑单元格")));
  });
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), U("标题"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), U("标题"));
  const QModelIndex odd = model.index(0, 1);
  // Two bytes that do not decode show as two replacement characters before the decodable part.
  EXPECT_EQ(odd.data().toString(), U("\uFFFD\uFFFD名"));
  // Writing back the shown text unchanged returns true but keeps the original bytes, so an
  // unedited cell loses nothing to the lossy decode.
  EXPECT_TRUE(model.setData(odd, odd.data()));  // an editor closed without a change
  EXPECT_EQ(grid.Cells(1, 1), "\xFF\xFE" + Gbk("名"));
  EXPECT_FALSE(model.setData(model.index(0, 2), U("表😀")));  // not in code page 936
  EXPECT_EQ(grid.Cells(2, 1), "12");
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(model.setData(model.index(0, 2), U("表格")));
  EXPECT_EQ(grid.Cells(2, 1), Gbk("表格"));
  // Only the accepted edit is on the stack; the unchanged write and the refused one pushed
  // nothing.
  EXPECT_EQ(history.count(), 1);
  history.undo();
  EXPECT_EQ(grid.Cells(2, 1), "12");
  history.redo();
  EXPECT_EQ(grid.Cells(2, 1), Gbk("表格"));
  EXPECT_FALSE(model.setData(model.index(0, 0), "9"));  // the number column is fixed
  EXPECT_EQ(grid.Cells(0, 1), "");

  // The core grid changes size in a command; the model follows on refresh only.
  grid.SetRowCount(2);
  // Until refresh, the model keeps its old 3 rows, and the row now missing from the core grid
  // reads as an empty QVariant.
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(2, 1).data(), QVariant());
  model.refresh();
  // After refresh, 2 core rows give 1 model row.
  EXPECT_EQ(model.rowCount(), 1);

  GridModel fixed(&grid, false);
  // A model built with false refuses every edit even though the core grid holds data.
  EXPECT_FALSE(fixed.setData(fixed.index(0, 2), "x"));
  EXPECT_EQ(grid.Cells(2, 1), Gbk("表格"));
}

// On the text page, a press on a data cell of column 1 copies it into TextEdit and enables
// TextModBtn, which writes the edit back. Presses elsewhere on this grid, or on other grids, do
// not pick.
TEST(MainForm, PickAndCorrectOnTheTextPage) {
  Window w;
  ot::TEditorState& state = w.form.state();
  // Core row r holds a text containing r, so each pick can be told apart.
  for (int r = 1; r < state.TextStrGrid.RowCount(); ++r)
    state.TextStrGrid.Cells(1, r) = Gbk("第") + std::to_string(r) + Gbk("行");
  w.form.refreshFromState();
  w.ShowPage(ot::kTextPage);
  GridView* view = w.PageAt(ot::kTextPage)->view();
  QLineEdit* edit = w.Find<QLineEdit>("TextEdit");
  QPushButton* button = w.Find<QPushButton>("TextModBtn");

  // Press takes the column and the core row, so core row 3 shows the text for 3.
  Press(view, 1, 3);
  EXPECT_EQ(edit->text(), U("第3行"));
  EXPECT_TRUE(button->isEnabled());
  // Presses on the number column, the title row (which sorts the view) and right of the last
  // column are refused; a pick in the sorted view picks the record under the cell.
  Press(view, 0, 5);
  const QHeaderView* header = view->horizontalHeader();
  QTest::mousePress(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
  // The viewport must be wider than both columns (35 + 579) plus a margin, so a point 2 pixels
  // from its right edge lies past the last column.
  ASSERT_GT(view->viewport()->width(), 35 + 579 + 4);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 2, 30));
  EXPECT_EQ(edit->text(), U("第3行"));
  // The pick from row 3 is still held in TextCell.
  EXPECT_EQ(state.TextCell.Row, 3);
  // Any mouse button picks.
  Press(view, 1, 4, Qt::RightButton);
  EXPECT_EQ(edit->text(), U("第4行"));

  Type(edit, U("新的正文"));
  // Typing updates the core edit box at once, as code page 936 bytes.
  EXPECT_EQ(state.TextEdit, Gbk("新的正文"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(state.TextStrGrid.Cells(1, 4), Gbk("新的正文"));
  EXPECT_EQ(view->gridModel()->cellIndex(1, 4).data().toString(), U("新的正文"));

  // Text that code page 936 cannot hold is not written.
  Type(edit, U("表😀"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(state.TextStrGrid.Cells(1, 4), Gbk("新的正文"));
  // A refused correction leaves the cell unchanged and puts a note in the status bar.
  EXPECT_FALSE(w.StatusMessage().isEmpty());

  // Presses on the other grids have no effect of their own.
  w.ShowPage(ot::kGatePage);
  Press(w.PageAt(ot::kGatePage)->view(), 2, 2);
  w.ShowPage(ot::kSkillPage);
  Press(w.PageAt(ot::kSkillPage)->view(), 2, 2);
  // Presses on the gate and skill grids leave the text pick where it was and enable none of the
  // correction buttons.
  EXPECT_EQ(state.TextCell.Row, 4);
  EXPECT_FALSE(w.Find<QPushButton>("GateModBtn")->isEnabled());
  EXPECT_FALSE(w.Find<QPushButton>("SkillModBtn")->isEnabled());
  EXPECT_FALSE(w.Find<QPushButton>("SlideModBtn")->isEnabled());
}

// On the slide page, only a press on column 3 picks a cell. The grid cannot be edited in place, so
// changes go through SlideEdit and its button.
TEST(MainForm, PickAndCorrectOnTheSlidePage) {
  Window w;
  ot::TEditorState& state = w.form.state();
  for (int r = 1; r < state.SlideStrGrid.RowCount(); ++r)
    for (int c = 1; c < 4; ++c) state.SlideStrGrid.Cells(c, r) = std::to_string(c) + ":" + std::to_string(r);
  w.form.refreshFromState();
  w.ShowPage(ot::kSlidePage);
  GridView* view = w.PageAt(ot::kSlidePage)->view();
  QLineEdit* edit = w.Find<QLineEdit>("SlideEdit");
  QPushButton* button = w.Find<QPushButton>("SlideModBtn");
  EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);

  // Presses on columns 1 and 2 pick nothing: the edit stays empty and the button stays disabled.
  Press(view, 1, 2);
  Press(view, 2, 2);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(edit->text(), "");
  Press(view, 3, 6);
  EXPECT_EQ(edit->text(), "3:6");
  EXPECT_TRUE(button->isEnabled());
  Type(edit, U("幻灯片文字"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(state.SlideStrGrid.Cells(3, 6), Gbk("幻灯片文字"));
  // Core row 6 is model row 5, so the correction shows there.
  EXPECT_EQ(view->model()->index(5, 3).data().toString(), U("幻灯片文字"));
  EXPECT_FALSE(w.Find<QPushButton>("TextModBtn")->isEnabled());
}

TEST(MainForm, TextTableThroughPickCorrectAndSave) {
  ottest::TempDir dir;
  Window w;
  ot::TEditorState& state = w.form.state();
  // 1500 records of 300 bytes each. Every record starts with its text and is zero-filled to its
  // end.
  std::string plain(450000, '\0');
  for (int k = 0; k < 1500; ++k) {
    const std::string text = Gbk("第") + std::to_string(k) + Gbk("条");
    plain.replace(size_t(k) * 300, text.size(), text);
  }
  const std::string path = dir.File("Text.bmd");
  // The file is the plain records scrambled in 300-byte records.
  ottest::WriteFile(path, ottest::Scramble(plain, 0, plain.size(), 300));
  w.port.answers = {path};
  w.form.OpenBtnClick();
  ASSERT_TRUE(w.port.messages.empty());
  ASSERT_EQ(w.pages()->currentIndex(), ot::kTextPage);
  QCoreApplication::processEvents();
  GridView* view = w.PageAt(ot::kTextPage)->view();
  ASSERT_EQ(view->model()->rowCount(), 1500);

  // Records begin at core row 1, so core row 3 is record 2.
  Press(view, 1, 3);
  QLineEdit* edit = w.Find<QLineEdit>("TextEdit");
  EXPECT_EQ(edit->text(), U("第2条"));
  // Save passes every text through the edit box: afterwards it shows the last one, and
  // "修正" without a new pick writes that into the picked cell.
  w.port.answers = {dir.File("out.bmd")};
  w.Find<QAction>("Save1")->trigger();
  EXPECT_TRUE(w.port.errors.empty());
  // Saving without any change writes the opened file back byte for byte.
  EXPECT_EQ(ottest::ReadFile(dir.File("out.bmd")), ottest::ReadFile(path));
  EXPECT_EQ(edit->text(), U("第1499条"));
  QTest::mouseClick(w.Find<QPushButton>("TextModBtn"), Qt::LeftButton);
  EXPECT_EQ(view->model()->index(2, 1).data().toString(), U("第1499条"));

  // The picked cell survives another Open: "修正" writes into the same place of the new rows.
  // The change is not saved, so Open asks first.
  w.port.answers = {path};
  // The queued Discard lets Open go on after its question; unsavedAsked records the file name it
  // asked about.
  w.port.unsavedAnswers = {UnsavedAnswer::Discard};
  w.form.OpenBtnClick();
  EXPECT_EQ(w.port.unsavedAsked, std::vector<QString>{U("Text.bmd")});
  // After the reopen, model row 2 shows record 2 again.
  EXPECT_EQ(view->model()->index(2, 1).data().toString(), U("第2条"));
  Type(edit, U("改过的"));
  QTest::mouseClick(w.Find<QPushButton>("TextModBtn"), Qt::LeftButton);
  // The pick, core row 3, survived the Open, and the correction lands there.
  EXPECT_EQ(state.TextStrGrid.Cells(1, 3), Gbk("改过的"));
}

// Restores an environment variable and the current folder at the end of a test.
class EnvGuard {
 public:
  // Saves PATH and the current folder as the guard is built. The destructor restores both and
  // unsets OT_COMPANION_OUT, so the test's changes are undone even when an ASSERT returns early.
  EnvGuard() : path_(qgetenv("PATH")), cwd_(QDir::currentPath()) {}
  ~EnvGuard() {
    qputenv("PATH", path_);
    qunsetenv("OT_COMPANION_OUT");
    QDir::setCurrent(cwd_);
  }

 private:
  QByteArray path_;
  QString cwd_;
};

// The companion button reports in the status bar when its program cannot be found or the data
// folder is missing. Otherwise it starts the program with the data folder as its working folder.
TEST(MainForm, CompanionEditorStartsInTheDataDirectory) {
  ottest::TempDir dir;
  // Declared after dir, so it is destroyed first: the folder and PATH are restored before the
  // temporary folder goes away.
  EnvGuard guard;
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
  ASSERT_EQ(mkdir(dir.File("bin").c_str(), 0700), 0);
  // PATH holds only the empty bin folder, so the first lookup fails.
  qputenv("PATH", QByteArray::fromStdString(dir.File("bin")));
  Window w;
  QPushButton* companion = w.Find<QPushButton>("OpenCompanionBtn");

  QTest::mouseClick(companion, Qt::LeftButton);  // not found on the PATH nor beside the editor
  EXPECT_TRUE(w.StatusMessage().contains("Quillon.exe")) << w.StatusMessage().toStdString();

  const std::string program = dir.File("bin/Quillon.exe");
  // A script named Quillon.exe that writes its working folder into the file named by
  // OT_COMPANION_OUT.
  ottest::WriteFile(program, "#!/bin/sh\npwd > \"$OT_COMPANION_OUT\"\n");
  // The executable bits are needed for the launch to succeed.
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  qputenv("OT_COMPANION_OUT", QByteArray::fromStdString(dir.File("cwd.txt")));
  w.form.statusBar()->clearMessage();
  QTest::mouseClick(companion, Qt::LeftButton);  // the data directory does not exist
  EXPECT_TRUE(w.StatusMessage().contains("Quillon.exe"));

  ASSERT_EQ(mkdir(dir.File("data").c_str(), 0700), 0);
  w.form.statusBar()->clearMessage();
  QTest::mouseClick(companion, Qt::LeftButton);
  // An empty status message means the launch went through.
  EXPECT_TRUE(w.StatusMessage().isEmpty()) << w.StatusMessage().toStdString();
  // The program runs on its own; this waits up to 20 seconds for its output file to exist and hold
  // text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ottest::FileExists(dir.File("cwd.txt")) &&
                                           !ottest::ReadFile(dir.File("cwd.txt")).empty(); },
                              20000));
  // Compared with the data folder's canonical path plus the newline pwd prints, so symbolic links
  // in the temporary path cannot cause a mismatch.
  EXPECT_EQ(ottest::ReadFile(dir.File("cwd.txt")), QDir(QString::fromStdString(dir.File("data"))).canonicalPath().toStdString() + "\n");
}

}  // namespace
