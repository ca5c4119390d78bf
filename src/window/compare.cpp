// SPDX-License-Identifier: GPL-3.0-or-later
// The window's compare: a page's table against another file of the same table and layout.
// The other file is opened by the Open command into an editor state of its own and only
// read; the page's model marks the cells that differ from its grid, so the marks follow
// every edit, undo and import.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include "frame/hex_dump.h"
#include "frame/table_diff.h"
#include "window/command_port.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/main_form.h"
#include "window/qt_port.h"
#include "window/table_page.h"
#include "window/texts.h"

namespace {

constexpr std::string_view kCompareCaption = "无法比较";

// Used in the mismatch message: the table and layout name, or a placeholder when no table is
// shown.
QString Describe(const std::optional<ot::ShownTable>& shown) {
  if (!shown) return QStringLiteral("没有表格");
  return QStringLiteral("%1 (%2)").arg(Utf8(shown->Table), Utf8(shown->LayoutName));
}

bool SameTable(const std::optional<ot::ShownTable>& a, const std::optional<ot::ShownTable>& b) {
  // Both sides must show a table; the page and the layout index must both match.
  return a && b && a->Page == b->Page && a->Layout == b->Layout;
}

}  // namespace

const ot::TEditorState* TMainForm::comparedState(int page) const {
  // Any page outside the page range, including the -1 of no active grid page, gives nullptr, so
  // callers can pass activeGridPage() directly.
  return page >= 0 && page < ot::kPageCount ? compared_[static_cast<size_t>(page)].state.get()
                                            : nullptr;
}

void TMainForm::compareWith() {
  const int page = activeGridPage();
  if (page < 0) {
    showStatusMessage(kNoTablePageText);
    return;
  }
  if (!tablePage(page)->opened()) {
    showStatusMessage(QStringLiteral("这一页还没有打开表格, 无法比较"));
    return;
  }
  // The edit in progress is committed first, so the grid being compared includes the text still
  // being typed.
  commitPendingEdits();
  // The other file gets an editor state of its own, so opening it leaves the page's state
  // untouched. It is kept only if the tables match; on any early return the unique_ptr frees it.
  auto other = std::make_unique<ot::TEditorState>(ot::AllFormats());
  // The Open command chooses, reads and recognises the file and reports its refusals; it
  // never writes.
  CommandPort chooser(port());
  chooser.choiceOf = [](ot::FileDialog) { return DialogChoice{QStringLiteral("选择要比较的文件"), {}, {}}; };
  // Any outcome but Opened, such as a cancelled dialog or a refused file, ends here; the Open
  // command has already said why.
  if (ot::OpenBtnClick(*other, chooser) != ot::OpenOutcome::Opened) return;
  const std::optional<ot::ShownTable> shown = ot::ShownTableOf(state_, page);
  const std::optional<ot::ShownTable> chosen = ot::ShownTableOf(*other, other->ActivePageIndex);
  // A file of another table or layout is refused with a message that names both.
  if (!SameTable(shown, chosen)) {
    const QString text =
        QStringLiteral("只能与同一表格、同一版本的文件比较.\n这一页是 %1, 所选文件是 %2.")
            .arg(Describe(shown), Describe(chosen));
    port().ShowMessage(text.toStdString(), kCompareCaption);
    return;
  }
  Compared& compared = compared_[static_cast<size_t>(page)];
  // The path is read before the state is moved into the entry, and the state's second status panel
  // is decoded with the local file-name encoding.
  compared.path = QFile::decodeName(other->StatusPanels[1].c_str());
  compared.state = std::move(other);
  // Entries that may be added and removed are aligned as diff(1) aligns lines.
  gridView(page)->gridModel()->setCompareGrid(compared.state->GridOfPage(page),
                                              state_.UnitOfPage(page)->VariableRows());
  // Refreshed only after the model holds the compare grid, since both read its row alignment.
  updateCompareStatus();
  updateRecordView();
}

void TMainForm::endCompare() {
  const int page = activeGridPage();
  if (page < 0 || !comparedState(page)) {
    showStatusMessage(QStringLiteral("这一页没有在比较"));
    return;
  }
  stopCompare(page);
}

void TMainForm::stopCompare(int page) {
  // The model drops its marks first; resetting the entry then frees the other state, so
  // comparedState(page) returns nullptr from here on.
  gridView(page)->gridModel()->setCompareGrid(nullptr);
  compared_[static_cast<size_t>(page)] = {};
  updateCompareStatus();
  updateRecordView();
}

