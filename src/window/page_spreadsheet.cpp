// SPDX-License-Identifier: GPL-3.0-or-later
// The table page's spreadsheet commands: fill down, right and by a series, and what the
// status bar says of the current cell and the selection.
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <algorithm>

#include "frame/cp936.h"
#include "frame/grid_figures.h"
#include "frame/errors.h"
#include "frame/stored_values.h"
#include "frame/table_unit.h"
#include "window/grid_model.h"
#include "window/filter_row.h"
#include "window/long_text.h"
#include "window/value_list.h"
#include "window/table_page.h"
#include "window/texts.h"

namespace {


// The refusal shared by every command here that would write into the grid of a page that is not
// editable.
const QString kNotInPlace = QStringLiteral("这一页的表格不能直接编辑, 只能通过下方的编辑框修改");

}  // namespace

// Turns the selection into the grid rows and columns a fill works on. The selection must be a
// single rectangle, or else the current cell when nothing is selected. View rows map to grid rows
// through gridRow.
std::optional<ot::CellBlock> TablePage::fillBlock(bool down, bool extend) {
  // Any open cell editor is committed first, so the fill works on the value being typed rather
  // than the old one.
  view_->commitEdit();
  if (!editable()) {
    emit statusMessage(kNotInPlace);
    return std::nullopt;
  }
  const QItemSelection ranges = view_->selectionModel()->selection();
  int left, top, right, bottom;
  if (ranges.size() == 1) {
    left = ranges[0].left();
    top = ranges[0].top();
    right = ranges[0].right();
    bottom = ranges[0].bottom();
  } else if (ranges.isEmpty() && view_->currentIndex().isValid()) {
    left = right = view_->currentIndex().column();
    top = bottom = view_->currentIndex().row();
  } else {
    emit statusMessage(ranges.isEmpty() ? QStringLiteral("请先选择要填充的单元格")
                                        : QStringLiteral("只能填充一个矩形区域"));
    return std::nullopt;
  }
  // Column 0 is never filled. Hidden columns are skipped, so a fill writes only what the user
  // sees.
  auto shownCol = [this](int c) { return c >= 1 && !view_->isColumnHidden(c); };
  // A single row fills from the row shown above it, a single column from the one shown to
  // its left, as spreadsheets do.
  if (extend && down && top == bottom && top > 0) --top;
  // E.g. with column 3 selected and column 2 hidden, column 1 becomes the source. If no shown
  // column is left of it, the block stays one column wide and fillRight refuses it.
  if (extend && !down && left == right) {
    int before = left - 1;
    while (before >= 1 && !shownCol(before)) --before;
    if (before >= 1) left = before;
  }
  ot::CellBlock block;
  for (int r = top; r <= bottom; ++r)
    if (const int row = model()->gridRow(r); row >= 1) block.Rows.push_back(row);
  for (int c = left; c <= right; ++c)
    if (shownCol(c)) block.Cols.push_back(c);
  // The filtering can empty the block, e.g. a selection of column 0 alone.
  if (block.Rows.empty() || block.Cols.empty()) {
    emit statusMessage(QStringLiteral("请先选择要填充的单元格"));
    return std::nullopt;
  }
  return block;
}

// Needs a source row plus at least one target row. The message counts only the targets, so 4
// selected rows report 3 filled.
void TablePage::fillDown() {
  const std::optional<ot::CellBlock> block = fillBlock(true, true);
  if (!block) return;
  if (block->Rows.size() < 2) {
    emit statusMessage(QStringLiteral("向下填充需要选择至少两行"));
    return;
  }
  pushChanges(ot::FillDown(model()->grid(), *block), QStringLiteral("向下填充"));
  emit statusMessage(QStringLiteral("已向下填充 %1 行").arg(block->Rows.size() - 1));
}

// The column counterpart of fillDown: 3 selected columns report 2 filled.
void TablePage::fillRight() {
  const std::optional<ot::CellBlock> block = fillBlock(false, true);
  if (!block) return;
  if (block->Cols.size() < 2) {
    emit statusMessage(QStringLiteral("向右填充需要选择至少两列"));
    return;
  }
  pushChanges(ot::FillRight(model()->grid(), *block), QStringLiteral("向右填充"));
  emit statusMessage(QStringLiteral("已向右填充 %1 列").arg(block->Cols.size() - 1));
}

