// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/table_page.h"

#include "frame/spreadsheet.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <new>

#include "formats/formats.h"
#include "frame/cell_editing.h"
#include "frame/cp936.h"
#include "frame/errors.h"
#include "frame/filesys.h"
#include "frame/intconv.h"
#include "frame/spreadsheet.h"
#include "frame/stored_values.h"
#include "frame/table_diff.h"
#include "frame/table_unit.h"
#include "window/cell_delegate.h"
#include "window/column_memory.h"
#include "window/command_port.h"
#include "window/filter_row.h"
#include "window/grid_history.h"
#include "window/grid_model.h"
#include "window/named.h"
#include "window/record_panel.h"
#include "window/reference_tips.h"
#include "window/texts.h"

namespace {

constexpr int kControlHeight = 21;
// Qt draws a group box's caption above its frame, not on it: the controls inside move down
// by this much from their design places, and the boxes grow by as much.
constexpr int kGroupCaptionShift = 5;

const QString kCompanionCaption = QStringLiteral("启动 Quillon 编辑器");
const QString kReadOnlyGridText = QStringLiteral("这个表格不能直接修改");
// A remembered width outside these is no user's: it is not taken.
constexpr int kLeastRememberedWidth = 8;
constexpr int kMostRememberedWidth = 8000;
// A CSV file or workbook larger than this is not read: the largest table's grid as either is
// far smaller.
constexpr int64_t kMaxGridFile = 512ll * 1024 * 1024;

// The edit box and "修正" button below the grid of the pages that have them; the button
// writes into the remembered cell of the text page or of the slide page.
struct BottomRow {
  int page;
  const char* edit;
  const char* button;
  ot::Button ot::TEditorState::*state;
  int target;
};

const BottomRow kBottomRows[] = {
    {ot::kDialogPage, "DialogEdit", "DialogModBtn", &ot::TEditorState::DialogModBtn, ot::kTextPage},
    {ot::kGatePage, "GateEdit", "GateModBtn", &ot::TEditorState::GateModBtn, ot::kTextPage},
    {ot::kItemPage, "ItemEdit", "ItemModBtn", &ot::TEditorState::ItemModBtn, ot::kTextPage},
    {ot::kMovereqPage, "MovereqEdit", "MovereqModBtn", &ot::TEditorState::MovereqModBtn,
     ot::kTextPage},
    {ot::kSkillPage, "SkillEdit", "SkillModBtn", &ot::TEditorState::SkillModBtn, ot::kSlidePage},
    {ot::kSlidePage, "SlideEdit", "SlideModBtn", &ot::TEditorState::SlideModBtn, ot::kSlidePage},
    {ot::kTextPage, "TextEdit", "TextModBtn", &ot::TEditorState::TextModBtn, ot::kTextPage},
};

// The data cells of a selection as one rectangle: its columns and its model rows (the rows
// as the view shows them; GridModel::gridRow gives each one's core row), or nullopt when the
// selection is empty or not one rectangle.
struct CellRect {
  int left, top, right, bottom;
  int cols() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
};

std::optional<CellRect> SelectedRect(const QTableView* view) {
  const QItemSelection ranges = view->selectionModel()->selection();
  if (ranges.size() == 1)
    return CellRect{ranges[0].left(), ranges[0].top(), ranges[0].right(), ranges[0].bottom()};
  if (ranges.isEmpty() && view->currentIndex().isValid()) {
    const QModelIndex i = view->currentIndex();
    return CellRect{i.column(), i.row(), i.column(), i.row()};
  }
  return std::nullopt;
}

}  // namespace

const PageDesign& PageDesignOf(int page) {
  static const std::array<PageDesign, ot::kPageCount> kPages = {{
      {"DiglogPc", "Diglog.bmd", "DialogStrGrid", {{35, 372, 65, 92, 62}, 35}, true, true, false},
      {"FilterPc", "Filter.bmd", "FilterStrGrid", {{35, 579}, 64}, true, true, false},
      {"GatePc", "Gate.bmd", "GateStrGrid", {{65, 43, 54}, 65}, true, true, false},
      {"ItemPc", "Item.bmd", "ItemStrGrid", {{35, 72}, 35}, true, true, false},
      {"MovereqPc", "Movereq.bmd", "MovereqStrGrid", {{}, 80}, true, true, false},
      {"SkillPc", "Skill.bmd", "SkillStrGrid", {{}, 50}, true, false, true},
      {"SlideBmd", "Slide.Bmd", "SlideStrGrid", {{35, 46, 45, 485}, 64}, false, false, false},
      {"TextPc", "Text.bmd", "TextStrGrid", {{35, 579}, 64}, true, true, false},
      {"MessageWtf", "Message.Wtf", "WtfStrGrid", {{35, 57, 53, 55, 420}, 64}, true, true, false},
      {"About", "About", nullptr, {{}, 64}, false, false, false},
  }};
  return kPages[static_cast<size_t>(std::clamp(page, 0, ot::kPageCount - 1))];
}

struct TablePage::EditLink {
  std::string name;
  QLineEdit* edit = nullptr;
  std::string shown;     // the bytes the box shows; it is set anew only when they change
  bool invalid = false;  // typed text that code page 936 cannot hold
};

TablePage::TablePage(ot::TEditorState& state, int page, QUndoGroup* history, QWidget* parent)
    : Page(parent), state_(state), page_(page), compare_(state, page) {
  Named(this, PageDesignOf(page).sheet);
  stack_ = new QUndoStack(history);
  stack_->setObjectName(QString::fromLatin1(PageDesignOf(page).grid) + QStringLiteral("History"));
  history->addStack(stack_);
  connect(stack_, &QUndoStack::cleanChanged, this, &TablePage::modifiedChanged);
  buildGrid();
  if (page == ot::kFilterPage)
    buildFilterControls();
  else if (page == ot::kMessagePage)
    buildMessageControls();
  else
    buildBottomRow();
}

TablePage::~TablePage() = default;

GridModel* TablePage::model() const { return view_->gridModel(); }

bool TablePage::isModified() const { return !stack_->isClean(); }

bool TablePage::editable() const { return model()->editable(); }

void TablePage::buildGrid() {
  const PageDesign& design = PageDesignOf(page_);
  auto* model = new GridModel(state_.GridOfPage(page_), design.editable, this);
  model->setReferenceSource(
      [this](int col, int row) { return ReferenceNoteOf(state_, page_, col, row); });
  // A grid of another shape takes widths from the view and the page (applyShape, sizeColumns):
  // they are no user's, until the last of the reshape's slots is done.
  connect(model, &GridModel::reshaped, this, [this] { sizing_ = true; });
  view_ = Named(new GridView(model, design.widths, this), design.grid);
  compare_.setModel(model);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setSelectionMode(design.rangeSelection ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
  view_->setTabKeyNavigation(design.tabMovesBetweenCells);
  view_->setEditTriggers(design.editable ? QAbstractItemView::DoubleClicked |
                                               QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
  view_->setItemDelegate(new CellDelegate(model, view_));
  view_->frozenView()->setItemDelegate(new CellDelegate(model, view_->frozenView()));
  connect(model, &GridModel::refused, this,
          [this](const QString&) { emit statusMessage(kUnencodableText); });
  connect(view_, &GridView::editRefused, this,
          [this](int col) { emit statusMessage(this->model()->fixedReason(col)); });
  if (page_ == ot::kItemPage) {
    view_->setToolTip(QStringLiteral("About"));
    model->setCellToolTip(QStringLiteral("About"));
  }
  // Presses on the text and slide grids pick a cell for "修正"; presses on the other grids
  // have no effect of their own (they are not routed to a page that is not shown).
  if (page_ == ot::kTextPage || page_ == ot::kSlidePage) {
    const bool text = page_ == ot::kTextPage;
    connect(view_, &GridView::cellPressed, this, [this, text](int col, int row) {
      if (text)
        ot::TextStrGridMouseDown(state_, col, row);
      else
        ot::SlideStrGridMouseDown(state_, col, row);
      refreshFromState();
    });
  }
  model->setEditSink([this](std::vector<ot::CellChange> changes) {
    pushChanges(std::move(changes), QStringLiteral("Edit Cell"));
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TablePage::currentCellChanged);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TablePage::selectionChanged);
  connect(model, &QAbstractItemModel::dataChanged, this, &TablePage::cellsChanged);
  connect(model, &QAbstractItemModel::modelReset, this, &TablePage::cellsChanged);
  // The compare's count follows every change of the grid.
  auto recount = [this] {
    if (compare_.other()) emit compareChanged();
  };
  connect(model, &QAbstractItemModel::dataChanged, this, recount);
  connect(model, &QAbstractItemModel::modelReset, this, recount);
  // Stepping through differences and ending the compare are there while it lasts.
  connect(this, &TablePage::compareChanged, this, &Page::actionsChanged);
  // A grid of another shape gets the design widths from its view first.
  connect(model, &GridModel::reshaped, this, [this] {
    if (refreshing_)
      sizeWanted_ = true;
    else
      sizeColumns();
  });
  connect(model, &GridModel::cellsWritten, this, &TablePage::fitNumbers);
  connect(model, &GridModel::reshaped, this, &TablePage::placeFilterBoxes);
  connect(model, &QAbstractItemModel::modelReset, this, &TablePage::rowsShownChanged);
  connect(view_, &GridView::titlePressed, this, &TablePage::cycleSort);
  // Ctrl+click on a cell that names a record follows it, once the press is done with.
  connect(
      view_, &GridView::cellCtrlClicked, this,
      [this](int col, int row) {
        const ot::Field* field = this->model()->fieldOf(col);
        if (field && field->References >= 0) followReference(col, row);
      },
      Qt::QueuedConnection);
  // The grid's context menu: the Edit commands the window gave the grid, and on the message
  // page its entries.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addActions(view_->actions());
    std::unique_ptr<QMenu> entries;
    if (page_ == ot::kMessagePage) {
      entries.reset(entryMenu());
      menu.addSeparator();
      menu.addActions(entries->actions());
    }
    if (!menu.isEmpty()) menu.exec(view_->viewport()->mapToGlobal(at));
  });
  QHeaderView* header = view_->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
    QMenu* menu = titleMenu(header->logicalIndexAt(at));
    menu->exec(header->mapToGlobal(at));
    menu->deleteLater();
  });
  // A column sized by hand keeps its width, also in a later run; text columns follow the
  // room the grid has. (Hiding a column sizes it to 0 and showing it again to its width.)
  connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    if (sizing_ || size <= 0 || col < 0 || static_cast<size_t>(col) >= userWidths_.size()) return;
    userWidths_[static_cast<size_t>(col)] = size;
    rememberColumns();
  });
  connect(model, &GridModel::reshaped, this, [this] { sizing_ = false; });
  view_->viewport()->installEventFilter(this);
}

