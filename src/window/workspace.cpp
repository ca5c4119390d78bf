// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "frame/client_folder.h"
#include "frame/save_all.h"
#include "window/qt_port.h"
#include "window/table_page.h"
#include "window/texts.h"

namespace {

// decodeName reads a name in the local 8-bit file-name encoding. It pairs with the encodeName
// calls below, which give paths back to the frame.
QString Local(const std::string& path) { return QFile::decodeName(path.c_str()); }

// Why a folder's file was not opened, for the note listing them.
QString SkipReason(const ot::TEditorState& state, const ot::FolderFile& file) {
  // None gives an empty reason. For PageTaken, Detail is the path of the file that already holds
  // the page, and the page's unit supplies the table's file name.
  switch (file.Skip) {
    case ot::FolderSkip::None:
      break;
    case ot::FolderSkip::NotTable:
      return QStringLiteral("不是表格文件");
    case ot::FolderSkip::SizeNotTable:
      return QStringLiteral("文件大小不符合任何表格");
    case ot::FolderSkip::TooLarge:
      return QStringLiteral("文件太大");
    case ot::FolderSkip::Unreadable:
      return QStringLiteral("无法读取: ") + Utf8(file.Detail);
    case ot::FolderSkip::PageTaken:
      return QStringLiteral("与 %1 同为 %2 表格, 已打开 %1")
          .arg(Local(file.Detail), Utf8(state.UnitOfPage(file.Page)->FileName()));
  }
  return {};
}

// A page's tab caption, as the notes name it.
QString Caption(int page) { return QString::fromLatin1(PageDesignOf(page).caption); }

}  // namespace

void OpenFolder(const Workspace& window, const QString& path) {
  // The path is made absolute, so that the note names the full folder. A ScanFolder exception
  // shows its text as an error and opens nothing.
  const QString folder = QFileInfo(path).absoluteFilePath();
  ot::FolderScan scan;
  try {
    scan = ot::ScanFolder(window.state, QFile::encodeName(folder).toStdString());
  } catch (const std::exception& e) {
    window.port.ShowError(Utf8(e.what()) + u'.');
    return;
  }
  // Each file as Open opens it (its questions, messages and notes), one page at a time.
  int opened = 0;
  for (const ot::FolderFile& file : scan.Tables) {
    const QString name = Local(file.Path);
    window.openFile(name);
    const TablePage* page = window.page(file.Page);
    // A table counts as opened only if its page holds that very file afterwards, so a file that
    // openFile refused or the user cancelled is not counted.
    if (page && page->file() == name) ++opened;
  }
  // Every scanned file not opened counts as skipped, tables included. For example, 3 skipped files
  // plus 5 tables with 4 opened report 4 skipped, though the note lists only the 3.
  const int skipped = static_cast<int>(scan.Skipped.size() + scan.Tables.size()) - opened;
  if (!scan.Skipped.empty()) {
    QString note = QStringLiteral("文件夹 %1 中以下 %2 个文件没有打开:")
                       .arg(folder)
                       .arg(scan.Skipped.size());
    for (const ot::FolderFile& file : scan.Skipped)
      note += u'\n' + Local(file.Name) + QStringLiteral(": ") + SkipReason(window.state, file);
    window.port.ShowMessage(note.toStdString(), "打开文件夹");
  }
  window.status(QStringLiteral("打开了 %1 个表格, 跳过 %2 个文件").arg(opened).arg(skipped));
}

bool SaveAll(const Workspace& window) {
  // Open cell editors are committed first, so that text being typed counts in isModified below.
  for (int index = 0; index < ot::kPageCount; ++index)
    if (TablePage* page = window.page(index)) page->commitEdit();
  std::vector<ot::PageFile> files;
  QStringList withoutFile;
  for (int index = 0; index < ot::kPageCount; ++index) {
    const TablePage* page = window.page(index);
    if (!page || !page->isModified()) continue;
    if (page->file().isEmpty())
      withoutFile << Caption(index);
    else
      files.push_back({index, QFile::encodeName(page->file()).toStdString()});
  }
  if (files.empty() && withoutFile.isEmpty()) {
    window.status(QStringLiteral("没有未保存的修改"));
    return true;
  }
  // A modified page with no file stops the whole save before anything is written.
  if (!withoutFile.isEmpty()) {
    window.port.ShowMessage(QStringLiteral("没有保存任何文件: %1 还没有文件, 请先用 Save 保存")
                           .arg(withoutFile.join(QStringLiteral(", ")))
                           .toStdString(),
                       "全部保存");
    return false;
  }
  ot::SaveAllResult result;
  try {
    result = ot::SaveAllPages(window.state, files, window.port);
  } catch (const std::exception& e) {
    // The state is redrawn on both paths, because SaveAllPages may have changed it before it threw
    // or returned.
    window.refresh();
    window.port.ShowError(Utf8(e.what()) + u'.');
    return false;
  }
  window.refresh();
  if (!result.Refused.empty()) {
    QString text = QStringLiteral("没有保存任何文件: 以下表格有无法保存的值");
    for (const ot::PageRefusal& r : result.Refused) {
      text += u'\n' + Caption(r.Page) + QStringLiteral(": ");
      // A refusal with Row 0 names no cell, only its page and reason.
      if (r.Row > 0) text += CellPlaceText(window.state, r.Page, r.Col, r.Row) + QStringLiteral(": ");
      text += Utf8(r.Reason);
    }
    window.port.ShowMessage(text.toStdString(), "全部保存");
    // The first value that stopped it is shown, for the user to mend.
    const ot::PageRefusal& first = result.Refused.front();
    if (TablePage* page = window.page(first.Page); page && first.Row > 0) {
      // The active page is set and refreshed before showCell, so that the page is in front when it
      // moves to the cell.
      window.state.ActivePageIndex = first.Page;
      window.refresh();
      page->showCell(first.Col, first.Row);
    }
    return false;
  }
  QStringList written;
  // Pages that were written are marked saved even when a later file failed, so only the failed
  // pages stay modified.
  for (const ot::PageFile& f : result.Written) {
    if (TablePage* page = window.page(f.Page)) page->markSaved();
    written << Local(f.Path);
  }
  if (!result.Failed.empty()) {
    // Only the first failure is named in the error.
    const ot::PageRefusal& failed = result.Failed.front();
    window.port.ShowError(QStringLiteral("已保存 %1 个文件%2; %3 没有保存: %4.")
                         .arg(written.size())
                         .arg(written.isEmpty() ? QString() : QStringLiteral(" (") + written.join(QStringLiteral(", ")) + u')')
                         .arg(Caption(failed.Page), Utf8(failed.Reason)));
    return false;
  }
  window.status(QStringLiteral("已保存 %1 个文件: %2").arg(written.size()).arg(written.join(QStringLiteral(", "))));
  return true;
}