// The start proposed by the series dialog is the current cell's shown text, or "1" in column 0 or
// off the grid. HEX, when asked for, tells whether the current column shows hex.
QString TablePage::seriesProposal(bool* hex) const {
  const ot::CellPos at = currentCell();
  const bool hexColumn = at.Col >= 1 && model()->isHexColumn(at.Col);
  if (hex) *hex = hexColumn;
  if (at.Col < 1 || !model()->grid().Contains(at.Col, at.Row)) return QStringLiteral("1");
  return model()->displayText(at.Col, at.Row);
}

void TablePage::askSeries() {
  if (!editable()) {
    // fillBlock performs the editable check and says why the fill is refused, so the refusal text
    // lives in one place.
    fillSeries({}, {});  // refuses, saying why
    return;
  }
  bool hex = false;
  const QString start = seriesProposal(&hex);
  // A cancelled dialog gives no answer, and nothing is filled.
  if (const auto answer = port_->AskSeries(start, hex)) fillSeries(answer->first, answer->second);
}

void TablePage::fillSeries(const QString& start, const QString& step) {
  // Without extend, the selection itself is the whole target. No source row is added.
  std::optional<ot::CellBlock> block = fillBlock(true, false);
  if (!block) return;
  const auto first = ot::ParseSeriesNumber(start.toStdString());
  const auto by = ot::ParseSeriesNumber(step.toStdString());
  if (!first || !by) {
    // The message quotes whichever text failed to parse, START first. E.g. start "1" and step "x"
    // quote "x".
    emit statusMessage(QStringLiteral("起始值和步长必须是整数 (十进制, 或 0x 开头的十六进制): \"%1\"")
                           .arg(first ? step : start));
    return;
  }
  // Columns that are not numbers drop out silently. The fill is refused only when none remain.
  std::erase_if(block->Cols, [this](int c) { return !model()->isNumberColumn(c); });
  if (block->Cols.empty()) {
    emit statusMessage(QStringLiteral("序列只能填入数字栏"));
    return;
  }
  // FillSeries reports its failures as OtError. The message goes to the status bar, and no change
  // is pushed.
  try {
    pushChanges(ot::FillSeries(model()->grid(), *block, *first, *by), QStringLiteral("填充序列"));
  } catch (const ot::OtError& e) {
    emit statusMessage(Utf8(e.what()));
    return;
  }
  emit statusMessage(QStringLiteral("已填充序列 %1 行").arg(block->Rows.size()));
}

// The selected cells as grid positions. Column 0 and view rows without a grid row are left out.
std::vector<ot::CellPos> TablePage::selectedCells() const {
  std::vector<ot::CellPos> cells;
  const QItemSelection ranges = view_->selectionModel()->selection();
  auto add = [&](int r, int c) {
    if (const int row = model()->gridRow(r); row >= 1 && c >= 1) cells.push_back({c, row});
  };
  if (ranges.size() == 1) {
    // One block (a select all): its cells in view order as they come.
    const QItemSelectionRange& range = ranges.front();
    cells.reserve(static_cast<size_t>(range.height()) * static_cast<size_t>(range.width()));
    for (int r = range.top(); r <= range.bottom(); ++r)
      for (int c = range.left(); c <= range.right(); ++c) add(r, c);
    return cells;
  }
  std::vector<std::pair<int, int>> shown;  // model row, column
  // With several ranges, the cells are first flattened to (view row, column) pairs and sorted, so
  // they come row by row, then column by column.
  for (const QItemSelectionRange& range : ranges)
    for (int r = range.top(); r <= range.bottom(); ++r)
      for (int c = range.left(); c <= range.right(); ++c) shown.emplace_back(r, c);
  std::sort(shown.begin(), shown.end());
  cells.reserve(shown.size());
  for (const auto& [r, c] : shown) add(r, c);
  return cells;
}

// Gives the record's column 0 value, its place in the file from recordOf, and the column title
// from grid row 0. A recordOf below 1 is shown as a new entry. The text is empty off the grid or
// when column 1 has no field.
QString TablePage::whereText() const {
  const ot::CellPos at = currentCell();
  const ot::StringGrid& grid = model()->grid();
  if (at.Row < 1 || !grid.Contains(at.Col, at.Row) || !model()->fieldOf(1)) return {};
  const QString record = Decode(grid.Cells(0, at.Row));
  const int fileRow = recordOf(at.Row);
  const QString title = Decode(grid.Cells(at.Col, 0));
  return fileRow >= 1 ? QStringLiteral("记录 %1 · 文件第 %2 条 · %3").arg(record).arg(fileRow).arg(title)
                      : QStringLiteral("记录 %1 · 新增的条目 · %2").arg(record, title);
}