QMenu* TablePage::titleMenu(int col) {
  auto* menu = new QMenu(this);
  const QString title = col >= 0 ? model()->headerData(col, Qt::Horizontal).toString() : QString();
  if (col >= 1) {
    menu->addAction(QStringLiteral("Hide Column \"%1\"").arg(title), this,
                    [this, col] { setColumnHidden(col, true); })
        ->setObjectName(QStringLiteral("HideColumnAction"));
    if (model()->isNumberColumn(col)) {
      QAction* hex = menu->addAction(QStringLiteral("Show in Hexadecimal"), this,
                                     [this, col](bool on) { setHexColumn(col, on); });
      hex->setObjectName(QStringLiteral("HexColumnAction"));
      hex->setCheckable(true);
      hex->setChecked(model()->isHexColumn(col));
    }
  }
  if (page_ == ot::kItemPage)
    menu->addAction(QStringLiteral("Hide Unnamed Columns (unknown)"), this, &TablePage::hideUnnamedColumns)
        ->setObjectName(QStringLiteral("HideUnnamedAction"));
  menu->addAction(QStringLiteral("Show All Columns"), this, &TablePage::showAllColumns)
      ->setObjectName(QStringLiteral("ShowAllColumnsAction"));
  return menu;
}

QMenu* TablePage::entryMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(QStringLiteral("Insert Entry Before"), this, [this] { insertEntry(false); });
  menu->addAction(QStringLiteral("Insert Entry After"), this, [this] { insertEntry(true); });
  menu->addAction(QStringLiteral("Delete Selected Entries"), this, &TablePage::deleteEntries);
  return menu;
}

bool TablePage::variableRows() const {
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  return unit && unit->VariableRows() && editable();
}

void TablePage::insertEntry(bool after) {
  if (!variableRows()) return;
  view_->commitEdit();
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  const ot::StringGrid& grid = model()->grid();
  if (grid.ColCount() < 1) {
    emit statusMessage(QStringLiteral("请先打开一个文件"));
    return;
  }
  const ot::CellPos cell = currentCell();
  const int records = model()->recordCount();
  const int row = cell.Row >= 1 ? cell.Row + (after ? 1 : 0) : records + 1;
  std::vector<std::string> cells{std::string()};
  for (std::string& c : unit->BlankRow()) cells.push_back(std::move(c));
  cells.resize(static_cast<size_t>(grid.ColCount()));
  stack_->push(new RowsChangeCommand(model(), {true, {row}, {std::move(cells)}},
                                     QStringLiteral("Insert Entry"), &rowRecords_));
  view_->showCell(std::max(1, cell.Col), row);
  emit statusMessage(QStringLiteral("已插入第 %1 条").arg(row));
}

void TablePage::deleteEntries() {
  if (!variableRows()) return;
  view_->commitEdit();
  std::vector<int> rows;
  QModelIndexList cells = view_->selectionModel()->selectedIndexes();
  if (cells.isEmpty() && view_->currentIndex().isValid()) cells << view_->currentIndex();
  for (const QModelIndex& i : cells)
    if (const int r = model()->gridRow(i.row()); r >= 1) rows.push_back(r);
  if (rows.empty()) {
    emit statusMessage(QStringLiteral("没有选中的条目"));
    return;
  }
  ot::RowsChange removal = ot::RemovalOf(model()->grid(), std::move(rows));
  const size_t count = removal.Rows.size();
  const int next = removal.Rows.front();
  stack_->push(new RowsChangeCommand(model(), std::move(removal), QStringLiteral("Delete Entries"), &rowRecords_));
  view_->showCell(1, std::min(next, model()->recordCount()));
  emit statusMessage(QStringLiteral("已删除 %1 条").arg(count));
}

void TablePage::setColumnHidden(int col, bool hidden) {
  if (col < 1 || col >= model()->columnCount()) return;
  view_->commitEdit();
  {
    const QScopedValueRollback<bool> sizing(sizing_, true);
    view_->setColumnHidden(col, hidden);
  }
  placeFilterBoxes();
  rememberColumns();
}

void TablePage::showAllColumns() {
  {
    const QScopedValueRollback<bool> sizing(sizing_, true);
    for (int c = 1; c < model()->columnCount(); ++c) view_->setColumnHidden(c, false);
  }
  placeFilterBoxes();
  rememberColumns();
}

void TablePage::hideUnnamedColumns() {
  int hidden = 0;
  {
    const QScopedValueRollback<bool> sizing(sizing_, true);
    for (int c = 1; c < model()->columnCount(); ++c)
      if (model()->grid().Cells(c, 0) == "unknown") {
        view_->setColumnHidden(c, true);
        ++hidden;
      }
  }
  placeFilterBoxes();
  rememberColumns();
  emit statusMessage(QStringLiteral("已隐藏 %1 个未命名的栏").arg(hidden));
}

void TablePage::setHexColumn(int col, bool hex) {
  if (!model()->isNumberColumn(col) || col < 1) return;
  view_->commitEdit();
  model()->setHexColumn(col, hex);
  // "0xFF" is wider than "255".
  widenNumbers(col, numbersWidths({col}, nullptr).front());
  rememberColumns();
}

void TablePage::resetColumns() {
  view_->commitEdit();
  {
    const QScopedValueRollback<bool> sizing(sizing_, true);
    for (int c = 1; c < model()->columnCount(); ++c) {
      view_->setColumnHidden(c, false);
      model()->setHexColumn(c, false);
    }
  }
  userWidths_.assign(userWidths_.size(), 0);
  sizeColumns();
  placeFilterBoxes();
  rememberColumns();
  emit statusMessage(QStringLiteral("各栏已恢复默认: 全部显示, 十进制, 宽度由编辑器决定"));
}

void TablePage::widenNumbers(int col, int width) {
  if (view_->columnWidth(col) >= width) return;
  const QScopedValueRollback<bool> sizing(sizing_, true);
  view_->setColumnWidth(col, width);
  if (static_cast<size_t>(col) < userWidths_.size()) {
    int& user = userWidths_[static_cast<size_t>(col)];
    if (user > 0 && user < width) user = width;
  }
}

void TablePage::rememberColumns() const {
  if (!settings_ || columnsKey_.isEmpty()) return;
  ColumnChoices choices;
  for (int c = 0; c < model()->columnCount(); ++c) {
    if (static_cast<size_t>(c) < userWidths_.size() && userWidths_[static_cast<size_t>(c)] > 0)
      choices.widths[c] = userWidths_[static_cast<size_t>(c)];
    if (c >= 1 && view_->isColumnHidden(c)) choices.hidden.insert(c);
    if (c >= 1 && model()->isHexColumn(c)) choices.hex.insert(c);
  }
  RememberColumns(*settings_, columnsKey_, choices);
}

