// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/grid_model.h"

#include <QApplication>
#include <QPalette>

#include "frame/cells.h"
#include "frame/cp936.h"
#include "frame/table_diff.h"
#include "window/colours.h"
#include "window/texts.h"

namespace {

// A decimal cell in hexadecimal ("-0x1F" below zero); other texts as they are.
QString ToHex(const QString& decimal) {
  bool ok = false;
  const qlonglong v = decimal.toLongLong(&ok);
  // Only a text that is exactly its number's own decimal form converts: "007", "+5" or " 5" come
  // back unchanged, while "-31" becomes "-0x1F".
  if (!ok || QString::number(v) != decimal) return decimal;
  // The magnitude is taken in unsigned arithmetic, so the lowest qlonglong gives
  // 9223372036854775808 instead of overflowing a signed negation.
  const qulonglong magnitude = v < 0 ? 0ULL - static_cast<qulonglong>(v) : static_cast<qulonglong>(v);
  return (v < 0 ? QStringLiteral("-0x") : QStringLiteral("0x")) + QString::number(magnitude, 16).toUpper();
}

// Typed "0x1F" or "-0x1F" as the decimal the grid holds; other texts as they are.
QString FromHex(const QString& typed) {
  const QString t = typed.trimmed();
  const bool negative = t.startsWith(u'-');
  const QString body = negative ? t.mid(1) : t;
  if (!body.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) return typed;
  bool ok = false;
  const qulonglong magnitude = body.mid(2).toULongLong(&ok, 16);
  // A bare "0x" or a body toULongLong rejects returns the typed text untouched; "-0x1f" gives
  // "-31".
  if (!ok || body.size() < 3) return typed;
  return negative ? QStringLiteral("-") + QString::number(magnitude) : QString::number(magnitude);
}

}  // namespace

GridModel::GridModel(ot::StringGrid* grid, bool editable, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      editable_(editable),
      cols_(grid->ColCount()) {
  // cols_ must be set before chooseRows and titlesChanged, which both read it.
  chooseRows();
  titlesChanged();
}

void GridModel::chooseRows() {
  shown_.clear();
  // Indexed by core row, so it has RowCount() entries (at least one); entry 0, the title row,
  // stays -1.
  modelOf_.assign(static_cast<size_t>(std::max(1, grid_->RowCount())), -1);
  const int records = recordCount();
  // Without filters and in file order the rows are simply 1..records, without asking ViewRows:
  // three records give shown_ {1, 2, 3} and modelOf_ {-1, 0, 1, 2}.
  if (filters_.empty() && sort_.Order == ot::SortOrder::File) {
    shown_.resize(static_cast<size_t>(records));
    for (int r = 0; r < records; ++r) shown_[static_cast<size_t>(r)] = r + 1;
  } else {
    shown_ = ot::ViewRows(*grid_, ot::RowFilter(filters_), sort_);
  }
  for (size_t i = 0; i < shown_.size(); ++i) modelOf_[static_cast<size_t>(shown_[i])] = static_cast<int>(i);
  rows_ = static_cast<int>(shown_.size());
}

bool GridModel::isNumberColumn(int col) const {
  return col == 0 || std::find(numberColumns_.begin(), numberColumns_.end(), col) != numberColumns_.end();
}

void GridModel::setSort(ot::SortKey sort) {
  // Whether the sort compares by value is decided here from the column, whatever the caller set.
  sort.Numeric = isNumberColumn(sort.Col);
  sort_ = sort;
  resetRows();
}

void GridModel::setFilters(std::vector<ot::ColumnFilter> filters) {
  // A filter with no text passes every row; dropping it lets chooseRows take the plain path when
  // no other filter is left.
  std::erase_if(filters, [](const ot::ColumnFilter& f) { return f.Text.empty(); });
  for (ot::ColumnFilter& f : filters) f.NumberColumn = isNumberColumn(f.Col);
  filters_ = std::move(filters);
  resetRows();
}

void GridModel::resetRows() {
  beginResetModel();
  cols_ = grid_->ColCount();
  chooseRows();
  endResetModel();
}

void GridModel::setHexColumn(int col, bool hex) {
  // Erasing first keeps each column listed at most once; only that column is repainted, and only
  // when the model has it.
  std::erase(hexColumns_, col);
  if (hex) hexColumns_.push_back(col);
  if (rows_ > 0 && col >= 0 && col < cols_) emit dataChanged(index(0, col), index(rows_ - 1, col));
}

bool GridModel::isHexColumn(int col) const {
  return std::find(hexColumns_.begin(), hexColumns_.end(), col) != hexColumns_.end();
}

int GridModel::gridRow(int row) const {
  return row >= 0 && row < rows_ ? shown_[static_cast<size_t>(row)] : -1;
}

int GridModel::modelRow(int row) const {
  // Row 0 is the title row and never has a model row.
  return row >= 1 && static_cast<size_t>(row) < modelOf_.size() ? modelOf_[static_cast<size_t>(row)] : -1;
}

std::pair<int, int> GridModel::placeAmongShown(ot::CellPos at, bool viewOrder,
                                               const std::function<bool(int, int)>& marked) const {
  std::vector<int> rows = shown_;
  if (!viewOrder) std::sort(rows.begin(), rows.end());
  // Core rows are in file order, so sorting the shown rows gives the file's order. A row not shown
  // leaves place past the end, so k then equals n.
  const auto place = std::find(rows.begin(), rows.end(), at.Row) - rows.begin();
  int k = 0, n = 0;
  for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(rows.size()); ++i)
    for (int col = 1; col < cols_; ++col) {
      if (!marked(col, rows[static_cast<size_t>(i)])) continue;
      ++n;
      // For example, rows {5, 2} in view order, AT at column 2 of row 2, and marked cells (1,5),
      // (1,2), (3,2): (1,5) and (1,2) come up to AT, (3,2) after it, giving {2, 3}. Column 0 is
      // never counted.
      if (i < place || (i == place && col <= at.Col)) ++k;
    }
  return {k, n};
}

