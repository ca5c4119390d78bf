// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/page_compare.h"

#include <QFile>
#include <QFileInfo>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/hex_dump.h"
#include "frame/table_diff.h"
#include "window/grid_model.h"
#include "window/texts.h"

namespace {

constexpr std::string_view kCompareCaption = "无法比较";

// Names a table for the refusal message as its table and layout name, or says there is no table.
QString Describe(const std::optional<ot::ShownTable>& shown) {
  if (!shown) return QStringLiteral("没有表格");
  return QStringLiteral("%1 (%2)").arg(Utf8(shown->Table), Utf8(shown->LayoutName));
}

// An absent table never counts as the same. Two pages without a table therefore cannot be
// compared.
bool SameTable(const std::optional<ot::ShownTable>& a, const std::optional<ot::ShownTable>& b) {
  return a && b && a->Page == b->Page && a->Layout == b->Layout;
}

}  // namespace

PageCompare::PageCompare(const ot::TEditorState& state, int page) : state_(state), page_(page) {}

PageCompare::~PageCompare() = default;

bool PageCompare::start(ot::UserPort& port) {
  // The other file gets an editor state of its own with every format, so this page's state is
  // never touched by the Open.
  auto other = std::make_unique<ot::TEditorState>(ot::AllFormats());
  // The Open command chooses, reads and recognises the file and reports its refusals; it
  // never writes.
  if (ot::OpenBtnClick(*other, port) != ot::OpenOutcome::Opened) return false;
  const std::optional<ot::ShownTable> shown = ot::ShownTableOf(state_, page_);
  // The other file's active page is checked against this page: both must show the same table and
  // layout.
  const std::optional<ot::ShownTable> chosen = ot::ShownTableOf(*other, other->ActivePageIndex);
  if (!SameTable(shown, chosen)) {
    const QString text =
        QStringLiteral("只能与同一表格、同一版本的文件比较.\n这一页是 %1, 所选文件是 %2.")
            .arg(Describe(shown), Describe(chosen));
    port.ShowMessage(text.toStdString(), kCompareCaption);
    return false;
  }
  // other_ is assigned only after every check, so a refused file leaves the page uncompared and
  // its state is destroyed on return.
  path_ = QFile::decodeName(other->StatusPanels[1].c_str());
  other_ = std::move(other);
  // Entries that may be added and removed are aligned as diff(1) aligns lines.
  model_->setCompareGrid(other_->GridOfPage(page_), state_.UnitOfPage(page_)->VariableRows());
  return true;
}

void PageCompare::stop() {
  // Let go once the model no longer looks at its grid.
  const std::unique_ptr<ot::TEditorState> ended = std::move(other_);
  path_.clear();
  model_->setCompareGrid(nullptr);
}

bool PageCompare::keepAfterOpen() {
  if (!other_) return true;
  if (SameTable(ot::ShownTableOf(state_, page_), ot::ShownTableOf(*other_, page_))) return true;
  stop();
  return false;
}

std::optional<ot::CellPos> PageCompare::next(ot::CellPos from, bool forward) const {
  if (!other_) return std::nullopt;
  // nextShown walks only the rows the view shows. At each step it asks NextCellDifference, which
  // compares both grids through the row alignment.
  return model_->nextShown(from, [&](ot::CellPos at) {
    return ot::NextCellDifference(model_->grid(), *other_->GridOfPage(page_), model_->compareRows(),
                                  at, forward);
  });
}

QString PageCompare::statusText() const {
  if (!other_) return {};
  const ot::StringGrid& grid = *state_.GridOfPage(page_);
  const ot::StringGrid& theirs = *other_->GridOfPage(page_);
  const ot::RowAlignment& rows = model_->compareRows();
  QString text = QStringLiteral("与 %1 比较: %2 处不同")
                     .arg(QFileInfo(path_).fileName())
                     .arg(ot::CountCellDifferences(grid, theirs, rows));
  // The extra rows are mentioned only when the other file has some, e.g. ", 对方多 2 行".
  if (rows.OnlyInOther() > 0) text += QStringLiteral(", 对方多 %1 行").arg(rows.OnlyInOther());
  return text;
}

QString PageCompare::recordText(int row) const {
  if (!other_) return {};
  const ot::TableUnit* unit = other_->UnitOfPage(page_);
  // The record the compare pairs with this row (the same row, unless entries were aligned).
  const int otherRow = model_->compareRows().OtherRow(row);
  // A paired row below 1 counts as no partner. That case, or a missing unit, leaves bytes empty,
  // and the text says no record matches.
  const auto bytes = unit && otherRow >= 1 ? unit->RecordBytes(*other_, otherRow) : std::nullopt;
  const QString name = QFileInfo(path_).fileName();
  if (!bytes) return QStringLiteral("\n\n比较的文件 %1 没有与第 %2 行对应的记录").arg(name).arg(row);
  // Both texts begin with two line breaks, which set them apart from whatever text is placed
  // before them.
  return QStringLiteral("\n\n比较的文件 %1 第 %2 行的记录, %3 字节\n\n")
             .arg(name)
             .arg(otherRow)
             .arg(bytes->size()) +
         Utf8(ot::HexDump(*bytes));
}