void TablePage::restoreColumns() {
  // Entries of another layout's columns, or widths no user could give, are left out.
  const ColumnChoices choices = RememberedColumns(*settings_, columnsKey_);
  const int cols = model()->columnCount();
  const QScopedValueRollback<bool> sizing(sizing_, true);
  for (int c = 1; c < cols; ++c) {
    view_->setColumnHidden(c, choices.hidden.count(c) > 0);
    model()->setHexColumn(c, choices.hex.count(c) > 0 && model()->isNumberColumn(c));
  }
  const int least = std::max(kLeastRememberedWidth, view_->horizontalHeader()->minimumSectionSize());
  for (const auto& [col, width] : choices.widths)
    if (col < cols && width >= least && width <= kMostRememberedWidth)
      userWidths_[static_cast<size_t>(col)] = width;
}

FilterRow* TablePage::buildFilterRow() {
  filterRow_ = new FilterRow(this);
  filterRow_->setObjectName(QString::fromLatin1(PageDesignOf(page_).grid) + QStringLiteral("Filters"));
  filterRow_->editor()->setObjectName(QString::fromLatin1(PageDesignOf(page_).grid) + QStringLiteral("FilterEdit"));
  filterRow_->setFixedHeight(kControlHeight);
  connect(filterRow_, &FilterRow::textChanged, this, &TablePage::applyFilters);
  connect(filterRow_, &FilterRow::valuesRequested, this, &TablePage::showValueList);
  connect(filterRow_, &FilterRow::done, view_, [this] { view_->setFocus(Qt::OtherFocusReason); });
  // From the grid, Alt+Down opens the box of the current cell's column, as a spreadsheet opens
  // its column's filter (Tab stays with the grid, which moves between cells with it).
  auto* toBox = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), view_);
  toBox->setContext(Qt::WidgetShortcut);
  toBox->setWhatsThis(QStringLiteral("表格 › 打开当前列的筛选框"));
  connect(toBox, &QShortcut::activated, this, [this] {
    const QModelIndex current = view_->currentIndex();
    if (current.isValid()) static_cast<QAbstractItemView*>(view_)->scrollTo(current);  // its box with it
    const int col = current.isValid() ? current.column() : view_->columnAt(0);
    if (!filterRow_->edit(col)) emit statusMessage(QStringLiteral("这一列的筛选框没有显示"));
  });
  QHeaderView* header = view_->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &TablePage::placeFilterBoxes);
  connect(header, &QHeaderView::geometriesChanged, this, &TablePage::placeFilterBoxes);
  connect(header, &QHeaderView::sectionCountChanged, this, &TablePage::placeFilterBoxes);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TablePage::placeFilterBoxes);
  return filterRow_;
}

void TablePage::placeFilterBoxes() {
  if (!filterRow_) return;
  const int cols = model()->columnCount();
  filterRow_->setColumnCount(cols);
  // Each box lies under its title: column 0 stays put like the frozen number column, the
  // others scroll with the grid and are cut where column 0 covers them.
  const QHeaderView* header = view_->horizontalHeader();
  const int x0 = view_->frameWidth();
  const int frozen = view_->frozenWidth();
  const QHeaderView* frozenHeader = view_->frozenView()->horizontalHeader();
  for (int c = 0; c < cols; ++c) {
    QRect place;
    if (!view_->isColumnHidden(c)) {
      filterRow_->setBoxToolTip(c, model()->isNumberColumn(c)
                                       ? QStringLiteral("数字: 5, =5, >10, <=3, 10-20, !=0 (也可写 0x1F)")
                                       : QStringLiteral("包含这段文字的行"));
      const bool fixed = view_->isFrozen(c);
      int left = fixed ? frozenHeader->sectionViewportPosition(c) : header->sectionViewportPosition(c);
      int width = view_->columnWidth(c);
      if (!fixed && left < frozen) {
        width -= frozen - left;
        left = frozen;
      }
      if (width > 4 && left <= view_->viewport()->width()) place = QRect(x0 + left, 0, width, kControlHeight);
    }
    filterRow_->setPlace(c, place);
  }
}

void TablePage::applyFilters() {
  std::vector<ot::ColumnFilter> filters;
  for (int c = 0; c < filterRow_->columnCount(); ++c) {
    const QString text = filterRow_->text(c).trimmed();
    // Values chosen from the list hold while the box shows what was chosen.
    const auto choice = valueChoices_.find(c);
    if (choice != valueChoices_.end() && choice->second.text == filterRow_->text(c)) {
      filters.push_back({.Col = c, .Text = text.toStdString(), .ByValues = true, .Values = choice->second.values});
      continue;
    }
    if (choice != valueChoices_.end()) valueChoices_.erase(choice);
    if (!text.isEmpty()) filters.push_back({c, text.toStdString(), false});
  }
  const ot::CellPos cell = currentCell();
  view_->commitEdit();
  model()->setFilters(std::move(filters));
  keepCell(cell);
  emit statusMessage(shownRowsText());
}

void TablePage::clearFilters() {
  filterRow_->clearTexts();
  applyFilters();
}

QString TablePage::shownRowsText() const {
  return QStringLiteral("显示 %1 / %2 行").arg(model()->rowCount()).arg(model()->recordCount());
}

void TablePage::cycleSort(int col) {
  if (col < 0 || col >= model()->columnCount()) return;
  view_->commitEdit();
  ot::SortKey key = model()->sort();
  if (key.Col != col || key.Order == ot::SortOrder::File)
    key = {col, ot::SortOrder::Ascending, false};
  else
    key.Order = key.Order == ot::SortOrder::Ascending ? ot::SortOrder::Descending : ot::SortOrder::File;
  const ot::CellPos cell = currentCell();
  setSort(key);
  keepCell(cell);
  const QString title = model()->headerData(col, Qt::Horizontal).toString();
  switch (key.Order) {
    case ot::SortOrder::Ascending: emit statusMessage(QStringLiteral("按 %1 升序显示").arg(title)); break;
    case ot::SortOrder::Descending: emit statusMessage(QStringLiteral("按 %1 降序显示").arg(title)); break;
    case ot::SortOrder::File: emit statusMessage(QStringLiteral("按文件顺序显示")); break;
  }
}

void TablePage::setSort(ot::SortKey key) {
  model()->setSort(key);
  for (QHeaderView* header : {view_->horizontalHeader(), view_->frozenView()->horizontalHeader()}) {
    header->setSortIndicatorShown(key.Order != ot::SortOrder::File);
    header->setSortIndicator(key.Order == ot::SortOrder::File ? -1 : key.Col,
                             key.Order == ot::SortOrder::Descending ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
  }
}

void TablePage::keepCell(ot::CellPos cell) {
  if (cell.Row >= 1 && model()->modelRow(cell.Row) >= 0) view_->showCell(cell.Col, cell.Row);
}

QVBoxLayout* TablePage::pageLayout(int spacing) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 4, 4);
  layout->setSpacing(spacing);
  layout->addWidget(buildFilterRow());
  layout->addWidget(view_, 1);
  return layout;
}

void TablePage::buildBottomRow() {
  QVBoxLayout* layout = pageLayout(7);
  for (const BottomRow& row : kBottomRows) {
    if (row.page != page_) continue;
    auto* line = new QHBoxLayout;
    line->setSpacing(7);
    line->addWidget(linkEdit(row.edit, this), 1);
    line->addWidget(linkModButton(row.button, &(state_.*row.state), row.target, this));
    layout->addLayout(line);
  }
}

void TablePage::buildFilterControls() {
  QVBoxLayout* layout = pageLayout(4);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(8, 0, 0, 0);
  line->setSpacing(7);
  auto labelled = [&](const char* name, const QString& label, bool readOnly) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    QLineEdit* edit = linkEdit(name, this, readOnly);
    edit->setFixedWidth(137);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setBuddy(edit);
    box->addWidget(caption);
    box->addWidget(edit);
    line->addLayout(box);
  };
  labelled("FilterCrcOldEdit", QStringLiteral("原效验值"), true);
  labelled("FilterCrcNewEdit", QStringLiteral("新效验值"), false);
  line->addWidget(linkModButton("FilterModBtn", &state_.FilterModBtn, ot::kTextPage, this), 0,
                  Qt::AlignBottom);
  line->addStretch(1);
  layout->addLayout(line);
}

