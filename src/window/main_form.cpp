// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <functional>

#include "frame/cell_editing.h"
#include "frame/errors.h"
#include "frame/stored_values.h"
#include "frame/version.h"
#include "window/cell_list_dock.h"
#include "window/colours.h"
#include "window/command_port.h"
#include "window/file_open.h"
#include "window/find_bar.h"
#include "window/named.h"
#include "window/qt_port.h"
#include "window/recent_places.h"
#include "window/record_panel.h"
#include "window/shortcuts_dialog.h"
#include "window/table_page.h"
#include "window/texts.h"

namespace {

// The design size of the client area. The constructor takes the height as it stands and adds the
// menu bar's height to it; it widens the width only when PageC's tab strip needs more room.
constexpr int kDesignWidth = 667;
constexpr int kDesignHeight = 523;  // the client area below the menu
// Room beside the tabs, so that the last one never touches the window's edge.
constexpr int kTabStripSpare = 8;

// Status panel 0's text, which FormCreate puts into the state when the window is created.
const QString kCreditText = QStringLiteral("Orvel Tarn 开发组");
// Status panel 1's text whenever the page in front has no file: at creation, on the About page and
// on a table page that nothing has been opened on.
const QString kWelcomeText = QStringLiteral("欢迎使用 Orvel Tarn Client Tools");
// Looked up first on the search path and then in the application's own folder, by
// OpenCompanionBtnClick.
const QString kCompanionProgram = QStringLiteral("Quillon.exe");
// Added below the file name in a tab's tooltip by showPageFiles while that page has unsaved
// changes.
const QString kUnsavedTip = QStringLiteral("有未保存的修改");

}  // namespace

// Returns a function-local static that is built on the first call and lives until the program
// ends, so the returned reference stays valid. The About page converts each line with Utf8 and
// joins the lines with newlines.
const std::vector<std::string>& TMainForm::AboutLines() {
  static const std::vector<std::string> kLines = {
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
  return kLines;
}

// The order of the steps matters. buildActions comes before buildPages because the pages look up
// the Copy1, Paste1, Clear1 and LongText1 actions by name. The status bar panels and memoTxt_ have
// to exist before FormCreate, because refreshFromState writes into them.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), qtPort_(std::make_unique<QtUserPort>(this)) {
  // port_ starts on the built-in Qt port. setPort and openFile may point it elsewhere, but every
  // path falls back to a real port, so port() never dereferences null.
  port_ = qtPort_.get();
  Named(this, "TMainForm");
  // The placeholder shows a mark while any page has unsaved changes.
  setWindowTitle(Utf8(ot::kWindowCaption) + QStringLiteral("[*]"));
  // The undo group must exist before buildActions creates the Undo and Redo actions from it, and
  // before each TablePage receives it.
  undoGroup_ = new QUndoGroup(this);
  buildActions();
  buildPages();

  auto* bar = Named(new QStatusBar(this), "StatusBar1");
  setStatusBar(bar);
  // panels_[i] mirrors state_.StatusPanels[i]. refreshFromState copies each entry into its label
  // and tooltip.
  panels_[0] = Named(new QLabel(bar), "StatusPanel0");
  panels_[0]->setFixedWidth(150);
  panels_[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panels_[1] = Named(new QLabel(bar), "StatusPanel1");
  panels_[1]->setMinimumWidth(200);
  // A long path must not widen the window; the panel shows the end of it.
  panels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar->addWidget(panels_[0]);
  bar->addWidget(panels_[1], 1);
  // Permanent widgets sit at the right of the bar, and temporary messages do not cover them.
  // compareStatus_ stays hidden until updateCompareStatus finds the page in front comparing
  // against another file.
  compareStatus_ = Named(new QLabel(bar), "CompareStatus");
  bar->addPermanentWidget(compareStatus_);
  compareStatus_->hide();
  // updateWhere fills both labels from the active page. Until they exist it returns early.
  figures_ = Named(new QLabel(bar), "SelectionFigures");
  where_ = Named(new QLabel(bar), "CellWhere");
  bar->addPermanentWidget(figures_);
  bar->addPermanentWidget(where_);

  // The dock starts hidden. updateRecordView does nothing while it is hidden, so visibilityChanged
  // refreshes its contents whenever it appears, and shareDockRoom then splits the space with the
  // compare dock.
  recordDock_ = Named(new QDockWidget(QStringLiteral("记录检查器"), this), "RecordDock");
  recordDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
  recordPanel_ = new RecordPanel(recordDock_);
  recordDock_->setWidget(recordPanel_);
  addDockWidget(Qt::BottomDockWidgetArea, recordDock_);
  recordDock_->hide();
  connect(recordDock_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
    updateRecordView();
    if (shown) shareDockRoom();
  });
  // The dock's own toggle action serves as the menu item. It is also added to the window, so
  // Ctrl+R works even when the Edit menu cannot be found.
  QAction* recordAction = recordDock_->toggleViewAction();
  recordAction->setObjectName(QStringLiteral("RecordView1"));
  recordAction->setText(QStringLiteral("Record Inspector"));
  recordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  // Finds the menu by the object name that buildActions gave it.
  if (QMenu* edit = menuBar()->findChild<QMenu*>(QStringLiteral("Edit1"))) edit->addAction(recordAction);
  addAction(recordAction);

  // Puts the starting values into state_ and pushes them into the widgets. It has to run after the
  // status bar and the pages exist.
  FormCreate();
  // A dropped path goes through openPath, so a dropped folder opens as a folder and anything else
  // opens as a file.
  new FileDropOpener(this, [this](const QString& file) { openPath(file); });
  // The window opens at its design size, widened until every tab of PageC shows (the tab
  // captions are wider in most fonts than in the design's).
  const int tabs = pageC_->tabBar()->sizeHint().width() + 2 * pageC_->style()->pixelMetric(
                                                                 QStyle::PM_DefaultFrameWidth);
  // For example, a tab bar hint of 700 with a frame width of 2 gives 704, plus 8 spare makes 712,
  // which is more than 667, so the window opens 712 wide.
  resize(std::max(kDesignWidth, tabs + kTabStripSpare),
         kDesignHeight + menuBar()->sizeHint().height());
  // A fixed starting position. setSettings may later restore a saved geometry over both the
  // position and the size.
  move(254, 196);
}

TMainForm::~TMainForm() {
  // Children signal while they are torn down (histories their clean state, the record dock
  // its visibility), when this window is no longer whole: nobody here listens then.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  // The views read the state while they are torn down; they go before it does.
  delete pageC_;
  // Once nulled, pageInFront and tablePage return null for any call made during the rest of the
  // teardown.
  pageC_ = nullptr;
}

void TMainForm::FormCreate() {
  // The core state already holds what creating the window sets: every grid's titles, the
  // notes of the edit boxes and the eight disabled "修正" buttons.
  state_.DataDir = QDir::currentPath().toStdString() + "/data";
  // The About page is in front at start, and refreshFromState selects its tab.
  state_.ActivePageIndex = ot::kAboutPage;
  state_.StatusPanels[0] = kCreditText.toStdString();
  state_.StatusPanels[1] = kWelcomeText.toStdString();
  refreshFromState();
}

// A null port restores the built-in Qt port. Every table page is given the same port. The About
// page is not a TablePage, so it is skipped.
void TMainForm::setPort(WindowPort* port) {
  port_ = port ? port : qtPort_.get();
  for (int page = 0; page < ot::kPageCount; ++page)
    if (TablePage* p = tablePage(page)) p->setPort(port_);
}

