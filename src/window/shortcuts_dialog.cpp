// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/shortcuts_dialog.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "window/named.h"

namespace {

// A menu item's text without its mnemonic marks.
QString Plain(QString text) {
  // "&&" stands for a literal ampersand. It is hidden behind \x01 while single marks are removed,
  // then restored, so "Save && &Quit" becomes "Save & Quit".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// Every shortcut of the actions of a menu and its submenus, with the action's menu path.
void CollectShortcuts(const QMenu* menu, const QString& path,
                      std::vector<std::pair<QString, QString>>& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    // A submenu's path goes on to its own actions, for example "File › Recent › Clear".
    const QString name = path + QStringLiteral(" › ") + Plain(a->text());
    if (a->menu()) {
      CollectShortcuts(a->menu(), name, out);
      continue;
    }
    // An action with several shortcuts gives one row for each.
    for (const QKeySequence& k : a->shortcuts()) out.emplace_back(name, k.toString(QKeySequence::NativeText));
  }
}

}  // namespace

void ShowShortcuts(QMainWindow* window) {
  std::vector<std::pair<QString, QString>> rows;
  for (QAction* top : window->menuBar()->actions())
    if (top->menu()) CollectShortcuts(top->menu(), Plain(top->text()), rows);
  // Keys that belong to a control rather than to a menu item.
  for (const QShortcut* s : window->findChildren<QShortcut*>())
    if (!s->whatsThis().isEmpty() && !s->key().isEmpty())
      rows.emplace_back(s->whatsThis(), s->key().toString(QKeySequence::NativeText));
  // std::unique removes only adjacent equal pairs, so the rows are sorted first. A command that
  // has the same key twice is then listed once.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  // The dialog is a child of the window, found by its object name. It is built on the first call
  // only, and later calls reuse it.
  auto* box = window->findChild<QDialog*>(QStringLiteral("ShortcutsDialog"));
  if (!box) {
    box = Named(new QDialog(window), "ShortcutsDialog");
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
    // The Close button emits rejected, which closes the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::close);
    layout->addWidget(buttons);
    box->resize(460, 480);
  }
  auto* table = box->findChild<QTableWidget*>(QStringLiteral("ShortcutsTable"));
  // The rows are filled anew on each call, so shortcuts changed since the last call show.
  table->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // The table owns the items it is given.
    table->setItem(i, 0, new QTableWidgetItem(rows[static_cast<size_t>(i)].first));
    table->setItem(i, 1, new QTableWidgetItem(rows[static_cast<size_t>(i)].second));
  }
  table->resizeColumnToContents(0);
  box->show();
  // raise() brings a dialog that is already open to the front.
  box->raise();
}