void TablePage::buildMessageControls() {
  QVBoxLayout* layout = pageLayout(5);

  auto* group1 = Named(new QGroupBox(QStringLiteral("类型,序号,文本"), this), "WtfGroupBox1");
  group1->setFixedHeight(44 + kGroupCaptionShift);
  group1->setMinimumWidth(649);
  auto* typeLabel = Named(new QLabel(QStringLiteral("类型"), group1), "WtfTypeLabel");
  typeLabel->move(8, 19 + kGroupCaptionShift);
  auto* type = Named(new QComboBox(group1), "WtfTypeCBox");
  type->setEditable(true);
  for (const char* t : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
    type->addItem(QString::fromLatin1(t));
  type->setCurrentIndex(0);
  type->setGeometry(40, 16 + kGroupCaptionShift, 81, kControlHeight);
  auto* snLabel = Named(new QLabel(QStringLiteral("序号"), group1), "WtfSnLabel");
  snLabel->move(128, 19 + kGroupCaptionShift);
  QLineEdit* sn = linkEdit("WtfSnEdit", group1);
  sn->setGeometry(160, 16 + kGroupCaptionShift, 57, kControlHeight);
  auto* companion = Named(new QPushButton(kCompanionCaption, group1), "OpenCompanionBtn");
  companion->setGeometry(504, 12 + kGroupCaptionShift, 137, 25);
  connect(companion, &QPushButton::clicked, this, &TablePage::companionRequested);
  layout->addWidget(group1);

  auto* group2 = Named(new QGroupBox(QStringLiteral("查找文本"), this), "WtfGroupBox2");
  group2->setFixedHeight(41 + kGroupCaptionShift);
  group2->setMinimumWidth(649);
  QLineEdit* search = linkEdit("WtfSearchEdit", group2);
  search->setGeometry(8, 13 + kGroupCaptionShift, 486, kControlHeight);
  // The search buttons find the box's text in the message grid, from its current cell on.
  // At their design places and widths, widened where the window's font needs more room for
  // the caption, the second kept beside the first.
  auto* next = Named(new QPushButton(QStringLiteral("下一个>(&N)"), group2), "Button1");
  next->setGeometry(504, 11 + kGroupCaptionShift, std::max(65, next->sizeHint().width()), 25);
  connect(next, &QPushButton::clicked, this, [this] { searchMessages(true); });
  auto* previous = Named(new QPushButton(QStringLiteral("上一个(&P)"), group2), "Button2");
  previous->setGeometry(std::max(576, next->geometry().right() + 8), 10 + kGroupCaptionShift,
                        std::max(65, previous->sizeHint().width()), 25);
  connect(previous, &QPushButton::clicked, this, [this] { searchMessages(false); });
  connect(search, &QLineEdit::returnPressed, this, [this] { searchMessages(true); });
  layout->addWidget(group2);
}

QLineEdit* TablePage::linkEdit(const char* name, QWidget* parent, bool readOnly) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setFixedHeight(kControlHeight);
  edit->setReadOnly(readOnly);
  auto link = std::make_unique<EditLink>();
  link->name = name;
  link->edit = edit;
  if (const std::string* box = state_.EditBox(name)) link->shown = *box;
  edit->setText(Decode(link->shown));
  EditLink* raw = link.get();
  connect(edit, &QLineEdit::textEdited, this,
          [this, raw](const QString& text) { onEditTyped(*raw, text); });
  edits_.push_back(std::move(link));
  return edit;
}

QPushButton* TablePage::linkModButton(const char* name, ot::Button* button, int targetPage,
                                      QWidget* parent) {
  auto* widget = Named(new QPushButton(QStringLiteral("修正"), parent), name);
  widget->setFixedSize(73, kControlHeight);
  widget->setEnabled(button->Enabled);
  connect(widget, &QPushButton::clicked, this,
          [this, targetPage] { emit correctionRequested(targetPage); });
  buttons_.push_back({button, widget});
  return widget;
}

void TablePage::onEditTyped(EditLink& link, const QString& text) {
  std::string* box = state_.EditBox(link.name);
  if (!box) return;
  // Only what the user types is encoded: a box filled from a cell keeps the cell's bytes.
  std::optional<std::string> bytes = ot::TryUtf8ToCp936(text.toStdString());
  link.invalid = !bytes;
  link.edit->setStyleSheet(link.invalid ? QStringLiteral("color: #c00000;") : QString());
  link.edit->setToolTip(link.invalid ? kUnencodableText : QString());
  if (!bytes) return;
  *box = std::move(*bytes);
  link.shown = *box;
}

void TablePage::refreshFromState() {
  {
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    model()->refresh();
  }
  updateFields();
  if (sizeWanted_) sizeColumns();
  for (const auto& link : edits_) {
    const std::string* box = state_.EditBox(link->name);
    if (!box || *box == link->shown) continue;
    link->shown = *box;
    link->edit->setText(Decode(*box));
    link->invalid = false;
    link->edit->setStyleSheet(QString());
    link->edit->setToolTip(QString());
  }
  for (const ButtonLink& b : buttons_) b.widget->setEnabled(b.button->Enabled);
}

void TablePage::updateFields() {
  // Cells are checked once a table is shown; the empty grid at start is not.
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  const int layout = opened_ && unit ? unit->CurrentLayout(state_) : -1;
  if (layout < 0) {
    model()->setFields({}, true);
  } else {
    const std::span<const ot::Field> fields = unit->Columns(state_);
    model()->setFields({fields.begin(), fields.end()}, ot::CutsLongTexts(*unit));
    std::vector<int> numbers = unit->NumberColumns(state_);
    // A length sorts and filters as a number.
    if (model()->lengthColumn() >= 1) numbers.push_back(model()->lengthColumn());
    model()->setNumberColumns(std::move(numbers));
  }
  const bool newLayout = layout != sizedLayout_;
  if (newLayout) {
    // A layout shown anew: its columns are sized afresh, or as the user left them on it.
    sizedLayout_ = layout;
    userWidths_.assign(static_cast<size_t>(model()->columnCount()), 0);
    columnsKey_ = layout >= 0 ? ColumnsKey(unit->FileName(), unit->Layouts()[static_cast<size_t>(layout)].Name)
                              : QString();
  }
  // Hidden columns, hexadecimal, sort and filters belong to the columns they were set for:
  // a grid of other columns starts without them.
  if (model()->columnCount() != columnsFor_) {
    columnsFor_ = model()->columnCount();
    const QScopedValueRollback<bool> sizing(sizing_, true);
    for (int c = 0; c < columnsFor_; ++c) {
      view_->setColumnHidden(c, false);
      model()->setHexColumn(c, false);
    }
    if (model()->sort().Order != ot::SortOrder::File) setSort({});
    if (!model()->filters().empty()) clearFilters();
    placeFilterBoxes();
  }
  if (newLayout) {
    if (settings_ && !columnsKey_.isEmpty()) restoreColumns();
    sizeColumns();
    placeFilterBoxes();
  }
}

int TablePage::cellWidth(const QString& text) const {
  // The same few texts are measured again and again (the ends of the number fields' ranges,
  // titles): each once per font.
  if (measuredFont_ != view_->font()) {
    measuredFont_ = view_->font();
    measured_.clear();
  }
  if (const auto it = measured_.constFind(text); it != measured_.constEnd()) return *it;
  if (measured_.size() >= 4096) measured_.clear();
  // What the view's delegate asks for such a cell, and the grid line beside it.
  QStyleOptionViewItem option;
  option.initFrom(view_);
  option.widget = view_;
  option.font = view_->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.text = text;
  const int cell = view_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view_).width();
  return measured_[text] = cell + GridView::kGridLine;
}

std::vector<int> TablePage::numbersWidths(const std::vector<int>& cols, const std::vector<int>* rows,
                                          bool fromFile) const {
  // The texts of the most characters are the widest (the digits of a grid's font are about
  // equally wide): those are measured, a few of each column.
  const GridModel* m = model();
  const ot::StringGrid& grid = m->grid();
  constexpr size_t kMeasured = 8;
  struct Column {
    int col;
    bool hex;
    ot::ValueRange range{0, 0};  // the values the field holds
    size_t rangeText = 0;        // the characters of the longer end of the range
    ot::DecimalBounds bounds{0, 0};
    bool read = true;  // whether its cells are read
    std::vector<QString> widest;
    void consider(const QString& text) {
      if (!widest.empty() && text.size() < widest.front().size()) return;
      if (!widest.empty() && text.size() > widest.front().size()) widest.clear();
      if (widest.size() < kMeasured && std::find(widest.begin(), widest.end(), text) == widest.end())
        widest.push_back(text);
    }
  };
  // Hexadecimal digits are not equally wide ("0xDB" is wider than "0xFF"): the ends of the
  // range are measured in the font's widest digit, which any value inside reaches no further.
  QChar widestDigit = u'0';
  if (std::any_of(cols.begin(), cols.end(), [m](int col) { return m->isHexColumn(col); })) {
    const QFontMetrics metrics(view_->font());
    for (const QChar d : QStringLiteral("0123456789ABCDEF"))
      if (metrics.horizontalAdvance(d) > metrics.horizontalAdvance(widestDigit)) widestDigit = d;
  }
  auto shown = [widestDigit](bool hex, int64_t value) {
    if (!hex) return QString::number(value);
    QString text = GridModel::hexText(QString::number(value));
    for (qsizetype i = text.indexOf(u'x') + 1; i < text.size(); ++i) text[i] = widestDigit;
    return text;
  };
  std::vector<Column> columns;
  for (int col : cols) {
    Column k{col, m->isHexColumn(col)};
    // A length Save computes holds what its bytes can count.
    if (const ot::Field* field = m->fieldOf(col); field && field->IsNumber()) {
      k.range = ot::RangeOf(*field);
      k.read = !fromFile;
    } else if (field && field->Kind == ot::FieldKind::None && field->Width > 0) {
      k.range = ot::RangeOf(ot::UnsignedField({}, 0, field->Width));
      k.read = !fromFile;
    }
    k.consider(shown(k.hex, k.range.Min));
    k.consider(shown(k.hex, k.range.Max));
    k.rangeText = std::max(std::to_string(k.range.Min).size(), std::to_string(k.range.Max).size());
    k.bounds = ot::DecimalBounds(k.range.Min, k.range.Max);
    columns.push_back(std::move(k));
  }
  // A value inside the range is shown no wider than its ends; only the other cells (typed
  // beyond it, or not numbers at all) are decoded and measured. The grid is stored row by row,
  // so every column is visited in one pass over the rows.
  auto visit = [&](int r) {
    for (Column& k : columns) {
      if (!k.read || !grid.Contains(k.col, r)) continue;
      const std::string_view cell = grid.Cells(k.col, r);
      // A cell of fewer bytes than the widest text so far has fewer characters too: shown as
      // it is, it is no wider, and most cells are shorter than the ends of their range.
      if (!k.hex && cell.size() < static_cast<size_t>(k.widest.front().size())) continue;
      if (cell.size() <= k.rangeText) {
        if (const std::optional<bool> in = k.bounds.Contains(cell)) {
          if (*in) continue;
        } else if (const std::optional<int32_t> value = ot::TryStrToInt(cell);
                   value && *value >= k.range.Min && *value <= k.range.Max) {
          continue;
        }
      }
      k.consider(m->displayText(k.col, r));
    }
  };
  if (rows) {
    for (int r : *rows) visit(r);
  } else {
    for (int r = 1; r < grid.RowCount(); ++r) visit(r);
  }
  std::vector<int> widths;
  for (const Column& k : columns) {
    int width = 0;
    for (const QString& text : k.widest) width = std::max(width, cellWidth(text));
    widths.push_back(width);
  }
  return widths;
}