QString TablePage::figuresText() const {
  const std::vector<ot::CellPos> cells = selectedCells();
  if (cells.size() < 2) return {};
  // Each column's number-ness is asked once, so the per-cell predicate is a vector lookup. Columns
  // out of range count as not numbers.
  std::vector<bool> numbers(static_cast<size_t>(model()->columnCount()));
  for (int c = 0; c < model()->columnCount(); ++c) numbers[static_cast<size_t>(c)] = model()->isNumberColumn(c);
  const ot::SelectionFigures f = ot::FiguresOf(model()->grid(), cells, [&numbers](int col) {
    return col >= 0 && static_cast<size_t>(col) < numbers.size() && numbers[static_cast<size_t>(col)];
  });
  // With no number among the cells, only their count is shown. Fewer than two cells show nothing
  // at all.
  if (f.Numbers == 0) return QStringLiteral("已选 %1 个单元格").arg(f.Cells);
  return QStringLiteral("计数 %1  求和 %2  最小 %3  最大 %4")
      .arg(f.Numbers)
      .arg(f.Sum)
      .arg(f.Min)
      .arg(f.Max);
}

// Builds the predicate used by find, replace and count. Empty TEXT gives nullopt. Plain text goes
// through CellMatches. A pattern is compiled once and captured by value, and a bad pattern gives
// nullopt with the reason in ERROR when one is given.
std::optional<ot::CellPredicate> TablePage::cellMatcher(const QString& text, ot::SearchOptions options,
                                                        bool regex, QString* error) {
  if (text.isEmpty()) return std::nullopt;
  if (!regex)
    return [needle = text.toStdString(), options](std::string_view cell) {
      return ot::CellMatches(cell, needle, options);
    };
  // Whole cell wraps the pattern in \A(?:…)\z, so an alternation must span the entire cell: "a|b"
  // does not match "ab".
  QRegularExpression re(options.WholeCell ? QStringLiteral("\\A(?:%1)\\z").arg(text) : text,
                        options.MatchCase ? QRegularExpression::NoPatternOption
                                          : QRegularExpression::CaseInsensitiveOption);
  if (!re.isValid()) {
    if (error) *error = re.errorString();
    return std::nullopt;
  }
  re.optimize();
  return [re](std::string_view cell) {
    // Cells hold code page 936 bytes. Pure ASCII is read as Latin-1 directly, and anything else is
    // decoded before matching.
    const QString decoded = ot::IsAscii(cell) ? QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size()))
                                              : Decode(cell);
    return re.match(decoded).hasMatch();
  };
}

std::vector<ot::CellPos> TablePage::findAll(const ot::CellPredicate& matches) const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(model()->rowCount()));
  // Every view row is searched through its grid row, in view order. Every shown column except 0 is
  // searched too.
  for (int r = 0; r < model()->rowCount(); ++r) rows.push_back(model()->gridRow(r));
  std::vector<int> cols;
  for (int c = 1; c < model()->columnCount(); ++c)
    if (!view_->isColumnHidden(c)) cols.push_back(c);
  return ot::FindAllCells(model()->grid(), rows, cols, matches);
}

bool TablePage::findMatching(const ot::CellPredicate& matches, bool forward) {
  const std::vector<ot::CellPos> found = findAll(matches);
  if (found.empty()) {
    emit statusMessage(QStringLiteral("没有找到"));
    return false;
  }
  // The matches are in the view's order: the first after (before) the current cell, wrapping.
  const QModelIndex current = view_->currentIndex();
  // Says whether P lies strictly before view position (ROW, COL) in row-then-column order.
  auto before = [this](const ot::CellPos& p, int row, int col) {
    const int r = model()->modelRow(p.Row);
    return r < row || (r == row && p.Col < col);
  };
  const ot::CellPos* pick = nullptr;
  if (!current.isValid()) {
    pick = forward ? &found.front() : &found.back();
  } else if (forward) {
    // Going forward, the pick is the first match that the current cell lies before. With none, it
    // wraps to the first match.
    const auto it = std::find_if(found.begin(), found.end(), [&](const ot::CellPos& p) {
      return before({current.column(), model()->gridRow(current.row())}, model()->modelRow(p.Row), p.Col);
    });
    pick = it != found.end() ? &*it : &found.front();
  } else {
    // Going back, the search starts from the end for the last match before the current cell. E.g.
    // with matches in view rows 2 and 7 and the current cell at row 7 column 1, it picks row 2.
    const auto it = std::find_if(found.rbegin(), found.rend(), [&](const ot::CellPos& p) {
      return before(p, current.row(), current.column());
    });
    pick = it != found.rend() ? &*it : &found.back();
  }
  view_->showCell(pick->Col, pick->Row);
  // An empty message clears any earlier "没有找到".
  emit statusMessage(QString());
  return true;
}

