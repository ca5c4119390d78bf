// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part of the spreadsheet commands: their menu items, which run on the
// page in front, the status bar's current cell and selection figures, and the list of
// keyboard shortcuts read from the window's own actions.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/cp936.h"
#include "frame/table_diff.h"
#include "window/find_bar.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/main_form.h"
#include "window/named.h"
#include "window/qt_port.h"
#include "window/table_page.h"
#include "window/texts.h"

namespace {



// A menu item's text without its mnemonic marks.
QString Plain(QString text) {
  // "&&" is a literal ampersand, so it is parked as \x01 first, every remaining '&' (a mnemonic
  // mark) is removed, and \x01 becomes '&' again. Example: "Save && &Close" becomes "Save \x01
  // &Close", then "Save \x01 Close", then "Save & Close". Without the parking step the literal
  // ampersand would be lost too.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// Every shortcut of the actions of a menu and its submenus, with the action's menu path.
void CollectShortcuts(const QMenu* menu, const QString& path,
                      std::vector<std::pair<QString, QString>>& out) {
  // Walks the menu depth first, and each level appends its item text to the path after " › ". An
  // item therefore reads like "Edit › Fill Down". Separators are skipped because they carry no
  // command.
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString name = path + QStringLiteral(" › ") + Plain(a->text());
    // An action that opens a submenu contributes only its children's keys; any shortcut of its own
    // is not listed.
    if (a->menu()) {
      CollectShortcuts(a->menu(), name, out);
      continue;
    }
    // Each key of an action becomes its own row, in the platform's native text, so an action with
    // two keys appears twice under the same path.
    for (const QKeySequence& k : a->shortcuts()) out.emplace_back(name, k.toString(QKeySequence::NativeText));
  }
}

}  // namespace

// The add lambda names each action by objectName and sets its key only when one is given. It
// connects triggered to a member slot or a lambda, and also adds the action to the window, next to
// its menu.
void TMainForm::buildSpreadsheetActions(QMenu* edit, QMenu* help) {
  auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot,
                    const QKeySequence& key = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  edit->addSeparator();
  add(edit, "FillDown1", QStringLiteral("Fill Down"), &TMainForm::fillDown,
      QKeySequence(Qt::CTRL | Qt::Key_D));
  // Ctrl+R opens the record inspector; Ctrl+Shift+R is its neighbour and free.
  add(edit, "FillRight1", QStringLiteral("Fill Right"), &TMainForm::fillRight,
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  add(edit, "FillSeries1", QStringLiteral("Fill Series..."), &TMainForm::fillSeries);
  // F2 belongs to the grids (as their edit key did), where a text cell opens its editor.
  QAction* longText =
      add(edit, "LongText1", QStringLiteral("Edit Long Text..."), &TMainForm::editLongText, QKeySequence(Qt::Key_F2));
  // The F2 action is taken back off the window and its shortcut limited to a widget that holds it.
  // F2 then stays with the grids' own editing, while the menu item still shows the key.
  removeAction(longText);
  longText->setShortcutContext(Qt::WidgetShortcut);
  // View: a menu of its own before Help.
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("View1"));
  // The View menu is looked up by objectName first, so one already in the menu bar is reused
  // rather than duplicated. A new one goes just before Help's menu action.
  if (!view) {
    view = new QMenu(QStringLiteral("&View"), menuBar());
    view->setObjectName(QStringLiteral("View1"));
    menuBar()->insertMenu(help->menuAction(), view);
  }
  // Freezing acts only on a table page; on the About page the status bar says so instead, the same
  // fallback the fill commands use.
  add(view, "FreezeColumns1", QStringLiteral("Freeze Columns Up to Here"), [this] {
    if (TablePage* page = activePage()) page->freezeColumns();
    else showStatusMessage(kNoTablePageText);
  });
  add(view, "UnfreezeColumns1", QStringLiteral("Unfreeze Columns"), [this] {
    if (TablePage* page = activePage()) page->unfreezeColumns();
    else showStatusMessage(kNoTablePageText);
  });
  help->addSeparator();
  add(help, "KeyboardShortcuts1", QStringLiteral("Keyboard Shortcuts"), &TMainForm::showShortcuts);
}

// Both labels are permanent widgets, so transient status messages do not cover them. Added after
// figures_, where_ sits to its right.
void TMainForm::buildSpreadsheetStatus() {
  where_ = Named(new QLabel(statusBar()), "CellWhere");
  figures_ = Named(new QLabel(statusBar()), "SelectionFigures");
  statusBar()->addPermanentWidget(figures_);
  statusBar()->addPermanentWidget(where_);
}