void TablePage::fitNumbers(const std::vector<ot::CellChange>& changes) {
  std::map<int, std::vector<int>> rowsOf;
  for (const ot::CellChange& c : changes)
    if (c.Col >= 1 && model()->isNumberColumn(c.Col)) rowsOf[c.Col].push_back(c.Row);
  for (const auto& [col, rows] : rowsOf) widenNumbers(col, numbersWidths({col}, &rows).front());
}

void TablePage::sizeColumns() {
  // The design widths, widened so that no number is cut: a number column is as wide as its
  // title, the widest value its field holds and the widest number it holds now, the number
  // column as its largest row number. Text columns follow their texts (fitTextColumns).
  const GridModel* m = model();
  const ColumnWidths& design = view_->columnWidths();
  QHeaderView* header = view_->horizontalHeader();
  const QScopedValueRollback<bool> sizing(sizing_, true);
  userWidths_.resize(static_cast<size_t>(m->columnCount()), 0);
  sizeWanted_ = false;
  std::vector<int> numberCols;
  for (int c = 1; c < m->columnCount(); ++c)
    if (m->isNumberColumn(c)) numberCols.push_back(c);
  const std::vector<int> numberWidths = numbersWidths(numberCols, nullptr, fromFile_);
  auto number = numberWidths.begin();
  for (int c = 0; c < m->columnCount(); ++c) {
    int width = design(c);
    const int numbers = c >= 1 && m->isNumberColumn(c) ? *number++ : 0;
    if (const int user = userWidths_[static_cast<size_t>(c)]; user > 0) {
      width = user;
    } else if (c == 0 && sizedLayout_ >= 0) {
      width = std::max({width, cellWidth(QString::number(m->rowCount())), header->sectionSizeHint(0)});
    } else if (c >= 1 && m->isNumberColumn(c)) {
      width = std::max({width, header->sectionSizeHint(c), numbers});
    }
    if (view_->columnWidth(c) != width) view_->setColumnWidth(c, width);
  }
  fitTextColumns();
}

void TablePage::fitTextColumns() {
  // A text column is as wide as its title and the longest of its texts on screen, up to half
  // the grid's room (and never narrower than its design width); one the user sized keeps
  // its width.
  const GridModel* m = model();
  if (m->rowCount() == 0 || !opened_) return;
  const ColumnWidths& design = view_->columnWidths();
  QHeaderView* header = view_->horizontalHeader();
  const QScopedValueRollback<bool> sizing(sizing_, true);
  int first = view_->rowAt(0), last = view_->rowAt(view_->viewport()->height() - 1);
  if (first < 0) first = 0;
  if (last < 0) last = std::min(m->rowCount(), first + kRowsMeasured) - 1;
  const int cap = std::max(view_->viewport()->width() / 2, 1);
  const auto* delegate = static_cast<const CellDelegate*>(view_->itemDelegate());  // made with the view
  for (int c = 1; c < m->columnCount(); ++c) {
    if (m->isNumberColumn(c) || view_->isColumnHidden(c) ||
        (static_cast<size_t>(c) < userWidths_.size() && userWidths_[static_cast<size_t>(c)] > 0))
      continue;
    int longest = 0;
    for (int r = first; r <= last; ++r) {
      const int row = m->gridRow(r);
      if (!m->grid().Contains(c, row) || m->grid().Cells(c, row).empty()) continue;
      // Measured as the delegate draws it, which keeps the laid-out text for the paint.
      int width = delegate->textWidth(c, row, view_->font());
      if (width < 0) width = cellWidth(m->displayText(c, row));
      longest = std::max(longest, width);
    }
    const int width = std::max({design(c), header->sectionSizeHint(c), std::min(longest, cap)});
    if (view_->columnWidth(c) != width) view_->setColumnWidth(c, width);
  }
}

bool TablePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Resize) fitTextColumns();
  return QWidget::eventFilter(watched, event);
}

bool TablePage::goToMark(bool forward) {
  view_->commitEdit();
  const GridModel* m = model();
  const int cols = m->columnCount();
  const int rows = m->rowCount();
  if (cols < 2 || rows < 1) return false;
  // Data cells in row-major order of the view from the current one, wrapping round once.
  const QModelIndex current = view_->currentIndex();
  const int64_t count = int64_t{rows} * cols;
  const int64_t from = current.isValid() ? int64_t{current.row()} * cols + current.column()
                                         : (forward ? -1 : count);
  for (int64_t step = 1; step <= count; ++step) {
    const int64_t at = ((forward ? from + step : from - step) % count + count) % count;
    const int c = static_cast<int>(at % cols);
    const int r = m->gridRow(static_cast<int>(at / cols));
    if (m->isMarked(c, r)) {
      view_->showCell(c, r);
      const auto [k, n] = m->placeAmongShown({c, r}, true, [m](int col, int row) { return m->isMarked(col, row); });
      emit statusMessage(QStringLiteral("第 %1 / %2 个标记").arg(k).arg(n));
      return true;
    }
  }
  emit statusMessage(QStringLiteral("没有标出的单元格: 每个值都将照输入保存"));
  return false;
}

void TablePage::startAfresh() {
  opened_ = true;
  rowRecords_.reset(model()->recordCount());
  sizedLayout_ = -2;  // the columns take the layout's widths again
  stack_->clear();
  stack_->setClean();
  {
    const QScopedValueRollback<bool> fromFile(fromFile_, true);
    refreshFromState();
  }
  // A table of another layout ends the compare with the file of the old one.
  if (compare_.other()) {
    if (!compare_.keepAfterOpen())
      emit statusMessage(QStringLiteral("新打开的表格与比较的文件不是同一表格或版本, 比较已结束"));
    emit compareChanged();
  }
}

void TablePage::setFile(const QString& path) {
  if (path == file_) return;
  file_ = path;
  emit fileChanged();
}

DialogChoice TablePage::saveChoice() const {
  DialogChoice choice;
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  if (!unit) return choice;
  choice.proposed = file_.isEmpty() ? Utf8(unit->FileName()) : file_;
  choice.filter = Utf8(ot::TableFileFilter(unit->Extension()));
  return choice;
}

bool TablePage::recognisedAsTable(const std::string& path) const {
  const ot::TableUnit* unit = state_.UnitOfPage(page_);
  return unit && ot::ExtractFileExt(path) == unit->Extension();
}

void TablePage::markSaved() {
  stack_->setClean();
  rowRecords_.reset(model()->recordCount());
}

int TablePage::recordOf(int row) const { return variableRows() ? rowRecords_.recordOf(row) : row; }

void TablePage::inspect(RecordPanel& panel) const {
  if (!opened_) return panel.showNothing(QStringLiteral("这一页还没有打开表格"));
  ot::CellPos cell = currentCell();
  if (cell.Row < 1) cell.Row = 1;
  // The compared file's record of the same row, below this one's, and its values beside.
  RecordPanel::Compared other;
  if (const ot::TEditorState* theirs = compare_.other())
    other = {theirs->GridOfPage(page_), model()->compareRows().OtherRow(cell.Row)};
  panel.showRecord({state_, page_, cell, recordOf(cell.Row)}, compare_.recordText(cell.Row), other);
}