QModelIndex GridModel::cellIndex(int col, int row) const {
  const int r = modelRow(row);
  return r < 0 ? QModelIndex() : index(r, col);
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  const int col = index.column();
  const int row = gridRow(index.row());
  // A message box shown in the middle of a command repaints before refresh(): cells the
  // core grid no longer has read as empty.
  if (!index.isValid() || !grid_->Contains(col, row)) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return displayText(col, row);
    case Qt::ToolTipRole: {
      // An absent column's tooltip is only that text; otherwise the marks and the comparison come
      // first, then the reference note, then the grid-wide tooltip.
      if (isAbsentColumn(col)) return kAbsentColumnText;
      // A marked cell that also differs from the compared file says both.
      QStringList tips;
      const ot::CellStore store = storeOf(col, row);
      if (store.Kind != ot::StoreKind::AsTyped) tips << MarkTip(*fieldOf(col), grid_->Cells(col, row), store);
      if (differsFromCompared(col, row)) {
        const int other = compareRows_.OtherRow(row);
        // An unpaired row gets from OtherRow a number outside the compared grid's data rows, so
        // the tooltip says the other file has no such row.
        tips << (other >= 1 && other < compare_->RowCount()
                     ? QStringLiteral("对方文件: %1").arg(Decode(ot::CellText(*compare_, col, other)))
                     : QStringLiteral("对方文件没有这一行"));
      }
      if (!tips.isEmpty()) return tips.join(u'\n');
      if (const ReferenceNote note = referenceOf(col, row); !note.tip.isEmpty()) return note.tip;
      if (!toolTip_.isEmpty()) return toolTip_;
      return {};
    }
    case Qt::BackgroundRole: {
      // Background and foreground test the same cases in the same order, so the text colour is
      // chosen for the background actually drawn.
      if (col == 0) return QApplication::palette().button();
      if (isAbsentColumn(col)) return AbsentColor();
      const ot::StoreKind kind = storeOf(col, row).Kind;
      if (kind != ot::StoreKind::AsTyped) return MarkBackground(kind);
      if (differsFromCompared(col, row)) return CompareMarkColor();
      if (referenceOf(col, row).dangling) return DanglingColor();
      return {};
    }
    case Qt::ForegroundRole: {
      if (col == 0) return {};
      if (isAbsentColumn(col)) return TextOn(AbsentColor());
      const ot::StoreKind kind = storeOf(col, row).Kind;
      if (kind != ot::StoreKind::AsTyped) return MarkForeground(kind);
      if (differsFromCompared(col, row)) return TextOn(CompareMarkColor());
      if (referenceOf(col, row).dangling) return TextOn(DanglingColor());
      return {};
    }
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // The vertical header counts the rows in the view's order, from 1; the record's own number is in
  // column 0.
  if (orientation == Qt::Vertical) return section + 1;
  if (!grid_->Contains(section, 0)) return {};
  const std::string_view bytes = grid_->Cells(section, 0);
  const auto at = static_cast<size_t>(section);
  // The cached text is used only while its bytes still match the grid's title cell, so a title
  // changed before refresh() is decoded afresh.
  const QString title = at < titles_.size() && titles_[at].bytes == bytes ? titles_[at].text : Decode(bytes);
  if (role == Qt::DisplayRole) return title;
  // The whole title (it may be wider than its column), and what its field is.
  if (section == 0 && !fields_.empty()) return title + QStringLiteral("\n行号, 保存时不读取");
  const ot::Field* field = fieldOf(section);
  return field ? title + u'\n' + FieldFacts(*field) : title;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The number column can be neither selected nor edited.
  if (index.column() == 0) return Qt::ItemIsEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable_ && !isFixedColumn(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int col = index.column();
  const int row = gridRow(index.row());
  if (role != Qt::EditRole || !editable_ || !sink_ || col == 0 || isFixedColumn(col) || !grid_->Contains(col, row))
    return false;
  const std::string_view cell = grid_->Cells(col, row);
  const QString shown = data(index, Qt::EditRole).toString();
  // The editor starts from the shown text, so closing it unchanged returns here without rewriting
  // bytes, including bytes that do not decode.
  if (value.toString() == shown) return true;
  const QString text = isHexColumn(col) ? FromHex(value.toString()) : value.toString();
  // Typing another form of the same value changes nothing: in a hexadecimal column showing "0x1F"
  // over "31", typing "0x1f" gives "31", equal to the cell.
  if (text == Decode(cell)) return true;
  std::optional<std::string> bytes;
  // A thrown exception and an empty result both end in refused() and leave the cell as it is.
  try {
    bytes = ot::TryUtf8ToCp936(text.toStdString());
  } catch (const std::exception&) {
    bytes.reset();
  }
  if (!bytes) {
    emit refused(text);
    return false;
  }
  // The current bytes go with the new ones, so undo can write them back exactly.
  sink_({{col, row, std::string(cell), std::move(*bytes)}});
  return true;
}

void GridModel::cellsChanged(const std::vector<ot::CellChange>& changes) {
  // Listeners hear of every written change, even when nothing can be repainted.
  emit cellsWritten(changes);
  if (changes.empty() || rows_ == 0 || cols_ == 0) return;
  // One rectangle spans all changed cells in shown rows: changes in model rows 4 and 7, columns 2
  // and 5, repaint (4,2) to (7,5), cells in between included. Hidden rows are skipped.
  int top = rows_, bottom = -1, left = cols_, right = -1;
  for (const ot::CellChange& c : changes) {
    const int r = modelRow(c.Row);
    if (r < 0) continue;
    top = std::min(top, r);
    bottom = std::max(bottom, r);
    left = std::min(left, c.Col);
    right = std::max(right, c.Col);
  }
  // The bounds are clamped to the model's shape before the indexes are made.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  if (top <= bottom && left <= right) emit dataChanged(index(top, left), index(bottom, right));
}

void GridModel::setFields(std::vector<ot::Field> fields, bool cutsLongTexts) {
  fields_ = std::move(fields);
  cutsLongTexts_ = cutsLongTexts;
  lengthColumn_ = lengthSource_ = -1;
  // Field i stands behind column i + 1; LengthOf holds a column number, and when several fields
  // have one, the last of them wins.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].LengthOf > 0) {
      lengthColumn_ = static_cast<int>(i) + 1;
      lengthSource_ = fields_[i].LengthOf;
    }
}