void TablePage::editLongText() {
  view_->commitEdit();
  if (!editable()) {
    emit statusMessage(kNotInPlace);
    return;
  }
  const QModelIndex current = view_->currentIndex();
  const ot::CellPos at = currentCell();
  const ot::Field* field = model()->fieldOf(at.Col);
  if (!current.isValid() || at.Col < 1) {
    emit statusMessage(QStringLiteral("请先选择一个单元格"));
    return;
  }
  // Fixed columns are refused, with each column's own reason.
  if (model()->isFixedColumn(at.Col)) {
    emit statusMessage(model()->fixedReason(at.Col));
    return;
  }
  // A number, or a column no field stands behind, is edited in place as F2 always did.
  if (!field || field->Kind != ot::FieldKind::Text) {
    view_->edit(current);
    return;
  }
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  // Without a unit, the editor is told that long texts are cut.
  const bool cuts = !unit || ot::CutsLongTexts(*unit);
  const QString title = Decode(model()->grid().Cells(at.Col, 0));
  auto* editor = new LongTextEditor(title, model()->displayText(at.Col, at.Row),
                                    static_cast<int>(ot::RangeOf(*field).Max), cuts, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // The editor deletes itself on close. The handler uses the captured AT, not the current cell. It
  // changes nothing when the text does not convert to code page 936 or the cell no longer lies in
  // the grid.
  connect(editor, &QDialog::accepted, this, [this, editor, at] {
    const ot::StringGrid& grid = model()->grid();
    const QByteArray utf8 = editor->text().toUtf8();
    auto bytes = ot::TryUtf8ToCp936({utf8.constData(), static_cast<size_t>(utf8.size())});
    if (!bytes || !grid.Contains(at.Col, at.Row)) return;  // the editor refuses such a text
    // The change carries the cell's old bytes alongside the new ones.
    pushChanges({{at.Col, at.Row, std::string(grid.Cells(at.Col, at.Row)), std::move(*bytes)}},
                QStringLiteral("编辑长文本"));
  });
  editor->open();
}

void TablePage::showValueList(int col) {
  const ot::StringGrid& grid = model()->grid();
  if (col < 0 || col >= grid.ColCount()) return;
  // Every record's value, whatever the other filters leave.
  std::vector<int> rows(static_cast<size_t>(model()->recordCount()));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i) + 1;
  const bool numeric = col == 0 || model()->isNumberColumn(col);
  const std::vector<ot::DistinctValue> values = ot::DistinctValues(grid, col, rows, numeric);
  const auto choice = valueChoices_.find(col);
  std::optional<std::vector<std::string>> chosen;
  // The earlier choice is restored only while the filter box still holds the text that choice
  // wrote. Typing over it starts the list afresh.
  if (choice != valueChoices_.end() && choice->second.text == filterRow_->text(col)) chosen = choice->second.values;
  const bool hex = model()->isHexColumn(col);
  auto shown = [hex](const std::string& value) {
    const QString text = Decode(value);
    return hex ? GridModel::hexText(text) : text;
  };
  auto* list = new ValueList(Decode(grid.Cells(col, 0)), values, shown, chosen, this);
  list->setAttribute(Qt::WA_DeleteOnClose);
  connect(list, &QDialog::accepted, this, [this, list, col, shown] {
    std::optional<std::vector<std::string>> picked = list->chosen();
    if (!picked) {  // every value: no filter
      valueChoices_.erase(col);
      filterRow_->setText(col, QString());
      return;
    }
    // The box names the values chosen: the first few, and how many there are.
    QStringList names;
    for (size_t i = 0; i < picked->size() && i < 3; ++i) {
      const QString name = shown((*picked)[i]);
      names << (name.isEmpty() ? QStringLiteral("(空)") : name);
    }
    QString text = QStringLiteral("值: ") + names.join(QStringLiteral(", "));
    // E.g. five values show the first three and then "… 共 5 个". An empty choice replaces the whole
    // text with "值: (无)".
    if (picked->size() > 3) text += QStringLiteral(" … 共 %1 个").arg(picked->size());
    if (picked->empty()) text = QStringLiteral("值: (无)");
    valueChoices_[col] = {text, std::move(*picked)};
    // Two different choices can share the same text, e.g. five values with the same first three.
    // When the box already holds the text, the filters are applied directly.
    if (filterRow_->text(col) == text)
      applyFilters();
    else
      filterRow_->setText(col, text);
  });
  list->open();
}