void TablePage::compareWith() {
  if (!opened_) {
    emit statusMessage(QStringLiteral("这一页还没有打开表格, 无法比较"));
    return;
  }
  view_->commitEdit();
  CommandPort chooser(*port_);
  chooser.choiceOf = [](ot::FileDialog) { return DialogChoice{QStringLiteral("选择要比较的文件"), {}, {}}; };
  if (compare_.start(chooser)) emit compareChanged();
}

void TablePage::endCompare() {
  if (!compare_.other()) {
    emit statusMessage(kNotComparedText);
    return;
  }
  compare_.stop();
  emit compareChanged();
}

void TablePage::stepToDifference(bool forward) {
  if (!compare_.other()) {
    emit statusMessage(kNothingComparedText);
    return;
  }
  view_->commitEdit();
  const std::optional<ot::CellPos> found = compare_.next(currentCell(), forward);
  if (!found) {
    emit statusMessage(QStringLiteral("没有不同之处"));
    return;
  }
  view_->showCell(found->Col, found->Row);
  view_->setFocus(Qt::OtherFocusReason);
  const GridModel* m = model();
  const auto [k, n] =
      m->placeAmongShown(*found, false, [m](int col, int row) { return m->differsFromCompared(col, row); });
  emit statusMessage(QStringLiteral("第 %1 / %2 处不同").arg(k).arg(n));
}

void TablePage::commitEdit() { view_->commitEdit(); }

ot::CellPos TablePage::currentCell() const {
  const QModelIndex current = view_->currentIndex();
  return current.isValid() ? ot::CellPos{current.column(), model()->gridRow(current.row())}
                           : ot::CellPos{-1, -1};
}

void TablePage::showCell(int col, int row) { view_->showCell(col, row); }

void TablePage::focusCell(int col, int row) {
  view_->showCell(col, row);
  view_->setFocus(Qt::OtherFocusReason);
}

void TablePage::setGridActions(const QList<QAction*>& actions) { view_->addActions(actions); }

int TablePage::shownRowCount() const { return model()->rowCount(); }

int TablePage::recordCount() const { return model()->recordCount(); }

bool TablePage::mayEdit() {
  if (editable()) return true;
  emit statusMessage(kReadOnlyGridText);
  return false;
}

PageActions TablePage::enabledActions() const {
  return compare_.other() ? PageActions().set() : ~CompareSteps();
}

void TablePage::perform(PageAction action, const FindRequest& request) {
  switch (action) {
    case PageAction::Copy: return copyCells();
    case PageAction::Paste:
      if (mayEdit()) pasteCells();
      return;
    case PageAction::Clear:
      if (mayEdit()) clearCells();
      return;
    case PageAction::ShowFind: return;  // the find bar is the window's
    case PageAction::FindNext:
    case PageAction::FindPrevious: return findFrom(request, action == PageAction::FindNext);
    case PageAction::Replace:
    case PageAction::ReplaceAll: return replaceFrom(request, action == PageAction::ReplaceAll);
    case PageAction::FindAll: return findAllFrom(request);
    case PageAction::GoToRow: return goToRow();
    case PageAction::GoToReference: return followReference(currentCell().Col, currentCell().Row);
    case PageAction::FindReferrers: return findReferrers();
    case PageAction::NextMark:
    case PageAction::PreviousMark:
      if (goToMark(action == PageAction::NextMark)) view_->setFocus(Qt::OtherFocusReason);
      return;
    case PageAction::ClearFilters: return clearFilters();
    case PageAction::InsertEntryBefore:
    case PageAction::InsertEntryAfter:
    case PageAction::DeleteEntries:
      // Entries are added and removed on the message page only.
      if (!variableRows())
        emit statusMessage(kEntriesOnlyText);
      else if (action == PageAction::DeleteEntries)
        deleteEntries();
      else
        insertEntry(action == PageAction::InsertEntryAfter);
      return;
    case PageAction::FillDown: return fillDown();
    case PageAction::FillRight: return fillRight();
    case PageAction::FillSeries: return askSeries();
    case PageAction::EditLongText: return editLongText();
    case PageAction::FreezeColumns: return freezeColumns();
    case PageAction::UnfreezeColumns: return unfreezeColumns();
    case PageAction::ResetColumns: return resetColumns();
    case PageAction::ExportCsv: return exportGrid(kCsv);
    case PageAction::ExportSheet: return exportGrid(kSheet);
    case PageAction::ImportCsv:
      if (mayEdit()) importGrid(kCsv);
      return;
    case PageAction::ImportSheet:
      if (mayEdit()) importGrid(kSheet);
      return;
    case PageAction::CompareWith: return compareWith();
    case PageAction::NextDifference:
    case PageAction::PreviousDifference: return stepToDifference(action == PageAction::NextDifference);
    case PageAction::EndCompare: return endCompare();
    case PageAction::TakeOtherCell: return takeOtherValues(TakeScope::Cell);
    case PageAction::TakeOtherSelection: return takeOtherValues(TakeScope::Selection);
    case PageAction::TakeOtherRecord: return takeOtherValues(TakeScope::Record);
    case PageAction::TakeOtherShown: return takeOtherValues(TakeScope::Shown);
  }
}

void TablePage::goToRow() {
  // By the record's own number, wherever the sort shows it.
  const int last = model()->recordCount();
  if (last < 1) return;
  const ot::CellPos current = currentCell();
  const std::optional<int> row = port_->AskRow(current.Row >= 1 ? current.Row : 1, last);
  if (!row || *row < 1 || *row > last) return;
  if (model()->modelRow(*row) < 0) {
    emit statusMessage(QStringLiteral("第 %1 行被筛选隐藏了, 请先清除筛选").arg(*row));
    return;
  }
  const int col = current.Col >= 1 ? current.Col : 1;
  focusCell(std::min(col, model()->columnCount() - 1), *row);
}

void TablePage::followReference(int col, int row) {
  view_->commitEdit();
  if (row < 1 || col < 0) {
    emit statusMessage(QStringLiteral("请先选择一个单元格"));
    return;
  }
  const ot::ReferenceLookup found = ot::LookUpReference(state_, page_, col, row);
  switch (found.Status) {
    case ot::ReferenceStatus::NotReference:
      emit statusMessage(QStringLiteral("这一栏不指向其他表格的记录"));
      return;
    case ot::ReferenceStatus::NotNumber:
      emit statusMessage(QStringLiteral("这个值不是有效的整数, 不指向任何记录"));
      return;
    case ot::ReferenceStatus::TableNotOpen:
    case ot::ReferenceStatus::Dangling:
      emit statusMessage(ReferenceNoteOf(state_, page_, col, row).tip);
      return;
    case ot::ReferenceStatus::Found:
      emit referenceFollowed({page_, col, row}, {found.TargetPage, 0, found.TargetRow});
      return;
  }
}

void TablePage::findReferrers() {
  view_->commitEdit();
  const int row = currentCell().Row;
  if (row < 1) {
    emit statusMessage(QStringLiteral("请先选择一条记录"));
    return;
  }
  const QString number = model()->displayText(0, row);
  const std::vector<ot::PageCell> cells = ot::Referrers(state_, page_, row);
  if (cells.empty()) {
    emit statusMessage(QStringLiteral("打开的表格中没有指向编号为 %1 的记录的单元格").arg(number));
    return;
  }
  emit referrersFound(number, row, cells);
}

void TablePage::revealCell(int col, int row) {
  if (row < 1 || row >= model()->grid().RowCount()) return;
  view_->commitEdit();
  const bool hidden = model()->modelRow(row) < 0;
  if (hidden) clearFilters();
  view_->showCell(col, row);
  const QModelIndex at = view_->currentIndex();
  if (at.isValid())
    view_->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->setFocus(Qt::OtherFocusReason);
  if (hidden) emit statusMessage(QStringLiteral("筛选隐藏了这条记录, 已清除筛选"));
}

void TablePage::goToCell(int col, int row) {
  if (model()->modelRow(row) < 0) {
    emit statusMessage(QStringLiteral("这一行被筛选隐藏了, 请先清除筛选"));
    return;
  }
  showCell(col, row);
}

std::optional<ot::CellPredicate> TablePage::matcherOf(const FindRequest& request) {
  if (request.text.isEmpty()) {
    emit findTextWanted();
    return std::nullopt;
  }
  QString error;
  auto matches = cellMatcher(request.text, request.options, request.regex, &error);
  if (!matches) emit statusMessage(QStringLiteral("正则表达式有误: %1").arg(error));
  return matches;
}

void TablePage::findFrom(const FindRequest& request, bool forward) {
  if (request.text.isEmpty()) {
    emit findTextWanted();
  } else if (!request.regex) {
    find(request.text, request.options, forward);
  } else if (const auto matches = matcherOf(request)) {
    findMatching(*matches, forward);
  }
}