bool GridModel::isAbsentColumn(int col) const {
  // With a layout shown: a column declared absent, or one past its fields (a layout of fewer
  // fields than the grid's columns).
  if (fields_.empty() || col < 1 || col >= cols_) return false;
  const ot::Field* field = fieldOf(col);
  return !field || field->Kind == ot::FieldKind::Absent;
}

QString GridModel::fixedReason(int col) const {
  if (isAbsentColumn(col)) return kAbsentColumnText;
  if (col == lengthColumn_)
    return QStringLiteral("%1随文字而定: 保存时写入文字的字节数, 不能直接输入")
        .arg(headerData(col, Qt::Horizontal).toString());
  return {};
}

const ot::Field* GridModel::fieldOf(int col) const {
  return col >= 1 && static_cast<size_t>(col) <= fields_.size()
             ? &fields_[static_cast<size_t>(col) - 1]
             : nullptr;
}

ot::CellStore GridModel::storeOf(int col, int row) const {
  const ot::Field* field = fieldOf(col);
  // The title row and cells outside the grid get a default CellStore.
  if (!field || row < 1 || !grid_->Contains(col, row)) return {};
  return ot::HowStored(*field, grid_->Cells(col, row), cutsLongTexts_);
}

void GridModel::setCompareGrid(const ot::StringGrid* other, bool align) {
  compare_ = other;
  alignCompare_ = align;
  alignCompare();
  // Any cell's marking may change with the compared grid, so every cell is repainted.
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

void GridModel::alignCompare() {
  if (!compare_)
    compareRows_ = {};
  else if (alignCompare_)
    compareRows_ = ot::RowAlignment::Aligned(*grid_, *compare_);
  else
    compareRows_ = ot::RowAlignment::ByPosition(*grid_, *compare_);
}

GridModel::ReferenceNote GridModel::referenceOf(int col, int row) const {
  // Only the columns whose fields name another table's records are asked about.
  const ot::Field* field = fieldOf(col);
  // A field whose References is below 0 names no table, and the source is not asked.
  if (!references_ || !field || field->References < 0 || row < 1) return {};
  return references_(col, row);
}

bool GridModel::differsFromCompared(int col, int row) const {
  return compare_ && ot::CellDiffers(*grid_, *compare_, compareRows_, col, row);
}

QString GridModel::hexText(const QString& decimal) { return ToHex(decimal); }

QString GridModel::displayText(int col, int row) const {
  const std::string_view cell = grid_->Cells(col, row);
  return isHexColumn(col) ? ToHex(Decode(cell)) : Decode(cell);
}

void GridModel::refresh() {
  // The alignment is made anew only when the number of data rows no longer matches it.
  if (compare_ && compareRows_.Rows() != recordCount()) alignCompare();
  const int cols = grid_->ColCount();
  // modelOf_ has as many entries as the grid had rows at the last chooseRows, so an inserted or
  // removed entry shows up here as a size difference and resets the model.
  if (cols != cols_ || static_cast<int>(modelOf_.size()) != std::max(1, grid_->RowCount())) {
    beginResetModel();
    cols_ = cols;
    chooseRows();
    titlesChanged();
    endResetModel();
    emit reshaped();
    return;
  }
  if (sort_.Order != ot::SortOrder::File || !filters_.empty()) {
    // Cells may have changed under the sort and the filters: the rows are chosen anew.
    std::vector<int> before = shown_;
    chooseRows();
    if (shown_ != before) {
      beginResetModel();
      endResetModel();
      return;
    }
  }
  // The headers are told only when a title's bytes changed, so they do not measure again after
  // every edit.
  if (cols_ > 0 && titlesChanged()) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

bool GridModel::titlesChanged() {
  // A grid without rows has no title row, so the cache is emptied.
  const int cols = grid_->RowCount() > 0 ? cols_ : 0;
  bool changed = static_cast<int>(titles_.size()) != cols;
  titles_.resize(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    const std::string_view title = grid_->Cells(c, 0);
    Title& known = titles_[static_cast<size_t>(c)];
    // Only titles whose bytes differ are decoded again.
    if (known.bytes != title) {
      known.bytes.assign(title);
      known.text = Decode(title);
      changed = true;
    }
  }
  return changed;
}