WindowPort& TMainForm::port() { return *port_; }

void TMainForm::buildActions() {
  const QIcon openIcon(QStringLiteral(":/open.png"));
  const QIcon saveIcon(QStringLiteral(":/save.png"));
  const QIcon aboutIcon(QStringLiteral(":/about.png"));
  const QIcon exitIcon(QStringLiteral(":/exit.png"));
  const QIcon exportIcon(QStringLiteral(":/export.png"));

  // ActionList1.
  auto* open = new QAction(openIcon, QStringLiteral("Open"), this);
  // Open and Save are source actions. The menu items built by the item helper forward to them and
  // copy their enabled state.
  open->setObjectName(QStringLiteral("Open"));
  connect(open, &QAction::triggered, this, &TMainForm::OpenBtnClick);
  auto* save = new QAction(saveIcon, QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("Save"));
  connect(save, &QAction::triggered, this, &TMainForm::SaveBtnClick);
  // Exit has no handler, so it stays disabled, and so do its menu item and Ctrl+X; the window
  // is closed with its close box.
  auto* exit = new QAction(QStringLiteral("Exit"), this);
  exit->setObjectName(QStringLiteral("Exit"));
  exit->setEnabled(false);
  auto* about = new QAction(aboutIcon, QStringLiteral("About"), this);
  about->setObjectName(QStringLiteral("AboutAct"));
  connect(about, &QAction::triggered, this, &TMainForm::About1Click);

  // ToolBar1: images only, hints as tooltips.
  auto* tools = Named(new QToolBar(this), "ToolBar1");
  tools->setMovable(false);
  tools->setFloatable(false);
  tools->setIconSize(QSize(16, 16));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tools->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, tools);
  // Each toolbar action is named after the button with "Action" added, and its tool button widget
  // takes the plain name. The slot may be a member pointer or a lambda.
  auto button = [&](const char* name, const QIcon& icon, const QString& hint, auto slot) {
    QAction* a = tools->addAction(icon, hint);
    a->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, slot);
    Named(tools->widgetForAction(a), name);
  };
  button("OpenBtn", openIcon, QStringLiteral("打开"), &TMainForm::OpenBtnClick);
  button("SaveBtn", saveIcon, QStringLiteral("保存"), &TMainForm::SaveBtnClick);
  tools->addSeparator();
  button("ExportBtn", exportIcon, QStringLiteral("导出到文本Txt"), &TMainForm::ExportBtnClick);
  tools->addSeparator();
  // The About button triggers the About action instead of calling About1Click directly, so the
  // button and the menu item share a single path.
  button("AboutBtn", aboutIcon, QStringLiteral("关于"), [about] { about->trigger(); });

  // MainMenu1: each item takes caption and enabled state from its action.
  QMenuBar* menu = Named(menuBar(), "MainMenu1");
  // Creates a separate menu action that forwards triggered to the source action. It copies the
  // source's enabled state and caption now and whenever the source reports a change. Adding it to
  // the window keeps its shortcut active while the menu is closed.
  auto item = [this](QMenu* parent, const char* name, QAction* action, const QIcon& icon,
                     const QKeySequence& key) {
    QAction* it = parent->addAction(icon, action->text());
    it->setObjectName(QString::fromLatin1(name));
    it->setShortcut(key);
    it->setEnabled(action->isEnabled());
    connect(it, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::changed, it, [it, action] {
      it->setEnabled(action->isEnabled());
      it->setText(action->text());
    });
    addAction(it);
  };
  QMenu* file = Named(menu->addMenu(QStringLiteral("&File")), "File1");
  item(file, "Open1", open, openIcon, QKeySequence(Qt::CTRL | Qt::Key_O));
  item(file, "Save1", save, saveIcon, QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addSeparator();
  // A menu action that is connected straight to its slot and added to the window, so its keys work
  // anywhere in the window. The action is returned so that callers can change it further.
  auto plain = [this](QMenu* parent, const char* name, const QString& text, auto slot,
                      const QList<QKeySequence>& keys = {}) {
    QAction* a = parent->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  // A client folder: every table of a folder at once, and every changed page saved at once.
  plain(file, "OpenFolder1", QStringLiteral("Open Folder…"), &TMainForm::OpenFolderClick,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
  plain(file, "SaveAll1", QStringLiteral("Save All"), &TMainForm::SaveAllClick,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  // Filled from the settings. It is rebuilt when setSettings runs, when a place is remembered and
  // when the list is cleared.
  recentMenu_ = Named(file->addMenu(QStringLiteral("Recent")), "Recent1");
  updateRecentMenu();
  file->addSeparator();
  // The actions the page in front performs.
  auto paged = [&](QMenu* parent, const char* name, const QString& text, PageAction action,
                   const QList<QKeySequence>& keys = {}) {
    QAction* a = plain(parent, name, text, [this, action] { perform(action); }, keys);
    pageActions_.emplace_back(action, a);
    return a;
  };
  paged(file, "ExportCsv1", QStringLiteral("Export Grid as CSV..."), PageAction::ExportCsv);
  paged(file, "ImportCsv1", QStringLiteral("Import Grid from CSV..."), PageAction::ImportCsv);
  paged(file, "ExportSheet1", QStringLiteral("Export Grid as Spreadsheet…"), PageAction::ExportSheet);
  paged(file, "ImportSheet1", QStringLiteral("Import Grid from Spreadsheet…"), PageAction::ImportSheet);
  file->addSeparator();
  paged(file, "CompareWith1", QStringLiteral("Compare with…"), PageAction::CompareWith);
  paged(file, "NextDifference1", QStringLiteral("Next Difference"), PageAction::NextDifference,
        {QKeySequence(Qt::Key_F7)});
  paged(file, "PreviousDifference1", QStringLiteral("Previous Difference"), PageAction::PreviousDifference,
        {QKeySequence(Qt::SHIFT | Qt::Key_F7)});
  paged(file, "EndCompare1", QStringLiteral("End compare"), PageAction::EndCompare);
  file->addSeparator();
  item(file, "Exit1", exit, exitIcon, QKeySequence(Qt::CTRL | Qt::Key_X));

  // Edit: the history of the active page's grid, the clipboard, find and go to.
  QMenu* edit = Named(menu->addMenu(QStringLiteral("&Edit")), "Edit1");
  // Actions made by the group follow its active stack, which the tab-change handler sets to the
  // page's undo stack or to none.
  QAction* undo = undoGroup_->createUndoAction(this, QStringLiteral("Undo"));
  undo->setObjectName(QStringLiteral("Undo1"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = undoGroup_->createRedoAction(this, QStringLiteral("Redo"));
  redo->setObjectName(QStringLiteral("Redo1"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  addAction(undo);
  addAction(redo);
  edit->addSeparator();
  // These three keep their keys for the grids: the edit boxes have their own copy and paste.
  for (QAction* a :
       {paged(edit, "Copy1", QStringLiteral("Copy"), PageAction::Copy, {QKeySequence::Copy}),
        paged(edit, "Paste1", QStringLiteral("Paste"), PageAction::Paste, {QKeySequence::Paste}),
        paged(edit, "Clear1", QStringLiteral("Clear"), PageAction::Clear, {QKeySequence(Qt::Key_Delete)})}) {
    // Taking the action off the window stops it from firing window-wide. Under WidgetShortcut its
    // key then works only in a widget that holds the action, and each page receives these actions
    // through setGridActions.
    removeAction(a);
    a->setShortcutContext(Qt::WidgetShortcut);
  }
  edit->addSeparator();
  QAction* find = paged(edit, "Find1", QStringLiteral("Find and Replace..."), PageAction::ShowFind,
                        {QKeySequence(Qt::CTRL | Qt::Key_F)});
  // This runs alongside the page's own ShowFind action: it opens the find bar and counts the
  // matches at once.
  connect(find, &QAction::triggered, this, [this] {
    findBar_->activate();
    countMatches();
  });
  paged(edit, "FindNext1", QStringLiteral("Find Next"), PageAction::FindNext, {QKeySequence(Qt::Key_F3)});
  paged(edit, "FindPrevious1", QStringLiteral("Find Previous"), PageAction::FindPrevious,
        {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
  paged(edit, "GoToRow1", QStringLiteral("Go to Row..."), PageAction::GoToRow,
        {QKeySequence(Qt::CTRL | Qt::Key_G)});
  paged(edit, "GoToReference1", QStringLiteral("Go to Referenced Record"), PageAction::GoToReference,
        {QKeySequence(Qt::Key_F12)});
  paged(edit, "FindReferrers1", QStringLiteral("Find References to Record"), PageAction::FindReferrers,
        {QKeySequence(Qt::SHIFT | Qt::Key_F12)});
  // Back and Forward are not page actions. They move across pages through history_, and
  // updateHistoryActions enables them.
  back_ = plain(edit, "Back1", QStringLiteral("Back"), [this] { goBack(true); },
                {QKeySequence(Qt::ALT | Qt::Key_Left)});
  forward_ = plain(edit, "Forward1", QStringLiteral("Forward"), [this] { goBack(false); },
                   {QKeySequence(Qt::ALT | Qt::Key_Right)});
  // Sets the starting enabled state of Back and Forward from the history, which is empty at
  // creation.
  updateHistoryActions();
  paged(edit, "NextMark1", QStringLiteral("Next Marked Cell"), PageAction::NextMark, {QKeySequence(Qt::Key_F8)});
  paged(edit, "PreviousMark1", QStringLiteral("Previous Marked Cell"), PageAction::PreviousMark,
        {QKeySequence(Qt::SHIFT | Qt::Key_F8)});
  paged(edit, "ClearFilters1", QStringLiteral("Clear All Filters"), PageAction::ClearFilters);
  edit->addSeparator();
  paged(edit, "InsertEntryBefore1", QStringLiteral("Insert Entry Before"), PageAction::InsertEntryBefore);
  paged(edit, "InsertEntryAfter1", QStringLiteral("Insert Entry After"), PageAction::InsertEntryAfter);
  paged(edit, "DeleteEntries1", QStringLiteral("Delete Selected Entries"), PageAction::DeleteEntries);
  edit->addSeparator();
  paged(edit, "FillDown1", QStringLiteral("Fill Down"), PageAction::FillDown, {QKeySequence(Qt::CTRL | Qt::Key_D)});
  // Ctrl+R opens the record inspector; Ctrl+Shift+R is its neighbour and free.
  paged(edit, "FillRight1", QStringLiteral("Fill Right"), PageAction::FillRight,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
  paged(edit, "FillSeries1", QStringLiteral("Fill Series..."), PageAction::FillSeries);
  // F2 belongs to the grids (as their edit key did), where a text cell opens its editor.
  QAction* longText = paged(edit, "LongText1", QStringLiteral("Edit Long Text..."), PageAction::EditLongText,
                            {QKeySequence(Qt::Key_F2)});
  // The same mechanism as Copy, Paste and Clear: the key works only in widgets that receive the
  // action through setGridActions.
  removeAction(longText);
  longText->setShortcutContext(Qt::WidgetShortcut);
  QMenu* view = Named(menu->addMenu(QStringLiteral("&View")), "View1");
  paged(view, "FreezeColumns1", QStringLiteral("Freeze Columns Up to Here"), PageAction::FreezeColumns);
  paged(view, "UnfreezeColumns1", QStringLiteral("Unfreeze Columns"), PageAction::UnfreezeColumns);
  view->addSeparator();
  paged(view, "ResetColumns1", QStringLiteral("Reset Columns"), PageAction::ResetColumns);
  // Help's own shortcut Ctrl+A does nothing, so it is left to the edit boxes and grids
  // (select all) instead of being taken by the menu.
  QMenu* help = Named(menu->addMenu(QStringLiteral("&Help")), "Help1");
  item(help, "About1", about, aboutIcon, QKeySequence(Qt::CTRL | Qt::Key_H));
  help->addSeparator();
  plain(help, "KeyboardShortcuts1", QStringLiteral("Keyboard Shortcuts"), [this] { ShowShortcuts(this); });
}

void TMainForm::buildPages() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Scroll buttons and no elision keep every caption whole. The constructor sizes the window from
  // the resulting tab bar hint.
  pageC_ = Named(new QTabWidget(central), "PageC");
  pageC_->setUsesScrollButtons(true);
  pageC_->setElideMode(Qt::ElideNone);
  column->addWidget(pageC_, 1);
  // Lies below the tabs and stays hidden until it is activated. Each request it makes runs as a
  // page action on the front page, with findRequest reading the bar's fields.
  findBar_ = new FindBar(central);
  findBar_->hide();
  column->addWidget(findBar_);
  connect(findBar_, &FindBar::findRequested, this,
          [this](bool forward) { perform(forward ? PageAction::FindNext : PageAction::FindPrevious); });
  connect(findBar_, &FindBar::replaceRequested, this, [this] { perform(PageAction::Replace); });
  connect(findBar_, &FindBar::replaceAllRequested, this, [this] { perform(PageAction::ReplaceAll); });
  connect(findBar_, &FindBar::findAllRequested, this, [this] { perform(PageAction::FindAll); });
  connect(findBar_, &FindBar::criteriaChanged, this, &TMainForm::countMatches);
  setCentralWidget(central);
  // Tabs are added in page order, so a tab's index equals its page index. state_.ActivePageIndex
  // is used directly as a tab widget index everywhere in the file.
  for (int index = 0; index < ot::kPageCount; ++index) {
    const PageDesign& design = PageDesignOf(index);
    // What every page says and asks for.
    auto listen = [this, index](Page* page) {
      connect(page, &Page::statusMessage, this, &TMainForm::showStatusMessage);
      connect(page, &Page::findTextWanted, this, [this] { findBar_->activate(); });
      connect(page, &Page::actionsChanged, this, [this, index] {
        if (index == state_.ActivePageIndex) updateActions();
      });
    };
    // The About page is no TablePage. tablePage returns null for it, which makes every loop over
    // the pages skip it.
    if (index == ot::kAboutPage) {
      Page* about = buildAboutPage();
      listen(about);
      pageC_->addTab(Named(about, design.sheet), QString::fromLatin1(design.caption));
      continue;
    }
    // Each table page shares state_ and the undo group. It is made without a parent, and addTab
    // reparents it into the tab widget.
    auto* page = new TablePage(state_, index, undoGroup_);
    page->setPort(port_);
    listen(page);
    pageC_->addTab(page, QString::fromLatin1(design.caption));
    connect(page, &TablePage::modifiedChanged, this, &TMainForm::updateModifiedMarks);
    connect(page, &TablePage::fileChanged, this, &TMainForm::showPageFiles);
    for (auto changed : {&TablePage::currentCellChanged, &TablePage::cellsChanged})
      connect(page, changed, this, [this, index] {
        if (index == state_.ActivePageIndex) updateRecordView();
      });
    for (auto changed : {&TablePage::currentCellChanged, &TablePage::cellsChanged,
                         &TablePage::selectionChanged, &TablePage::rowsShownChanged})
      connect(page, changed, this, [this, index] {
        if (index == state_.ActivePageIndex) updateWhere();
      });
    for (auto changed : {&TablePage::cellsChanged, &TablePage::rowsShownChanged})
      connect(page, changed, this, [this, index] {
        if (index == state_.ActivePageIndex) countMatches();
      });
    connect(page, &TablePage::cellsFound, this,
            [this, index](const QString& title, const std::vector<ot::CellPos>& cells) {
              showFoundCells(index, title, cells);
            });
    connect(page, &TablePage::referenceFollowed, this, &TMainForm::followed);
    // The integer argument of the signal is not used here.
    connect(page, &TablePage::referrersFound, this,
            [this, index](const QString& number, int, const std::vector<ot::PageCell>& cells) {
              showReferrers(index, number, cells);
            });
    connect(page, &TablePage::correctionRequested, this, &TMainForm::runCorrection);
    connect(page, &TablePage::companionRequested, this, &TMainForm::OpenCompanionBtnClick);
    connect(page, &TablePage::rowsShownChanged, this, [this, index] {
      if (index == state_.ActivePageIndex) updateFindScope();
    });
    connect(page, &TablePage::compareChanged, this, [this, index] {
      if (index != state_.ActivePageIndex) return;
      updateCompareStatus();
      updateRecordView();
    });
    // Copy, paste and clear act on the grid that has the focus (the Edit menu's items run
    // them on the active page's grid too).
    QList<QAction*> gridActions;
    for (const char* name : {"Copy1", "Paste1", "Clear1", "LongText1"})
      if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) gridActions << a;
    page->setGridActions(gridActions);
  }
  // While the first tab is being added this already fires, before the panels exist.
  // ActivePageIndex is still recorded, but the rest of the handler waits.
  connect(pageC_, &QTabWidget::currentChanged, this, [this](int index) {
    state_.ActivePageIndex = index;
    // The status bar's path is that of the page in front.
    if (!panels_[1]) return;  // the pages are being added
    const TablePage* page = tablePage(index);
    // The file name is stored encoded with QFile::encodeName. OpenBtnClick and runSaving decode
    // the same field with decodeName.
    state_.StatusPanels[1] = page && !page->file().isEmpty() ? QFile::encodeName(page->file()).toStdString()
                                                             : kWelcomeText.toStdString();
    panels_[1]->setText(QString::fromStdString(state_.StatusPanels[1]));
    panels_[1]->setToolTip(panels_[1]->text());
    showPageFiles();
    // On the About page there is no stack, so Undo and Redo are disabled.
    undoGroup_->setActiveStack(page ? page->undoStack() : nullptr);
    updateActions();
    updateFindScope();
    updateRecordView();
    updateCompareStatus();
    updateWhere();
    countMatches();
  });
}

// The sheet keeps a fixed 657 by 409 and every widget on it sits at an absolute position. The
// scroll area supplies scroll bars when the viewport is smaller than the sheet.
Page* TMainForm::buildAboutPage() {
  auto* about = new AboutPage;
  // The page scrolls where the window is lower than its design, so that it never keeps a
  // small screen from showing the status bar.
  auto* scroll = new QScrollArea(about);
  scroll->setFrameShape(QFrame::NoFrame);
  // Because the sheet is not resizable, the widgets placed on it never move when the window is
  // resized.
  scroll->setWidgetResizable(false);
  auto* fill = new QVBoxLayout(about);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroll);
  auto* sheet = new QWidget;
  sheet->resize(657, 409);
  auto picture = [sheet](const char* name, const char* file, QRect at) {
    auto* image = Named(new QLabel(sheet), name);
    image->setPixmap(QPixmap(QString::fromLatin1(file)));
    image->setGeometry(at);
  };
  picture("Image4", ":/about-banner.png", QRect(24, 8, 273, 62));
  picture("Image2", ":/about-sheet.png", QRect(8, 96, 149, 213));
  picture("Image1", ":/about-gate.png", QRect(176, 104, 134, 205));

  auto* text = Named(new QPlainTextEdit(sheet), "RichEdit1");
  text->setGeometry(320, 8, 329, 393);
  text->setReadOnly(true);
  // The text is read-only and input methods are turned off, so no composing window appears over
  // it.
  text->setAttribute(Qt::WA_InputMethodEnabled, false);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  // The text area uses the button colour as its background, so it reads as part of the panel
  // rather than as an input field.
  QPalette palette = text->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  text->setPalette(palette);
  QFont font = text->font();
  font.setPointSize(10);
  text->setFont(font);
  QStringList lines;
  for (const std::string& line : AboutLines()) lines << Utf8(line);
  text->setPlainText(lines.join(QLatin1Char('\n')));

  // The line buffer of Export: never shown.
  memoTxt_ = Named(new QPlainTextEdit(sheet), "MemoTxt");
  // Its contents come from state_.MemoTxt through refreshFromState.
  memoTxt_->setGeometry(192, 72, 41, 25);
  memoTxt_->setVisible(false);
  scroll->setWidget(sheet);
  return about;
}

// Every table page commits its cell edit in progress, so state_ holds the typed values before an
// open, a save, a correction or a close reads them.
void TMainForm::commitPendingEdits() {
  for (int page = 0; page < ot::kPageCount; ++page)
    if (TablePage* p = tablePage(page)) p->commitEdit();
}

// An empty text clears the bar. Any other text shows for 10000 ms, which is ten seconds.
void TMainForm::showStatusMessage(const QString& text) {
  if (text.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(text, 10000);
}

// Copies state into the widgets: the pages, both status panels, the memo and the tab in front.
void TMainForm::refreshFromState() {
  for (int page = 0; page < ot::kPageCount; ++page)
    if (TablePage* p = tablePage(page)) p->refreshFromState();
  for (size_t i = 0; i < panels_.size(); ++i) {
    const QString text = QString::fromStdString(state_.StatusPanels[i]);
    panels_[i]->setText(text);
    panels_[i]->setToolTip(text);
  }
  QStringList memo;
  // The memo is set only when its text differs from the state's, which avoids resetting a buffer
  // that already matches.
  for (const std::string& line : state_.MemoTxt) memo << Decode(line);
  const QString memoText = memo.join(QLatin1Char('\n'));
  if (memoTxt_->toPlainText() != memoText) memoTxt_->setPlainText(memoText);
  // A folder's tables are opened one after another; only the last one's page comes to the
  // front, once (showing each in turn would lay out and size every page on the way).
  if (state_.ActivePageIndex >= 0 && state_.ActivePageIndex < ot::kPageCount && !openingFolder_)
    pageC_->setCurrentIndex(state_.ActivePageIndex);
  updateRecordView();
}

// Swaps port_ for a one-shot port that wraps the current port and carries the path, so the open
// command receives that path. The previous port is restored on a normal return and when an
// exception is rethrown.
void TMainForm::openFile(const QString& path) {
  // A name relative to the current folder is made absolute, as the open dialog gives it, so
  // that the status bar shows where the file lies.
  const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
  OneShotOpenPort once(port(), QFile::encodeName(absolute).toStdString());
  WindowPort* const previous = port_;
  port_ = &once;
  try {
    OpenBtnClick();
  } catch (...) {
    port_ = previous;
    throw;
  }
  port_ = previous;
}

// The CommandPort wraps the current port. Its mayReplace hook lets confirmReplace settle a
// modified page before the core replaces that page's table.
void TMainForm::OpenBtnClick() {
  commitPendingEdits();
  CommandPort guard(port());
  guard.mayReplace = [this](int page) { return confirmReplace(page); };
  // If the core throws, outcome stays Refused, so nothing below marks a page as opened.
  ot::OpenOutcome outcome = ot::OpenOutcome::Refused;
  try {
    outcome = ot::OpenBtnClick(state_, guard);  // reports its own refusals
  } catch (const std::exception& e) {
    refreshFromState();
    port().ShowError(Utf8(e.what()) + u'.');
  }
  if (outcome == ot::OpenOutcome::Opened) {
    // A part of the file that the page cannot show is said until another message or Open.
    if (state_.OpenNotice.empty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage(QString::fromStdString(state_.OpenNotice));
    // The page shows a new table, from the file chosen: its history starts afresh, its number
    // cells are marked.
    if (TablePage* page = tablePage(state_.ActivePageIndex)) {
      // The page's file is taken from status panel 1, which this handler then expects to hold the
      // opened path in encoded form. While a folder opens, each file is not remembered on its own,
      // because openFolder remembers the folder.
      page->startAfresh();
      page->setFile(QFile::decodeName(state_.StatusPanels[1].c_str()));
      if (!openingFolder_) rememberPlace(page->file());
    }
  }
  // Runs after success, refusal and error alike, so the widgets always match state_ when the
  // handler returns.
  refreshFromState();
}

// Returns true when the save may go on. Ask returns the index of the chosen button. Any index
// other than those handled, such as a closed dialog, counts as cancelling.
bool TMainForm::maySave(TablePage* page) {
  // A page nobody opened a table on writes a blank table, or stops at its first empty
  // number: the user is asked before anything else, and told no more if going on.
  if (!page->opened())
    return port().Ask(QStringLiteral("这一页还没有打开表格; 要保存一个空表格吗?"),
                      {QStringLiteral("保存空表格"), QStringLiteral("取消")}) == 0;
  // A number Save would stop at is said before a file is asked for.
  const ot::RefusedNumbers refused = ot::FindRefusedNumbers(state_, page->index());
  if (refused.Count == 0) return true;
  // For example, with Count 3 and the first refusal at column 2, row 5, the message names 3 and
  // that cell's place. Choosing the first button selects the cell and cancels the save.
  const QString text = QStringLiteral("有 %1 个数字无法保存, 第一个在%2")
                           .arg(refused.Count)
                           .arg(CellPlaceText(state_, page->index(), refused.Col, refused.Row));
  switch (port().Ask(text, {QStringLiteral("去修改"), QStringLiteral("仍然保存")})) {
    case 0:
      page->focusCell(refused.Col, refused.Row);
      return false;
    case 1:
      return true;
    default:
      return false;
  }
}

// Returns the path unchanged, the path with the unit's extension added, or nullopt to cancel the
// save. Which of the three depends on the button chosen: 0, 1 or any other.
std::optional<std::string> TMainForm::checkTableName(const TablePage& page, const std::string& path) {
  if (page.recognisedAsTable(path)) return path;
  const ot::TableUnit* unit = state_.UnitOfPage(page.index());
  const QString extension = Utf8(unit->Extension());
  const int answer = port().Ask(
      QStringLiteral("这个文件名打开时将不会被识别为 %1; 仍要保存吗?").arg(Utf8(unit->FileName())),
      {QStringLiteral("添加扩展名 %1").arg(extension), QStringLiteral("仍然保存"), QStringLiteral("取消")});
  if (answer == 0) return path + std::string(unit->Extension());
  if (answer == 1) return path;
  return std::nullopt;
}

// command is one of the core's save commands. writesTable turns on the page checks, the proposed
// file names and the marking of the page as saved. With false, page stays null and all of these
// are skipped.
ot::SaveOutcome TMainForm::runSaving(ot::SaveOutcome (*command)(ot::TEditorState&, ot::UserPort&),
                                     bool writesTable) {
  commitPendingEdits();
  const int index = state_.ActivePageIndex;
  TablePage* page = writesTable ? tablePage(index) : nullptr;
  if (page && !maySave(page)) return ot::SaveOutcome::Cancelled;
  // What the save will store other than typed is said once it is done.
  const std::vector<ot::StoredDifferently> changed =
      writesTable ? ot::FindStoredDifferently(state_, index) : std::vector<ot::StoredDifferently>{};
  // The save dialog proposes the page's file and its table's files only; a name Open would
  // not take for the table is asked about.
  CommandPort commandPort(port());
  if (page) {
    commandPort.choiceOf = [page](ot::FileDialog dialog) {
      return dialog == ot::FileDialog::Save ? page->saveChoice() : DialogChoice{};
    };
    commandPort.checkName = [this, page](const std::string& path) { return checkTableName(*page, path); };
  }
  try {
    const ot::SaveOutcome outcome = command(state_, commandPort);
    // The file written is the page's file now.
    const bool saved = outcome == ot::SaveOutcome::Saved && page && commandPort.written;
    if (saved) {
      page->markSaved();
      page->setFile(QFile::decodeName(commandPort.written->c_str()));
      state_.StatusPanels[1] = *commandPort.written;
    }
    refreshFromState();
    if (saved) {
      // The message has no timeout, so it stays until the next message replaces it.
      const QString done = QStringLiteral("已保存 %1 (%2 字节)")
                               .arg(QFile::decodeName(commandPort.written->c_str()))
                               .arg(commandPort.writtenSize);
      if (changed.empty())
        statusBar()->showMessage(done);
      else
        showStoredDifferently(done, changed);
    }
    return outcome;
  } catch (const ot::ConversionError& e) {
    refreshFromState();
    port().ShowError(Utf8(e.what()) + u'.');
    // Then the cell that stopped the save is shown, selected, for the user to mend.
    if (TablePage* page = tablePage(e.Page)) page->focusCell(e.Col, e.Row);
  } catch (const std::exception& e) {
    refreshFromState();
    port().ShowError(Utf8(e.what()) + u'.');
  }
  // Every exception path ends here, so callers see Refused.
  return ot::SaveOutcome::Refused;
}

void TMainForm::showStoredDifferently(const QString& done,
                                      const std::vector<ot::StoredDifferently>& values) {
  // The caller passes a list only when it is not empty, so front() always has an element.
  const ot::StoredDifferently& first = values.front();
  const int page = state_.ActivePageIndex;  // the page saved
  // Stays until the next message: the user may want to look at every one (F8).
  statusBar()->showMessage(
      done + QStringLiteral("; 其中 %1 个值的保存结果与输入不同, 第一个在%2, 按 F8 逐个查看")
                 .arg(values.size())
                 .arg(CellPlaceText(state_, page, first.Col, first.Row)));
}

// The outcome is not used. savePage judges success by whether the page is still modified.
void TMainForm::SaveBtnClick() { runSaving(&ot::SaveBtnClick, true); }

void TMainForm::ExportBtnClick() {
  // Export writes the table itself on the pages without a text list: that is a save.
  const ot::TableUnit* unit = state_.UnitOfPage(state_.ActivePageIndex);
  // A missing unit, or an export that writes a text list, runs without the page checks because
  // writesTable is false.
  runSaving(&ot::ExportBtnClick, unit && unit->ExportKindOf(state_) == ot::ExportKind::TableFile);
}

// Setting the index and refreshing brings the About tab to the front through refreshFromState.
void TMainForm::About1Click() {
  state_.ActivePageIndex = ot::kAboutPage;
  refreshFromState();
}

void TMainForm::OpenCompanionBtnClick() {
  // The search path is tried first, then the folder that holds this application.
  QString program = QStandardPaths::findExecutable(kCompanionProgram);
  if (program.isEmpty())
    program = QStandardPaths::findExecutable(kCompanionProgram,
                                             {QCoreApplication::applicationDirPath()});
  if (program.isEmpty()) {
    showStatusMessage(QStringLiteral("找不到配套编辑器 %1").arg(kCompanionProgram));
    return;
  }
  // Neither waited for nor tracked; the data directory is neither created nor checked.
  const QString dataDir = QString::fromStdString(state_.DataDir);
  if (!QProcess::startDetached(program, {}, dataDir))
    showStatusMessage(QStringLiteral("无法启动 %1 (工作目录 %2)").arg(program, dataDir));
}

// Commits pending edits first so the correction sees typed values. For the About page, or an index
// that names no table page, nothing is corrected, but the widgets are refreshed anyway.
void TMainForm::runCorrection(int page) {
  commitPendingEdits();
  if (TablePage* target = tablePage(page)) target->correct();
  refreshFromState();
}

void TMainForm::TextModBtnClick() { runCorrection(ot::kTextPage); }

void TMainForm::SlideModBtnClick() { runCorrection(ot::kSlidePage); }

// Does nothing when no page is in front. The find bar's current fields are passed with every
// action, not only with find actions.
void TMainForm::perform(PageAction action) {
  if (Page* page = pageInFront()) page->perform(action, findRequest());
}

FindRequest TMainForm::findRequest() const {
  return {findBar_->findText(), findBar_->replaceText(), findBar_->options(), findBar_->regex()};
}

void TMainForm::countMatches() {
  const Page* page = pageInFront();
  // Passes −2 instead of a count when there is no page or the bar is hidden.
  findBar_->setMatchCount(page && findBar_->isVisible() ? page->matchCount(findRequest()) : -2);
}

void TMainForm::updateWhere() {
  if (!where_) return;  // not yet made
  const TablePage* page = activePage();
  where_->setText(page ? page->whereText() : QString());
  figures_->setText(page ? page->figuresText() : QString());
}

// Records the jump in the history, then shows the target, which also updates Back and Forward.
void TMainForm::followed(const ot::PageCell& from, const ot::PageCell& to) {
  history_.follow(from, to);
  showPlace(to);
}

void TMainForm::goBack(bool back) {
  const ot::PageCell here = placeInFront();
  // The place in front is handed to the history. When it returns nullopt, nothing moves.
  if (const std::optional<ot::PageCell> place = back ? history_.back(here) : history_.forward(here))
    showPlace(*place);
}

// The view moves only when the target is a table page, but the Back and Forward states are updated
// in every case.
void TMainForm::showPlace(const ot::PageCell& place) {
  if (TablePage* page = tablePage(place.Page)) {
    pageC_->setCurrentIndex(place.Page);
    page->revealCell(place.Col, place.Row);
  }
  updateHistoryActions();
}

ot::PageCell TMainForm::placeInFront() const {
  const TablePage* page = activePage();
  if (!page) return {state_.ActivePageIndex, 0, 0};
  const ot::CellPos at = page->currentCell();
  // A page with no current cell reports negative positions, which are clamped. For example, (−1,
  // −1) becomes column 0, row 0.
  return {page->index(), std::max(at.Col, 0), std::max(at.Row, 0)};
}

void TMainForm::updateHistoryActions() {
  back_->setEnabled(history_.canGoBack());
  forward_->setEnabled(history_.canGoForward());
}

// An empty path goes to openFile, as does any path that is not an existing folder.
void TMainForm::openPath(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isDir())
    openFolder(path);
  else
    openFile(path);
}

// A cancelled folder dialog returns nullopt, and nothing opens.
void TMainForm::OpenFolderClick() {
  if (const std::optional<std::string> folder = port().ChooseFolder())
    openFolder(QFile::decodeName(folder->c_str()));
}

void TMainForm::openFolder(const QString& path) {
  {
    // The flag is true only inside this block, and the rollback restores it even on an exception.
    // While it is set, refreshFromState does not switch tabs and OpenBtnClick does not remember
    // each file.
    const QScopedValueRollback<bool> opening(openingFolder_, true);
    OpenFolder(workspace(), path);
  }
  // A single refresh after the loop brings the page of the last table opened to the front.
  refreshFromState();
  if (QFileInfo(path).isDir()) rememberPlace(QFileInfo(path).absoluteFilePath());
}

// Null is allowed. The pages receive the same settings object. The geometry read here is the value
// that closeEvent writes.
void TMainForm::setSettings(QSettings* settings) {
  settings_ = settings;
  for (int page = 0; page < ot::kPageCount; ++page)
    if (TablePage* p = tablePage(page)) p->setSettings(settings);
  if (settings_) restoreGeometry(settings_->value(QStringLiteral("window/geometry")).toByteArray());
  updateRecentMenu();
}

void TMainForm::rememberPlace(const QString& path) {
  if (!settings_) return;
  RememberPlace(*settings_, path);
  updateRecentMenu();
}

void TMainForm::updateRecentMenu() {
  recentMenu_->clear();
  const QStringList places = settings_ ? RecentPlaces(*settings_) : QStringList();
  for (int i = 0; i < places.size(); ++i) {
    // A path's own ampersands are not mnemonics.
    QString text = places[i];
    text.replace(u'&', QStringLiteral("&&"));
    // The accelerator is the entry's number modulo 10. For example, the first entry (i = 0) gets
    // &1, the tenth (i = 9) gets &0 and an eleventh would get &1 again.
    QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(text));
    a->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
    // Each action captures its own path by value, so it stays valid after the list is rebuilt.
    connect(a, &QAction::triggered, this, [this, path = places[i]] { openPath(path); });
  }
  recentMenu_->addSeparator();
  // The menu speaks English; the status bar says what was done.
  QAction* forget = recentMenu_->addAction(QStringLiteral("Clear Recent"));
  forget->setObjectName(QStringLiteral("ClearRecent1"));
  forget->setEnabled(!places.isEmpty());
  connect(forget, &QAction::triggered, this, [this] {
    if (settings_) ForgetPlaces(*settings_);
    updateRecentMenu();
    showStatusMessage(QStringLiteral("已清除最近使用的文件和文件夹"));
  });
}

void TMainForm::SaveAllClick() { saveAll(); }

// The result tells closeEvent whether every changed page was saved.
bool TMainForm::saveAll() { return SaveAll(workspace()); }

// A short-lived bundle of the state, the port and callbacks into this window, used by the folder
// and save-all helpers. Each callback captures this.
Workspace TMainForm::workspace() {
  return {state_,
          port(),
          [this](int page) { return tablePage(page); },
          [this](const QString& path) { openFile(path); },
          [this] { refreshFromState(); },
          [this](const QString& text) { statusBar()->showMessage(text); }};
}

void TMainForm::updateActions() {
  const Page* page = pageInFront();
  const PageActions enabled = page ? page->enabledActions() : PageActions();
  // With no page in front the bitset is empty, so every registered page action is disabled.
  for (const auto& [action, a] : pageActions_) a->setEnabled(enabled.test(static_cast<size_t>(action)));
}

Page* TMainForm::pageInFront() const {
  // Uses ActivePageIndex rather than the tab widget's current index. An index out of range gives a
  // null widget, and a null widget casts to null.
  return pageC_ ? qobject_cast<Page*>(pageC_->widget(state_.ActivePageIndex)) : nullptr;
}

TablePage* TMainForm::tablePage(int page) const {
  return pageC_ ? qobject_cast<TablePage*>(pageC_->widget(page)) : nullptr;
}

bool TMainForm::isPageModified(int page) const {
  const TablePage* p = tablePage(page);
  return p && p->isModified();
}

void TMainForm::updateModifiedMarks() {
  bool any = false;
  QTabBar* tabs = pageC_->tabBar();
  // A red-brown that reads on the tab bar, light or dark, chosen against the window's palette:
  // on a palette change the window hears of it before the tab bar has taken the new one.
  const QColor window = palette().color(QPalette::Window);
  // ReadableOn picks between the dark and the light shade to suit the window colour. Tabs without
  // changes get the palette's WindowText colour.
  const QColor modifiedColor = ReadableOn(window, QColor(0xb0, 0x30, 0x00), QColor(0xff, 0x9a, 0x60));
  for (int page = 0; page < ot::kPageCount; ++page) {
    const bool modified = isPageModified(page);
    any = any || modified;
    tabs->setTabTextColor(page, modified ? modifiedColor : palette().color(QPalette::WindowText));
  }
  // Any modified page turns on the [*] mark in the title.
  setWindowModified(any);
  showPageFiles();
}

void TMainForm::showPageFiles() {
  // Each tab's tooltip: its page's file, and whether it has unsaved changes.
  QTabBar* tabs = pageC_->tabBar();
  for (int page = 0; page < ot::kPageCount; ++page) {
    QStringList tip;
    // For example, a modified page with a file gets the file path, a newline and the
    // unsaved-changes tip. A page without a file and without changes gets an empty tooltip.
    if (const TablePage* p = tablePage(page); p && !p->file().isEmpty()) tip << p->file();
    if (isPageModified(page)) tip << kUnsavedTip;
    tabs->setTabToolTip(page, tip.join(u'\n'));
  }
  // The title names the file of the page in front.
  const TablePage* front = activePage();
  const QString file = front ? front->file() : QString();
  // With a file in front, the title reads "name — caption[*]". Otherwise it is just the caption
  // with the placeholder.
  setWindowTitle((file.isEmpty() ? QString() : QFileInfo(file).fileName() + QStringLiteral(" — ")) +
                 Utf8(ot::kWindowCaption) + QStringLiteral("[*]"));
}

TablePage* TMainForm::activePage() const { return tablePage(state_.ActivePageIndex); }

// Brings the page to the front, because the save commands act on the active page. Success means
// the page is no longer modified, so a cancelled or failed save returns false.
bool TMainForm::savePage(int page) {
  state_.ActivePageIndex = page;
  refreshFromState();
  SaveBtnClick();
  return !isPageModified(page);
}

// An unmodified page returns true without asking. Save returns whether saving succeeded, Discard
// returns true and Cancel returns false.
bool TMainForm::settleUnsaved(int page) {
  if (!isPageModified(page)) return true;
  switch (port().AskUnsaved(pageC_->tabText(page))) {
    case UnsavedAnswer::Save:
      return savePage(page);
    case UnsavedAnswer::Discard:
      return true;
    case UnsavedAnswer::Cancel:
      break;
  }
  return false;
}

ot::ReplaceAnswer TMainForm::confirmReplace(int page) {
  if (!isPageModified(page)) return ot::ReplaceAnswer::Replace;
  // Keep is returned when the user cancelled or the save failed.
  if (!settleUnsaved(page)) return ot::ReplaceAnswer::Keep;
  // Settled by discarding (the changes are still there) or by a save, which may have written
  // the very file about to be opened: then Open looks at it anew.
  return isPageModified(page) ? ot::ReplaceAnswer::Replace : ot::ReplaceAnswer::ReplaceAfterSaving;
}

void TMainForm::changeEvent(QEvent* event) {
  // A new palette, the window's own or the application's (a desktop's dark mode).
  if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && pageC_)
    updateModifiedMarks();
  QMainWindow::changeEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The geometry and the columns are stored before anything is asked, so they are kept even when
  // the close is then cancelled.
  if (settings_) {
    settings_->setValue(QStringLiteral("window/geometry"), saveGeometry());
    for (int page = 0; page < ot::kPageCount; ++page)
      if (const TablePage* p = tablePage(page)) p->rememberColumns();
  }
  commitPendingEdits();
  // Several pages with unsaved changes: one question for all of them first.
  QStringList modified;
  for (int page = 0; page < ot::kPageCount; ++page)
    if (isPageModified(page)) modified << pageC_->tabText(page);
  // With exactly one modified page, the questions page by page below are all that is asked. The
  // answers here are: 0 saves all, 1 falls through to page by page, 2 discards everything, and any
  // other answer cancels the close.
  if (modified.size() > 1) {
    switch (port().Ask(QStringLiteral("%1 个表格有未保存的修改: %2")
                           .arg(modified.size())
                           .arg(modified.join(QStringLiteral(", "))),
                       {QStringLiteral("全部保存"), QStringLiteral("逐个决定"),
                        QStringLiteral("全部放弃"), QStringLiteral("取消")})) {
      case 0:
        if (saveAll())
          event->accept();
        else
          event->ignore();
        return;
      case 1:
        break;
      case 2:
        event->accept();
        return;
      default:
        event->ignore();
        return;
    }
  }
  // The first page that is cancelled, or that fails to save, stops the close. Pages that were
  // already saved stay saved.
  for (int page = 0; page < ot::kPageCount; ++page) {
    if (!settleUnsaved(page)) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

void TMainForm::updateFindScope() {
  if (const TablePage* page = activePage())
    findBar_->setShownRows(page->shownRowCount(), page->recordCount());
  else
    findBar_->setShownRows(0, 0);
}

// The hex text that the record panel currently shows.
QString TMainForm::recordViewText() const { return recordPanel_->hexText(); }

void TMainForm::updateRecordView() {
  // While the dock is hidden nothing is inspected. The visibilityChanged connection refreshes it
  // when it is shown.
  if (!recordDock_ || !recordDock_->isVisible()) return;
  if (const TablePage* page = activePage())
    page->inspect(*recordPanel_);
  else
    recordPanel_->showNothing(kNoTablePageText);
}

// Each tab is brought to the front in turn and processEvents lets it lay out before the grab. For
// example, page 3 titled Item.bmd is saved as 03-item-bmd.png.
bool TMainForm::saveScreenshots(const QString& dir) {
  if (!QDir().mkpath(dir)) return false;
  const int shown = pageC_->currentIndex();
  bool ok = true;
  for (int page = 0; page < pageC_->count(); ++page) {
    pageC_->setCurrentIndex(page);
    QCoreApplication::processEvents();
    QString name = pageC_->tabText(page).toLower();
    name.replace(QLatin1Char('.'), QLatin1Char('-'));
    const QString path = QStringLiteral("%1/%2-%3.png").arg(dir).arg(page, 2, 10, QLatin1Char('0')).arg(name);
    // The save is evaluated first, so every page is still captured after a failure, and ok stays
    // false from then on.
    ok = grab().save(path) && ok;
  }
  // Restores the tab that was in front before the screenshots.
  pageC_->setCurrentIndex(shown);
  return ok;
}

void TMainForm::updateCompareStatus() {
  if (!compareStatus_) return;  // not yet made
  // The dock is updated first, which creates it the first time a comparison is shown.
  updateCompareDock();
  const TablePage* page = activePage();
  const PageCompare* compare = page && page->compare().other() ? &page->compare() : nullptr;
  if (!compare) {
    compareStatus_->hide();
    compareStatus_->clear();
    return;
  }
  compareStatus_->setText(compare->statusText());
  compareStatus_->setToolTip(compare->path());
  compareStatus_->show();
}

void TMainForm::showListDock(QDockWidget* dock, bool first) {
  dock->show();
  // Only the first showing, docked at the bottom, is sized, to a quarter of the window's height.
  // For example, a window 800 high gives 200. Later showings keep whatever size the user set.
  if (first && !dock->isFloating() && dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
    resizeDocks({dock}, {height() / 4}, Qt::Vertical);
}

void TMainForm::showFoundCells(int page, const QString& title, const std::vector<ot::CellPos>& cells) {
  const bool first = !findAllDock_;
  // The dock is made on first use. The same dock is refilled for every later Find All.
  if (first) {
    findAllDock_ = new CellListDock(
        "FindAllDock", "FindAllList",
        {QStringLiteral("记录"), QStringLiteral("栏"), QStringLiteral("标题"), QStringLiteral("内容")}, this);
    addDockWidget(Qt::BottomDockWidgetArea, findAllDock_);
    // A click (or Enter) on a match shows its cell, on its own page.
    connect(findAllDock_, &CellListDock::cellChosen, this, [this](int at, int col, int row) {
      if (TablePage* target = tablePage(at)) {
        pageC_->setCurrentIndex(at);
        target->goToCell(col, row);
      }
    });
  }
  findAllDock_->setCells(page, tablePage(page)->listCells(cells, false), title);
  showListDock(findAllDock_, first);
}

void TMainForm::showReferrers(int page, const QString& number, const std::vector<ot::PageCell>& cells) {
  const bool first = !referrersDock_;
  if (first) {
    referrersDock_ = new CellListDock(
        "ReferrersDock", "ReferrerList",
        {QStringLiteral("表格"), QStringLiteral("记录"), QStringLiteral("栏"), QStringLiteral("标题"),
         QStringLiteral("内容")},
        this);
    addDockWidget(Qt::BottomDockWidgetArea, referrersDock_);
    // A click (or Enter) goes to the cell, on its own page; Alt+Left comes back.
    connect(referrersDock_, &CellListDock::cellChosen, this, [this](int at, int col, int row) {
      followed(placeInFront(), {at, col, row});
    });
  }
  // Each page's cells as that page lists them, after the name of its table.
  std::vector<ListedCell> listed;
  // Cells are grouped in runs of consecutive equal pages. Pages 3, 3, 5, 3, for example, give
  // three groups in that order. A run on a page that is not a table page is consumed and skipped.
  for (size_t i = 0; i < cells.size();) {
    const int at = cells[i].Page;
    std::vector<ot::CellPos> ofPage;
    for (; i < cells.size() && cells[i].Page == at; ++i) ofPage.push_back({cells[i].Col, cells[i].Row});
    const TablePage* referrer = tablePage(at);
    if (!referrer) continue;
    const ot::TableUnit* unit = state_.UnitOfPage(at);
    const QString table = unit ? Utf8(unit->FileName()) : pageC_->tabText(at);
    for (ListedCell& cell : referrer->listCells(ofPage, false)) {
      cell.texts.prepend(table);
      cell.page = at;
      listed.push_back(std::move(cell));
    }
  }
  // The count is that of the rows actually listed, not the number of cells received.
  const ot::TableUnit* named = state_.UnitOfPage(page);
  const QString title = QStringLiteral("指向 %1 编号 %2 的记录: 共 %3 处")
                            .arg(named ? Utf8(named->FileName()) : pageC_->tabText(page), number)
                            .arg(listed.size());
  referrersDock_->setCells(page, listed, title);
  showListDock(referrersDock_, first);
  showStatusMessage(title);
}

// Runs only when both docks are visible, docked in the same area and not tabified together. Then
// each dock gets half the window. For example, at the bottom of a window 1000 wide, each dock is
// 500 wide.
void TMainForm::shareDockRoom() {
  if (!recordDock_ || !compareDock_ || !recordDock_->isVisible() || !compareDock_->isVisible()) return;
  const Qt::DockWidgetArea area = dockWidgetArea(recordDock_);
  if (recordDock_->isFloating() || compareDock_->isFloating() || dockWidgetArea(compareDock_) != area ||
      tabifiedDockWidgets(recordDock_).contains(compareDock_))
    return;
  const bool across = area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea;
  const int half = (across ? width() : height()) / 2;
  resizeDocks({recordDock_, compareDock_}, {half, half}, across ? Qt::Horizontal : Qt::Vertical);
}

void TMainForm::updateCompareDock() {
  TablePage* page = activePage();
  const bool comparing = page && page->compare().other();
  // The dock is created lazily, the first time the front page is comparing. Until then, calls
  // without a comparison return at once.
  if (!compareDock_) {
    if (!comparing) return;
    // The buttons above the list take the other file's values.
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("采用对方的值:"), buttons));
    const struct {
      const char* name;
      QString caption;
      PageAction action;
    } takes[] = {
        {"TakeCellBtn", QStringLiteral("当前单元格"), PageAction::TakeOtherCell},
        {"TakeSelectionBtn", QStringLiteral("所选单元格"), PageAction::TakeOtherSelection},
        {"TakeRecordBtn", QStringLiteral("整条记录"), PageAction::TakeOtherRecord},
        {"TakeAllBtn", QStringLiteral("全部显示的不同"), PageAction::TakeOtherShown},
    };
    // Each button runs its take action on the page in front. Auto-default is turned off, so Enter
    // in the dock does not press a button.
    for (const auto& t : takes) {
      auto* b = Named(new QPushButton(t.caption, buttons), t.name);
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, action = t.action] { perform(action); });
      row->addWidget(b);
    }
    row->addStretch(1);
    compareDock_ = new CellListDock("CompareDock", "DifferenceList",
                                    {QStringLiteral("记录"), QStringLiteral("栏"), QStringLiteral("标题"),
                                     QStringLiteral("本文件"), QStringLiteral("对方文件")},
                                    this, buttons);
    addDockWidget(Qt::BottomDockWidgetArea, compareDock_);
    connect(compareDock_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
      if (shown) shareDockRoom();
    });
    // The page index from the list is ignored, because the dock always lists the active page's
    // differences.
    connect(compareDock_, &CellListDock::cellChosen, this, [this](int, int col, int row) {
      if (TablePage* target = activePage()) target->goToCell(col, row);
    });
  }
  // When the page in front is not comparing, the dock is hidden but kept for later use.
  if (!comparing) {
    compareDock_->hide();
    return;
  }
  const std::vector<ot::CellPos> found = page->shownDifferences();
  compareDock_->setCells(page->index(), page->listCells(found, true),
                         QStringLiteral("比较: 显示的 %1 处不同").arg(found.size()));
  compareDock_->show();
}