void TablePage::findAllFrom(const FindRequest& request) {
  view_->commitEdit();
  const auto matches = matcherOf(request);
  if (!matches) return;
  const std::vector<ot::CellPos> found = findAll(*matches);
  const QString title = QStringLiteral("全部查找: \"%1\" 共 %2 处").arg(request.text).arg(found.size());
  emit cellsFound(title, found);
  emit statusMessage(found.empty() ? QStringLiteral("没有找到 \"%1\"").arg(request.text) : title);
}

int TablePage::matchCount(const FindRequest& request) const {
  if (request.text.isEmpty()) return -2;
  const auto matches = cellMatcher(request.text, request.options, request.regex);
  return matches ? static_cast<int>(findAll(*matches).size()) : -1;
}

std::vector<ListedCell> TablePage::listCells(const std::vector<ot::CellPos>& cells, bool other) const {
  const GridModel* m = model();
  const ot::StringGrid* theirs = other ? m->compareGrid() : nullptr;
  std::vector<ListedCell> listed;
  listed.reserve(cells.size());
  for (const ot::CellPos& p : cells) {
    QStringList texts = {m->displayText(0, p.Row), QString::number(p.Col),
                         Utf8(ot::ColumnName(state_, page_, p.Col)), m->displayText(p.Col, p.Row)};
    if (theirs) {
      const int row = m->compareRows().OtherRow(p.Row);
      texts << (row >= 1 && theirs->Contains(p.Col, row) ? Decode(theirs->Cells(p.Col, row))
                                                         : QStringLiteral("(对方没有这一行)"));
    }
    listed.push_back({p, std::move(texts)});
  }
  return listed;
}

void TablePage::replaceFrom(const FindRequest& request, bool all) {
  if (!mayEdit()) return;
  if (request.text.isEmpty()) {
    emit findTextWanted();
    return;
  }
  if (request.regex) {
    emit statusMessage(QStringLiteral("正则表达式只用于查找, 替换前请取消 \"正则表达式\""));
    return;
  }
  view_->commitEdit();
  const std::string replacement = request.replacement.toStdString();
  if (!ot::TryUtf8ToCp936(replacement)) {
    emit statusMessage(kUnencodableText);
    return;
  }
  if (all)
    replaceAll(request.text, replacement, request.options);
  else
    replace(request.text, replacement, request.options);
}

// The two spreadsheet routes of a grid differ in their dialogs, in what a file is called in
// a refusal, and in how the grid becomes bytes and bytes become cells.
struct TablePage::Interchange {
  ot::FileDialog exportDialog;
  ot::FileDialog importDialog;
  const char* exportTitle;  // the dialogs' titles; empty: the dialog's own
  const char* importTitle;
  const char* kind;  // " CSV 文件", "工作簿": as a refusal names it
  const char* step;  // the history's name of an import
  std::string (TablePage::*write)() const;
  void (TablePage::*read)(std::string_view bytes, const QString& text);
};

const TablePage::Interchange TablePage::kCsv{ot::FileDialog::CsvExport, ot::FileDialog::CsvImport,
                                             "导出表格为 CSV", "从 CSV 导入表格", " CSV 文件",
                                             "Import CSV", &TablePage::csvText, &TablePage::importText};
const TablePage::Interchange TablePage::kSheet{ot::FileDialog::SheetExport, ot::FileDialog::SheetImport,
                                               "", "", "工作簿", "导入工作簿", &TablePage::workbook,
                                               &TablePage::importWorkbook};

void TablePage::exportGrid(const Interchange& form) {
  view_->commitEdit();
  try {
    // Made before a file is asked for: a cell that cannot be written is said first.
    const std::string bytes = (this->*form.write)();
    const auto path = port_->ChooseFileAs(form.exportDialog, {QString::fromUtf8(form.exportTitle), {}, {}});
    if (!path) return;
    ot::WriteFileAtomically(*path, bytes);
    emit statusMessage(QStringLiteral("已导出到 %1").arg(QFile::decodeName(path->c_str())));
  } catch (const std::exception& e) {
    port_->ShowError(ErrorText(e) + u'.');
  }
}

void TablePage::importGrid(const Interchange& form) {
  view_->commitEdit();
  const auto path = port_->ChooseFileAs(form.importDialog, {QString::fromUtf8(form.importTitle), {}, {}});
  if (!path) return;
  try {
    const ot::FileProbe probe = ot::ProbeFile(*path);
    if (probe.Size < 0) throw ot::FileError("无法读取文件 " + *path + ": " + probe.Reason);
    if (probe.Size > kMaxGridFile)
      throw ot::FileError(std::string("文件太大,不是一个表格的") + form.kind + ": " + *path);
    const std::vector<uint8_t> bytes = ot::ReadWholeFile(*path, probe.Size);
    (this->*form.read)(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       QString::fromUtf8(form.step));
    refreshFromState();
    emit statusMessage(QStringLiteral("已从 %1 导入").arg(QFile::decodeName(path->c_str())));
  } catch (const std::bad_alloc&) {
    refreshFromState();
    port_->ShowError(QStringLiteral("内存不足, 无法导入这个%1; 表格没有改变.").arg(QString::fromUtf8(form.kind)));
  } catch (const std::exception& e) {
    refreshFromState();
    port_->ShowError(ErrorText(e) + u'.');
  }
}

void TablePage::pushChanges(std::vector<ot::CellChange> changes, const QString& text) {
  // Nothing is written into a column that takes no typing (a paste or a clear may span one);
  // a length follows its text in the same step.
  std::erase_if(changes, [this](const ot::CellChange& c) {
    return c.Before == c.After || model()->isFixedColumn(c.Col);
  });
  if (const int length = model()->lengthColumn(); length >= 1) {
    std::map<int, size_t> lengths;  // row -> the length of its text after the step
    for (const ot::CellChange& c : changes)
      if (c.Col == model()->lengthSource()) lengths[c.Row] = c.After.size();
    const ot::StringGrid& grid = model()->grid();
    for (const auto& [row, size] : lengths) {
      std::string after = std::to_string(size);
      if (grid.Contains(length, row) && grid.Cells(length, row) != after)
        changes.push_back({length, row, std::string(grid.Cells(length, row)), std::move(after)});
    }
  }
  if (changes.empty()) return;
  stack_->push(new CellChangeCommand(model(), std::move(changes), text));
}

void TablePage::settleFixedCells(ot::StringGrid& grid) const {
  for (int c = 1; c < grid.ColCount(); ++c) {
    if (!model()->isAbsentColumn(c)) continue;
    for (int r = 1; r < grid.RowCount(); ++r) grid.Cells(c, r).clear();
  }
  const int length = model()->lengthColumn();
  const int text = model()->lengthSource();
  if (length >= 1 && length < grid.ColCount() && text < grid.ColCount())
    for (int r = 1; r < grid.RowCount(); ++r) grid.Cells(length, r) = std::to_string(grid.Cells(text, r).size());
}

void TablePage::runCorrection(const ot::RememberedCell& cell, void (*command)(ot::TEditorState&)) {
  for (const auto& link : edits_) {
    if (link->invalid) {
      emit statusMessage(kUnencodableText);
      return;
    }
  }
  ot::StringGrid& grid = model()->grid();
  const int col = cell.Col;
  const int row = cell.Row;
  const bool known = cell.Valid && grid.Contains(col, row);
  const std::string before = known ? grid.Cells(col, row) : std::string();
  command(state_);
  if (known && grid.Contains(col, row) && grid.Cells(col, row) != before) {
    std::string after = grid.Cells(col, row);
    grid.Cells(col, row) = before;  // the history's step writes it again
    pushChanges({{col, row, before, std::move(after)}}, QStringLiteral("Correct"));
  }
  refreshFromState();
}

void TablePage::correct() {
  if (page_ == ot::kTextPage)
    runCorrection(state_.TextCell, &ot::TextModBtnClick);
  else if (page_ == ot::kSlidePage)
    runCorrection(state_.SlideCell, &ot::SlideModBtnClick);
}

void TablePage::copyCells() {
  view_->commitEdit();
  const std::optional<CellRect> rect = SelectedRect(view_);
  if (!rect) {
    emit statusMessage(QStringLiteral("只能复制一个矩形区域"));
    return;
  }
  // The records shown in the selected rows, written straight from the grid.
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(rect->rows()));
  for (int shown = rect->top; shown <= rect->bottom; ++shown) rows.push_back(model()->gridRow(shown));
  try {
    const std::string text =
        ot::WriteCellsText(model()->grid(), rows, rect->left, rect->right, ot::GridFormat::Tsv,
                           ot::GridEncoding::Utf8, &state_, page_);
    QGuiApplication::clipboard()->setText(Utf8(text));
    emit statusMessage(QStringLiteral("已复制 %1 行 %2 列").arg(rect->rows()).arg(rect->cols()));
  } catch (const std::exception& e) {
    emit statusMessage(QStringLiteral("无法复制: %1").arg(ErrorText(e)));
  }
}