void TMainForm::updateWhere() {
  // Before buildSpreadsheetStatus has made the labels, where_ is null and nothing is shown.
  // figures_ is made in the same step, so the one check covers both. On a page that is not a
  // table, both labels are emptied.
  if (!where_) return;
  const TablePage* page = activePage();
  where_->setText(page ? page->whereText() : QString());
  figures_->setText(page ? page->figuresText() : QString());
}

void TMainForm::fillDown() {
  if (TablePage* page = activePage()) page->fillDown();
  else showStatusMessage(kNoTablePageText);
}

void TMainForm::fillRight() {
  if (TablePage* page = activePage()) page->fillRight();
  else showStatusMessage(kNoTablePageText);
}

void TMainForm::editLongText() {
  if (TablePage* page = activePage()) page->editLongText();
  else showStatusMessage(kNoTablePageText);
}

void TMainForm::fillSeries() {
  TablePage* page = activePage();
  if (!page) {
    showStatusMessage(kNoTablePageText);
    return;
  }
  // A page that cannot be edited still gets fillSeries, with empty arguments, so that it states
  // its own refusal; no dialog is asked first.
  if (!page->editable()) {
    page->fillSeries({}, {});  // refuses, saying why
    return;
  }
  // seriesProposal offers a starting value and sets hex when it is to be shown in hexadecimal.
  // AskSeries gives nothing when cancelled, and otherwise a pair passed on as fillSeries' two
  // arguments.
  bool hex = false;
  const QString start = page->seriesProposal(&hex);
  if (const auto answer = port().AskSeries(start, hex)) page->fillSeries(answer->first, answer->second);
}

void TMainForm::showShortcuts() {
  // Rows are (command path, key text) pairs from every top-level menu. After them come QShortcut
  // objects that have both a whatsThis text, which serves as their command name, and a key.
  std::vector<std::pair<QString, QString>> rows;
  for (QAction* top : menuBar()->actions())
    if (top->menu()) CollectShortcuts(top->menu(), Plain(top->text()), rows);
  // Keys that belong to a control rather than to a menu item.
  for (const QShortcut* s : findChildren<QShortcut*>())
    if (!s->whatsThis().isEmpty() && !s->key().isEmpty())
      rows.emplace_back(s->whatsThis(), s->key().toString(QKeySequence::NativeText));
  // Sorting by path and then key lets unique drop exact duplicates, such as the same action
  // reached twice. One command under two different keys stays as two rows.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  // The dialog is built once and found again by objectName on later calls. Each call refills its
  // table with the keys as they are now. It is shown modeless and raised, not run with exec.
  auto* box = findChild<QDialog*>(QStringLiteral("ShortcutsDialog"));
  if (!box) {
    box = Named(new QDialog(this), "ShortcutsDialog");
    box->setWindowTitle(QStringLiteral("键盘快捷键"));
    auto* layout = new QVBoxLayout(box);
    auto* table = Named(new QTableWidget(box), "ShortcutsTable");
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("命令"), QStringLiteral("快捷键")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box);
    connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::close);
    layout->addWidget(buttons);
    box->resize(460, 480);
  }
  auto* table = box->findChild<QTableWidget*>(QStringLiteral("ShortcutsTable"));
  // Setting the row count and new items replaces what an earlier call put in the table.
  table->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    table->setItem(i, 0, new QTableWidgetItem(rows[static_cast<size_t>(i)].first));
    table->setItem(i, 1, new QTableWidgetItem(rows[static_cast<size_t>(i)].second));
  }
  table->resizeColumnToContents(0);
  box->show();
  box->raise();
}

// With no find text, the find bar is activated and nothing is returned, so the caller does
// nothing. Otherwise the matcher is built from the text, the options and the regex flag. A pattern
// that does not compile gives nullopt, and its error goes to the status bar.
std::optional<ot::CellPredicate> TMainForm::findBarMatcher() {
  if (findBar_->findText().isEmpty()) {
    findBar_->activate();
    return std::nullopt;
  }
  QString error;
  auto matches = TablePage::cellMatcher(findBar_->findText(), findBar_->options(), findBar_->regex(), &error);
  if (!matches) showStatusMessage(QStringLiteral("正则表达式有误: %1").arg(error));
  return matches;
}