// After Open replaces the page's table, the compare goes on only if the new table and layout still
// match the compared file.
void TMainForm::checkCompareAfterOpen(int page) {
  const ot::TEditorState* other = comparedState(page);
  if (!other) return;
  if (SameTable(ot::ShownTableOf(state_, page), ot::ShownTableOf(*other, page))) {
    updateCompareStatus();
    return;
  }
  stopCompare(page);
  showStatusMessage(QStringLiteral("新打开的表格与比较的文件不是同一表格或版本, 比较已结束"));
}

void TMainForm::stepToDifference(bool forward) {
  const int page = activeGridPage();
  const ot::TEditorState* other = comparedState(page);
  if (!other) {
    showStatusMessage(QStringLiteral("这一页没有在比较, 请先用 File › Compare with… 选择一个文件"));
    return;
  }
  GridView* view = gridView(page);
  // An open cell editor is committed so the search sees its text.
  view->commitEdit();
  const GridModel* model = view->gridModel();
  const std::optional<ot::CellPos> found =
      model->nextShown(tablePage(page)->currentCell(), [&](ot::CellPos from) {
        return ot::NextCellDifference(model->grid(), *other->GridOfPage(page),
                                      model->compareRows(), from, forward);
      });
  if (!found) {
    showStatusMessage(QStringLiteral("没有不同之处"));
    return;
  }
  view->showCell(found->Col, found->Row);
  view->setFocus(Qt::OtherFocusReason);
  // Gives k of n among the shown cells that differ, for the "k / n" status message.
  const auto [k, n] = model->placeAmongShown(
      *found, false, [model](int col, int row) { return model->differsFromCompared(col, row); });
  showStatusMessage(QStringLiteral("第 %1 / %2 处不同").arg(k).arg(n));
}

void TMainForm::updateCompareStatus() {
  // Without the status label nothing is updated, not even the dock or the actions.
  if (!compareStatus_) return;
  updateCompareDock();
  const int page = activeGridPage();
  const ot::TEditorState* other = comparedState(page);
  // Stepping and ending have nothing to act on on a page that is not compared.
  for (const char* name : {"NextDifference1", "PreviousDifference1", "EndCompare1"})
    if (QAction* action = findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(other != nullptr);
  if (!other) {
    compareStatus_->hide();
    compareStatus_->clear();
    return;
  }
  const ot::StringGrid& grid = *state_.GridOfPage(page);
  const ot::StringGrid& theirs = *other->GridOfPage(page);
  const ot::RowAlignment& rows = gridView(page)->gridModel()->compareRows();
  QString text = QStringLiteral("与 %1 比较: %2 处不同")
                     .arg(QFileInfo(compared_[static_cast<size_t>(page)].path).fileName())
                     .arg(ot::CountCellDifferences(grid, theirs, rows));
  // Rows only the other file has are mentioned only when there is at least one.
  if (rows.OnlyInOther() > 0) text += QStringLiteral(", 对方多 %1 行").arg(rows.OnlyInOther());
  compareStatus_->setText(text);
  compareStatus_->setToolTip(compared_[static_cast<size_t>(page)].path);
  compareStatus_->show();
}

QString TMainForm::comparedRecordText(int page, int row) const {
  const ot::TEditorState* other = comparedState(page);
  if (!other) return {};
  const ot::TableUnit* unit = other->UnitOfPage(page);
  // The record the compare pairs with this row (the same row, unless entries were aligned).
  const int otherRow = gridView(page)->gridModel()->compareRows().OtherRow(row);
  // Rows count from 1. A row with no partner (below 1) or a missing table unit gives no bytes.
  const auto bytes = unit && otherRow >= 1 ? unit->RecordBytes(*other, otherRow) : std::nullopt;
  const QString name = QFileInfo(compared_[static_cast<size_t>(page)].path).fileName();
  // Both texts begin with a blank line, so they can be appended below the page's own record text.
  if (!bytes) return QStringLiteral("\n\n比较的文件 %1 没有与第 %2 行对应的记录").arg(name).arg(row);
  return QStringLiteral("\n\n比较的文件 %1 第 %2 行的记录, %3 字节\n\n")
             .arg(name)
             .arg(otherRow)
             .arg(bytes->size()) +
         Utf8(ot::HexDump(*bytes));
}