void TablePage::pasteCells() {
  view_->commitEdit();
  const QString clip = QGuiApplication::clipboard()->text();
  if (clip.isEmpty()) return;
  ot::GridRows rows;
  try {
    const QByteArray utf8 = clip.toUtf8();
    rows = ot::ReadGridText({utf8.constData(), static_cast<size_t>(utf8.size())}, ot::GridFormat::Tsv,
                            ot::GridEncoding::Utf8);
  } catch (const std::exception& e) {
    emit statusMessage(QStringLiteral("无法粘贴: %1").arg(ErrorText(e)));
    return;
  }
  if (rows.empty()) return;
  std::optional<CellRect> rect = SelectedRect(view_);
  if (!rect) {
    emit statusMessage(QStringLiteral("只能粘贴到一个矩形区域"));
    return;
  }
  const ot::StringGrid& grid = model()->grid();
  std::vector<ot::CellChange> changes;
  bool clipped = false;
  // A text as wide as a selection that takes in the number column (select all, copied and
  // pasted back) lines up with it, its number column left unwritten; any other text starts
  // at the first data column.
  const bool withNumbers = rect->left == 0 && static_cast<int>(rows[0].size()) == rect->cols();
  const int left = withNumbers ? 0 : std::max(1, rect->left);
  // (c, shown): a column and a model row; the cell written is the record shown there.
  auto put = [&](int c, int shown, const std::string& text) {
    if (c == 0 && withNumbers) return;
    const int r = model()->gridRow(shown);
    if (c < 1 || r < 1 || !grid.Contains(c, r)) {
      clipped = true;
      return;
    }
    // Cells that keep their text make no change (most of a copy pasted back).
    if (const std::string_view before = grid.Cells(c, r); before != text)
      changes.push_back({c, r, std::string(before), text});
  };
  if (rows.size() == 1 && rows[0].size() == 1 && rect->rows() * rect->cols() > 1) {
    // One cell pasted onto a range fills the range.
    for (int r = rect->top; r <= rect->bottom; ++r)
      for (int c = left; c <= rect->right; ++c) put(c, r, rows[0][0]);
  } else {
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = 0; j < rows[i].size(); ++j)
        put(left + static_cast<int>(j), rect->top + static_cast<int>(i), rows[i][j]);
  }
  pushChanges(std::move(changes), QStringLiteral("Paste"));
  if (clipped) emit statusMessage(QStringLiteral("粘贴的内容超出表格,超出的部分已忽略"));
}

void TablePage::clearCells() {
  const ot::StringGrid& grid = model()->grid();
  // The selected cells (model row, column) read from the selection's ranges, not as one
  // index each: a whole grid selected is a single range.
  std::vector<std::pair<int, int>> cells;
  for (const QItemSelectionRange& range : view_->selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r)
      for (int c = range.left(); c <= range.right(); ++c) cells.emplace_back(r, c);
  if (cells.empty() && view_->currentIndex().isValid())
    cells.emplace_back(view_->currentIndex().row(), view_->currentIndex().column());
  // One range is in order already.
  if (!std::is_sorted(cells.begin(), cells.end())) std::sort(cells.begin(), cells.end());
  // A cleared number is 0 (an empty cell is no number and Save refuses it); a cleared text is
  // empty.
  auto clearedText = [this](int c) {
    const ot::Field* field = model()->fieldOf(c);
    return std::string_view(field && field->IsNumber() ? "0" : "");
  };
  // The core row of a cell that clearing changes, else -1. The number column is not
  // selectable and never cleared; cells that hold what clearing leaves stay as they are.
  auto cleared = [&](int row, int c) {
    const int r = model()->gridRow(row);
    return c >= 1 && r >= 1 && grid.Contains(c, r) && grid.Cells(c, r) != clearedText(c) ? r : -1;
  };
  // Counted first, so that the changes are stored once, in the room they need.
  std::vector<ot::CellChange> changes;
  changes.reserve(static_cast<size_t>(
      std::count_if(cells.begin(), cells.end(), [&](const auto& cell) { return cleared(cell.first, cell.second) >= 0; })));
  for (const auto& [row, c] : cells)
    if (const int r = cleared(row, c); r >= 0)
      changes.push_back({c, r, std::string(grid.Cells(c, r)), std::string(clearedText(c))});
  pushChanges(std::move(changes), QStringLiteral("Clear"));
}

bool TablePage::find(const QString& text, ot::SearchOptions options, bool forward) {
  if (text.isEmpty()) {
    emit statusMessage(QStringLiteral("请输入要查找的文字"));
    return false;
  }
  const std::string needle = text.toStdString();
  const std::optional<ot::CellPos> found = model()->nextShown(currentCell(), [&](ot::CellPos from) {
    return ot::FindCell(model()->grid(), needle, from, forward, options);
  });
  if (!found) {
    emit statusMessage(QStringLiteral("找不到 \"%1\"").arg(text));
    return false;
  }
  view_->showCell(found->Col, found->Row);
  emit statusMessage(QString());
  return true;
}

void TablePage::replace(const QString& text, const std::string& replacement,
                        ot::SearchOptions options) {
  const std::string needle = text.toStdString();
  const auto [c, r] = currentCell();
  const ot::StringGrid& grid = model()->grid();
  // The current cell is replaced when it matches; then the next match is shown.
  if (c >= 1 && grid.Contains(c, r) && ot::CellMatches(grid.Cells(c, r), needle, options)) {
    if (auto after = ot::ReplaceInCell(grid.Cells(c, r), needle, replacement, options)) {
      pushChanges({{c, r, std::string(grid.Cells(c, r)), std::move(*after)}}, QStringLiteral("Replace"));
    } else {
      emit statusMessage(QStringLiteral("这个单元格的文字无法替换(含有无法解码的字节)"));
      return;
    }
  }
  find(text, options, true);
}

void TablePage::replaceAll(const QString& text, const std::string& replacement,
                           ot::SearchOptions options) {
  std::vector<ot::CellChange> changes =
      ot::ReplaceAll(model()->grid(), text.toStdString(), replacement, options);
  // Only the rows shown: a filter is how the user picks the records a replace may touch.
  const bool filtered = model()->rowCount() < model()->recordCount();
  if (filtered)
    std::erase_if(changes, [this](const ot::CellChange& c) { return model()->modelRow(c.Row) < 0; });
  if (changes.empty()) {
    emit statusMessage(QStringLiteral("找不到 \"%1\"").arg(text));
    return;
  }
  const qsizetype count = static_cast<qsizetype>(changes.size());
  pushChanges(std::move(changes), QStringLiteral("Replace All"));
  emit statusMessage(filtered ? QStringLiteral("已替换 %1 个单元格 (只在筛选后显示的 %2 行中)")
                                    .arg(count)
                                    .arg(model()->rowCount())
                              : QStringLiteral("已替换 %1 个单元格").arg(count));
}

void TablePage::searchMessages(bool forward) {
  const auto* box = findChild<QLineEdit*>(QStringLiteral("WtfSearchEdit"));
  if (box && find(box->text(), ot::SearchOptions{}, forward)) view_->setFocus(Qt::OtherFocusReason);
}

void TablePage::importText(std::string_view csv, const QString& text) {
  // Checks the shape while it reads, before it changes a cell.
  importCells(
      [&] { ot::ApplyGridText(state_, page_, csv, ot::GridFormat::Csv, ot::GridEncoding::Utf8); },
      text);
}

std::string TablePage::csvText() const {
  return ot::WriteGridText(state_, page_, ot::GridFormat::Csv, ot::GridEncoding::Utf8);
}

std::string TablePage::workbook() const {
  return ot::WriteGridWorkbook(state_, page_);
}

void TablePage::importWorkbook(std::string_view bytes, const QString& text) {
  const ot::GridRows rows = ot::ReadGridWorkbook(bytes, state_, page_);
  importCells([&] { ot::ApplyGridRows(state_, page_, rows); }, text);
}

void TablePage::importCells(const std::function<void()>& apply, const QString& text) {
  GridModel* m = model();
  ot::StringGrid before = m->grid();
  try {
    apply();
  } catch (const std::bad_alloc&) {
    m->grid() = std::move(before);  // cells may have changed before memory ran out
    throw;
  }
  ot::StringGrid after = m->grid();
  // What the text gave columns that take no typing is not kept.
  settleFixedCells(after);
  if (before.RowCount() == after.RowCount()) {
    // The same shape: the step holds only the cells that changed.
    std::vector<ot::CellChange> changes;
    for (int r = 1; r < after.RowCount(); ++r)
      for (int c = 0; c < after.ColCount(); ++c)
        if (before.Cells(c, r) != after.Cells(c, r))
          changes.push_back({c, r, before.Cells(c, r), after.Cells(c, r)});
    m->grid() = std::move(before);
    pushChanges(std::move(changes), text);
  } else {
    stack_->push(new GridReplaceCommand(m, std::move(before), std::move(after), text, &rowRecords_));
  }
}