// Match count codes: -2 when there is nothing to count (no table page, the bar hidden, or no
// text), -1 when no matcher can be built, and otherwise the number of cells findAll returns. No
// error message is shown here, since this runs as the text is typed.
void TMainForm::countMatches() {
  const TablePage* page = activePage();
  if (!page || !findBar_->isVisible() || findBar_->findText().isEmpty()) {
    findBar_->setMatchCount(-2);
    return;
  }
  const auto matches =
      TablePage::cellMatcher(findBar_->findText(), findBar_->options(), findBar_->regex());
  findBar_->setMatchCount(matches ? static_cast<int>(page->findAll(*matches).size()) : -1);
}

// Steps to the next or previous matching cell; it stops when findBarMatcher gave nothing.
void TMainForm::findRegexInPage(bool forward) {
  TablePage* page = activePage();
  if (!page) return showStatusMessage(kNoTablePageText);
  if (const auto matches = findBarMatcher()) page->findMatching(*matches, forward);
}

void TMainForm::findAllInPage() {
  TablePage* page = activePage();
  if (!page) return showStatusMessage(kNoTablePageText);
  // The grid's open edit is committed first, so that the search sees the text being typed rather
  // than the value before the edit.
  page->commitEdit();
  const auto matches = findBarMatcher();
  if (!matches) return;
  const std::vector<ot::CellPos> found = page->findAll(*matches);
  // The dock, its four-column list and the click handling are built on first use only; later calls
  // only refill the list.
  if (!findAllDock_) {
    findAllDock_ = Named(new QDockWidget(this), "FindAllDock");
    findAllDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    auto* list = Named(new QTableWidget(findAllDock_), "FindAllList");
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels(
        {QStringLiteral("记录"), QStringLiteral("栏"), QStringLiteral("标题"), QStringLiteral("内容")});
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->horizontalHeader()->setStretchLastSection(true);
    findAllDock_->setWidget(list);
    addDockWidget(Qt::BottomDockWidgetArea, findAllDock_);
    // A click (or Enter) on a match shows its cell, on its own page.
    auto go = [this, list](int row) {
      QTableWidgetItem* item = list->item(row, 0);
      TablePage* target = tablePage(findAllPage_);
      if (!item || !target) return;
      pageC_->setCurrentIndex(findAllPage_);
      const int gridRow = item->data(Qt::UserRole).toInt();
      const int col = list->item(row, 1)->data(Qt::UserRole).toInt();
      // modelRow below zero means a filter hides the row, so the cell is not shown and the status
      // bar asks for the filter to be cleared. The tab has already been switched by then.
      if (target->model()->modelRow(gridRow) < 0) {
        showStatusMessage(QStringLiteral("这一行被筛选隐藏了, 请先清除筛选"));
        return;
      }
      target->showCell(col, gridRow);
    };
    connect(list, &QTableWidget::cellClicked, this, [go](int row, int) { go(row); });
    connect(list, &QTableWidget::cellActivated, this, [go](int row, int) { go(row); });
  }
  // Set before the list is filled, so that the ColumnName lookups below and later clicks use the
  // page just searched.
  findAllPage_ = page->index();
  auto* list = findAllDock_->findChild<QTableWidget*>(QStringLiteral("FindAllList"));
  // Updates stay off while the rows are replaced, so the list repaints once, after its columns are
  // resized.
  list->setUpdatesEnabled(false);
  list->clearContents();
  list->setRowCount(static_cast<int>(found.size()));
  for (int i = 0; i < static_cast<int>(found.size()); ++i) {
    const ot::CellPos& p = found[static_cast<size_t>(i)];
    // The record as column 0 shows it, with its row of the grid in the tooltip.
    auto* record = new QTableWidgetItem(page->model()->displayText(0, p.Row));
    record->setToolTip(QStringLiteral("表格第 %1 行").arg(p.Row));
    record->setData(Qt::UserRole, p.Row);
    auto* col = new QTableWidgetItem(QString::number(p.Col));
    col->setData(Qt::UserRole, p.Col);
    list->setItem(i, 0, record);
    list->setItem(i, 1, col);
    list->setItem(i, 2, new QTableWidgetItem(Utf8(ot::ColumnName(state_, findAllPage_, p.Col))));
    list->setItem(i, 3, new QTableWidgetItem(page->model()->displayText(p.Col, p.Row)));
  }
  list->resizeColumnsToContents();
  list->setUpdatesEnabled(true);
  // The count is found.size(); for example, 3 matches give a title with 3. The same title becomes
  // the status message, or a separate not-found message when there are no matches.
  const QString title = QStringLiteral("全部查找: \"%1\" 共 %2 处").arg(findBar_->findText()).arg(found.size());
  findAllDock_->setWindowTitle(title);
  findAllDock_->show();
  showStatusMessage(found.empty() ? QStringLiteral("没有找到 \"%1\"").arg(findBar_->findText()) : title);
}