// Collects every differing cell in the view's rows and shown columns, in view order. The list is
// empty when the page is not compared.
std::vector<ot::CellPos> TablePage::shownDifferences() const {
  const GridModel* m = model();
  std::vector<ot::CellPos> found;
  if (!m->compareGrid()) return found;
  std::vector<int> cols;
  for (int c = 1; c < m->columnCount(); ++c)
    if (!view_->isColumnHidden(c)) cols.push_back(c);
  for (int r = 0; r < m->rowCount(); ++r) {
    const int row = m->gridRow(r);
    for (int c : cols)
      if (m->differsFromCompared(c, row)) found.push_back({c, row});
  }
  return found;
}

void TablePage::takeOtherValues(TakeScope scope) {
  view_->commitEdit();
  if (!editable()) {
    emit statusMessage(kNotInPlace);
    return;
  }
  const GridModel* m = model();
  if (!m->compareGrid()) {
    emit statusMessage(QStringLiteral("这一页没有在比较, 请先用 Compare with… 选择一个文件"));
    return;
  }
  std::vector<ot::CellPos> cells;
  const ot::CellPos current = currentCell();
  // Record takes every column from 1 up, hidden ones too. Shown takes only the differences in
  // view.
  switch (scope) {
    case TakeScope::Cell:
      if (current.Row >= 1) cells.push_back(current);
      break;
    case TakeScope::Selection:
      cells = selectedCells();
      // With no selection, the current cell stands in for it.
      if (cells.empty() && current.Row >= 1) cells.push_back(current);
      break;
    case TakeScope::Record:
      if (current.Row >= 1)
        for (int c = 1; c < m->columnCount(); ++c) cells.push_back({c, current.Row});
      break;
    case TakeScope::Shown:
      cells = shownDifferences();
      break;
  }
  // The other file's values are looked up through the row alignment. No changes at all is reported
  // as no difference.
  std::vector<ot::CellChange> changes =
      ot::TakeOtherCells(m->grid(), *m->compareGrid(), m->compareRows(), cells);
  // Columns that take no typing keep their values (a length follows its text).
  std::erase_if(changes, [m](const ot::CellChange& c) { return m->isFixedColumn(c.Col); });
  if (changes.empty()) {
    emit statusMessage(QStringLiteral("所选的单元格与对方文件没有不同"));
    return;
  }
  // The count is taken before the changes are moved into pushChanges.
  const qsizetype count = static_cast<qsizetype>(changes.size());
  pushChanges(std::move(changes), QStringLiteral("采用对方的值"));
  emit statusMessage(QStringLiteral("已采用对方的值: %1 个单元格").arg(count));
}

void TablePage::freezeColumns() {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid() || current.column() < 1) {
    emit statusMessage(QStringLiteral("请先选择要冻结到的那一栏的单元格"));
    return;
  }
  {
    // The frozen view takes the grid's widths: no user's.
    const QScopedValueRollback<bool> sizing(sizing_, true);
    // The current view column is passed as the freeze point. sizing_ gets its earlier value back
    // as the block ends.
    view_->setFrozenColumns(current.column());
  }
  // The filter boxes are placed again once the view's columns have been rearranged.
  placeFilterBoxes();
  emit statusMessage(QStringLiteral("已冻结到第 %1 栏 (%2)")
                         .arg(current.column())
                         .arg(model()->headerData(current.column(), Qt::Horizontal).toString()));
}

void TablePage::unfreezeColumns() {
  {
    const QScopedValueRollback<bool> sizing(sizing_, true);
    // A frozen count of 0 unfreezes, with the same sizing guard as freezing.
    view_->setFrozenColumns(0);
  }
  placeFilterBoxes();
  emit statusMessage(QStringLiteral("已取消冻结"));
}