// The compare dock is not built until the active page has a compare grid. Once built, it is hidden
// while the active page compares nothing, and otherwise refilled with that page's shown
// differences.
void TMainForm::updateCompareDock() {
  TablePage* page = activePage();
  const bool comparing = page && page->model()->compareGrid();
  if (!compareDock_) {
    if (!comparing) return;
    compareDock_ = Named(new QDockWidget(QStringLiteral("比较"), this), "CompareDock");
    compareDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    auto* panel = new QWidget(compareDock_);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("采用对方的值:"), panel));
    const struct {
      const char* name;
      QString caption;
      TablePage::TakeScope scope;
    } takes[] = {
        {"TakeCellBtn", QStringLiteral("当前单元格"), TablePage::TakeScope::Cell},
        {"TakeSelectionBtn", QStringLiteral("所选单元格"), TablePage::TakeScope::Selection},
        {"TakeRecordBtn", QStringLiteral("整条记录"), TablePage::TakeScope::Record},
        {"TakeAllBtn", QStringLiteral("全部显示的不同"), TablePage::TakeScope::Shown},
    };
    for (const auto& t : takes) {
      auto* b = Named(new QPushButton(t.caption, panel), t.name);
      b->setAutoDefault(false);
      // Each button captures its scope by value and acts on whichever table page is active when
      // clicked, not the page in front when the dock was built.
      const TablePage::TakeScope scope = t.scope;
      connect(b, &QPushButton::clicked, this, [this, scope] {
        if (TablePage* p = activePage()) p->takeOtherValues(scope);
        else showStatusMessage(kNoTablePageText);
      });
      buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* list = Named(new QTableWidget(panel), "DifferenceList");
    list->setColumnCount(5);
    list->setHorizontalHeaderLabels({QStringLiteral("记录"), QStringLiteral("栏"), QStringLiteral("标题"),
                                     QStringLiteral("本文件"), QStringLiteral("对方文件")});
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(list, 1);
    compareDock_->setWidget(panel);
    addDockWidget(Qt::BottomDockWidgetArea, compareDock_);
    // Unlike the find-all list, go targets the active page, since this dock always shows that
    // page's differences; no filter check is made here.
    auto go = [this, list](int row) {
      TablePage* target = activePage();
      QTableWidgetItem* item = list->item(row, 0);
      if (!target || !item) return;
      target->showCell(list->item(row, 1)->data(Qt::UserRole).toInt(), item->data(Qt::UserRole).toInt());
    };
    connect(list, &QTableWidget::cellClicked, this, [go](int row, int) { go(row); });
    connect(list, &QTableWidget::cellActivated, this, [go](int row, int) { go(row); });
  }
  if (!comparing) {
    compareDock_->hide();
    return;
  }
  const std::vector<ot::CellPos> found = page->shownDifferences();
  const GridModel* model = page->model();
  // compareGrid is not null here, because comparing was checked above.
  const ot::StringGrid& theirs = *model->compareGrid();
  auto* list = compareDock_->findChild<QTableWidget*>(QStringLiteral("DifferenceList"));
  list->setUpdatesEnabled(false);
  list->clearContents();
  list->setRowCount(static_cast<int>(found.size()));
  for (int i = 0; i < static_cast<int>(found.size()); ++i) {
    const ot::CellPos& p = found[static_cast<size_t>(i)];
    auto* record = new QTableWidgetItem(model->displayText(0, p.Row));
    record->setData(Qt::UserRole, p.Row);
    auto* col = new QTableWidgetItem(QString::number(p.Col));
    col->setData(Qt::UserRole, p.Col);
    // OtherRow maps this grid's row to the other file's row. Only rows from 1 up that the other
    // grid contains are read; anything else puts a placeholder in the last column.
    const int other = model->compareRows().OtherRow(p.Row);
    list->setItem(i, 0, record);
    list->setItem(i, 1, col);
    list->setItem(i, 2, new QTableWidgetItem(Utf8(ot::ColumnName(state_, page->index(), p.Col))));
    list->setItem(i, 3, new QTableWidgetItem(model->displayText(p.Col, p.Row)));
    list->setItem(i, 4, new QTableWidgetItem(other >= 1 && theirs.Contains(p.Col, other)
                                                 ? Decode(theirs.Cells(p.Col, other))
                                                 : QStringLiteral("(对方没有这一行)")));
  }
  list->setUpdatesEnabled(true);
  // The title counts the differences shown, the same number as the list's rows.
  compareDock_->setWindowTitle(QStringLiteral("比较: 显示的 %1 处不同").arg(found.size()));
  compareDock_->show();
}
