// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/grid_view.h"

#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "window/grid_model.h"

namespace {

constexpr int kRowHeight = 21;
constexpr int kLinePiece = 64;

// The title row: a QHeaderView that lays out each title once to learn its size. The header
// measures every title whenever its own size is asked for (each show and layout of the view),
// and the page measures them again to size the columns.
class TitleHeader : public QHeaderView {
 public:
  explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    // What the size depends on here: the title, and whether room is kept for a sort arrow.
    QHash<QString, QSize>& known = sizes_[isSortIndicatorShown() ? 1 : 0];
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (const auto it = known.constFind(title); it != known.constEnd()) return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    known.insert(title, size);
    return size;
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      for (auto& known : sizes_) known.clear();
    QHeaderView::changeEvent(event);
  }

 private:
  mutable QHash<QString, QSize> sizes_[2];
};

void SetUpHeaders(QTableView* view) {
  view->setHorizontalHeader(new TitleHeader(view));
  view->verticalHeader()->hide();
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setDefaultSectionSize(kRowHeight);
  view->horizontalHeader()->setMinimumSectionSize(1);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setHighlightSections(false);
  // The title row is fixed: a press on a title selects nothing (a Delete after it would
  // otherwise empty the whole column).
  view->horizontalHeader()->setSectionsClickable(false);
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setWordWrap(false);
  view->setShowGrid(false);  // drawn by PaintGridLines
}

// The grid lines of the part of a view's viewport that `event` repaints: the right edge of
// every visible column and the bottom edge of every visible row, as far as the cells go, in
// the style's grid colour. Each line is a rectangle one pixel wide, all filled in one call:
// the raster engine fills an opaque rectangle at once, where a drawn line goes pixel by pixel.
void PaintGridLines(const QTableView* view, const QPaintEvent* event) {
  const QAbstractItemModel* model = view->model();
  if (!model || model->rowCount() == 0 || model->columnCount() == 0) return;
  const QRect area = event->rect();
  const QHeaderView* rows = view->verticalHeader();
  const QHeaderView* cols = view->horizontalHeader();
  const int lastRow = rows->logicalIndex(rows->count() - 1);
  const int lastCol = cols->logicalIndex(cols->count() - 1);
  // The cells end at the last section's far edge (or earlier, should every section be hidden).
  const int bottom = std::min(area.bottom(), rows->sectionViewportPosition(lastRow) + rows->sectionSize(lastRow) - 1);
  const int right = std::min(area.right(), cols->sectionViewportPosition(lastCol) + cols->sectionSize(lastCol) - 1);
  if (bottom < area.top() || right < area.left()) return;
  QStyleOptionViewItem option;
  option.initFrom(view);
  const QColor color = QColor::fromRgba(static_cast<QRgb>(
      view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
  // A translucent colour, or a repaint of more than one rectangle, takes the engine's span
  // path, which hands any fill of 96 rows or more to its thread pool and waits for it: for a
  // line one pixel wide that costs more than the line, so columns then go in shorter pieces.
  const int piece = color.alpha() == 255 && event->region().rectCount() == 1 ? area.height() : kLinePiece;
  std::vector<QRect> lines;
  int first = rows->visualIndexAt(area.top());
  for (int v = first < 0 ? 0 : first; v < rows->count(); ++v) {
    const int r = rows->logicalIndex(v);
    if (rows->isSectionHidden(r)) continue;
    const int y = rows->sectionViewportPosition(r) + rows->sectionSize(r) - 1;
    if (y > area.bottom()) break;
    if (y >= area.top()) lines.emplace_back(area.left(), y, right + 1 - area.left(), 1);
  }
  first = cols->visualIndexAt(area.left());
  for (int v = first < 0 ? 0 : first; v < cols->count(); ++v) {
    const int c = cols->logicalIndex(v);
    if (cols->isSectionHidden(c)) continue;
    const int x = cols->sectionViewportPosition(c) + cols->sectionSize(c) - 1;
    if (x > area.right()) break;
    if (x >= area.left())
      for (int top = area.top(); top <= bottom; top += piece)
        lines.emplace_back(x, top, 1, std::min(bottom + 1 - top, piece));
  }
  QPainter painter(view->viewport());
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRects(lines.data(), static_cast<int>(lines.size()));
}

// The frozen number column: a table view that draws its grid lines as GridView does.
class FrozenView : public QTableView {
 public:
  using QTableView::QTableView;
  // An edit of a frozen cell the grid asked for (a key typed while it was current).
  bool editCell(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return QTableView::edit(index, trigger, event);
  }
  // Ends an open edit, keeping what was typed.
  void commitEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTableView::paintEvent(event);
    PaintGridLines(this, event);
  }
  QRect visualRect(const QModelIndex& index) const override {
    return QTableView::visualRect(index).adjusted(0, 0, -GridView::kGridLine, -GridView::kGridLine);
  }
};

// Whether x lies on the grip between two titles, where a press resizes a column.
bool nearSectionBorder(const QHeaderView* header, int col, int x) {
  constexpr int kGrip = 4;
  const int left = header->sectionViewportPosition(col);
  return x - left <= kGrip || left + header->sectionSize(col) - x <= kGrip;
}

}  // namespace

GridView::GridView(GridModel* model, ColumnWidths widths, QWidget* parent)
    : QTableView(parent), model_(model), widths_(std::move(widths)), frozen_(new FrozenView(this)) {
  setModel(model);
  SetUpHeaders(this);
  horizontalHeader()->setDefaultSectionSize(widths_.rest);
  setCornerButtonEnabled(false);

  frozen_->setObjectName("frozenColumn");
  frozen_->setModel(model);
  frozen_->setSelectionModel(selectionModel());
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setEditTriggers(NoEditTriggers);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setFrameShape(QFrame::NoFrame);
  SetUpHeaders(frozen_);
  // The titles do not show the selection (sections are not highlighted), yet a title row asks
  // its selection model on every paint whether each shown column is wholly selected, a walk
  // down every row of it: with the whole grid selected, milliseconds a paint. So each title
  // row has a selection model of its own, which stays empty.
  for (QTableView* view : {static_cast<QTableView*>(this), static_cast<QTableView*>(frozen_)})
    view->horizontalHeader()->setSelectionModel(new QItemSelectionModel(model, view->horizontalHeader()));
  viewport()->stackUnder(frozen_);

  // The frozen view's header is where its columns are resized; the main header follows it,
  // and it follows the main header (a column hidden there is hidden here).
  connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) {
            if (isFrozen(logical) && !isColumnHidden(logical) && size > 0 && columnWidth(logical) != size)
              setColumnWidth(logical, size);
          });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    if (!isFrozen(logical)) return;
    syncFrozenColumns();
    updateFrozenGeometry();
  });
  // The number column shows the rows the grid shows. The grid's scroll position leads: the
  // two views lay out new rows at different moments (after a filter is cleared the grid
  // scrolls to its current cell at once, the column learns its new height only later), so the
  // column takes the grid's position again whenever its range changes. It never scrolls on
  // its own to the current cell; a wheel over it scrolls the grid.
  frozen_->setAutoScroll(false);
  QScrollBar* rows = verticalScrollBar();
  QScrollBar* frozenRows = frozen_->verticalScrollBar();
  auto follow = [this, rows, frozenRows] {
    if (following_ || frozenRows->value() == rows->value()) return;
    following_ = true;
    frozenRows->setValue(rows->value());
    following_ = false;
  };
  connect(rows, &QAbstractSlider::valueChanged, this, follow);
  connect(rows, &QAbstractSlider::rangeChanged, this, follow);
  connect(frozenRows, &QAbstractSlider::rangeChanged, this, follow);
  connect(frozenRows, &QAbstractSlider::valueChanged, this, [this, rows, follow](int value) {
    if (following_) return;
    following_ = true;
    rows->setValue(value);
    following_ = false;
    follow();  // where the grid could not go as far
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { frozen_->setRowHeight(logical, size); });
  connect(model, &GridModel::reshaped, this, &GridView::applyShape);

  viewport()->installEventFilter(this);
  frozen_->viewport()->installEventFilter(this);
  frozen_->viewport()->setMouseTracking(true);
  horizontalHeader()->viewport()->installEventFilter(this);
  frozen_->horizontalHeader()->viewport()->installEventFilter(this);
  applyShape();
  frozen_->show();
}

void GridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  PaintGridLines(this, event);
}

QRect GridView::visualRect(const QModelIndex& index) const {
  // What the table view's own grid would leave of the cell (editors open over this).
  return QTableView::visualRect(index).adjusted(0, 0, -kGridLine, -kGridLine);
}

void GridView::applyShape() {
  const int cols = model_->columnCount();
  for (int c = 0; c < cols; ++c) setColumnWidth(c, widths_(c));
  if (frozenLast_ >= cols) frozenLast_ = 0;
  syncFrozenColumns();
  frozen_->setVisible(cols > 0);
  updateFrozenGeometry();
}

void GridView::syncFrozenColumns() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    const bool shown = isFrozen(c) && !isColumnHidden(c);
    frozen_->setColumnHidden(c, !shown);
    if (shown && frozen_->columnWidth(c) != columnWidth(c)) frozen_->setColumnWidth(c, columnWidth(c));
  }
}

int GridView::frozenWidth() const {
  int width = 0;
  for (int c = 0; c <= frozenLast_ && c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) width += columnWidth(c);
  return width;
}

void GridView::setFrozenColumns(int last) {
  last = std::clamp(last, 0, std::max(0, model_->columnCount() - 1));
  if (last == frozenLast_) return;
  commitEdit();
  frozenLast_ = last;
  // The grid starts at its left edge again, so that each frozen column lies under its place.
  horizontalScrollBar()->setValue(0);
  syncFrozenColumns();
  updateFrozenGeometry();
  frozen_->setEditTriggers(frozenLast_ > 0 ? editTriggers() : NoEditTriggers);
}

void GridView::updateFrozenGeometry() {
  const int vheader = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
  frozen_->setGeometry(vheader + frameWidth(), frameWidth(), frozenWidth(),
                       viewport()->height() + horizontalHeader()->height());
}

void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateFrozenGeometry();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
  // Keep the new current cell out from under the frozen columns.
  const int covered = frozenWidth();
  if (current.isValid() && !isFrozen(current.column()) && visualRect(current).left() < covered) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - covered);
  }
  return current;
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // A key typed or a double click on a cell of an editable grid that takes no typing is said,
  // not ignored.
  constexpr EditTriggers kTyping = DoubleClicked | EditKeyPressed | AnyKeyPressed;
  if (index.isValid() && index.column() > 0 && (trigger & kTyping) && model_->editable() &&
      !(model_->flags(index) & Qt::ItemIsEditable)) {
    emit editRefused(index.column());
    return false;
  }
  // A frozen cell is edited where it shows, in the frozen view.
  if (index.isValid() && index.column() > 0 && isFrozen(index.column()) && trigger != AllEditTriggers)
    return static_cast<FrozenView*>(frozen_)->editCell(index, trigger, event);
  return QTableView::edit(index, trigger, event);
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.column() == 0) return;
  // A frozen cell is always in sight across; only its row may need scrolling to.
  const int across = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  if (isFrozen(index.column())) horizontalScrollBar()->setValue(across);
}

QRect GridView::cellRect(int col, int row) const {
  const QTableView* view = isFrozen(col) ? frozen_ : this;
  return view->visualRect(model_->cellIndex(col, row));
}

QWidget* GridView::viewportOf(int col) const {
  return isFrozen(col) ? frozen_->viewport() : viewport();
}

void GridView::commitEdit() {
  if (state() == EditingState) {
    if (QWidget* editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  static_cast<FrozenView*>(frozen_)->commitEdit();  // an edit in a frozen column
}

void GridView::showCell(int col, int row) {
  const QModelIndex index = model_->cellIndex(col, row);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index);
}

int GridView::rowBorderAt(int y) const {
  constexpr int kGrip = 3;
  const int row = frozen_->rowAt(y);
  if (row < 0) return -1;
  const int top = frozen_->rowViewportPosition(row);
  if (top + frozen_->rowHeight(row) - y <= kGrip) return row;
  if (y - top <= kGrip && row > 0) return row - 1;
  return -1;
}

bool GridView::resizeRows(QEvent* event) {
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const int y = mouse->position().toPoint().y();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      resizingRow_ = rowBorderAt(y);
      if (resizingRow_ < 0) return false;
      resizeStartY_ = y;
      resizeStartHeight_ = rowHeight(resizingRow_);
      return true;
    case QEvent::MouseMove:
      if (resizingRow_ >= 0) {
        setRowHeight(resizingRow_, std::max(1, resizeStartHeight_ + y - resizeStartY_));
        return true;
      }
      if (rowBorderAt(y) >= 0)
        frozen_->viewport()->setCursor(Qt::SplitVCursor);
      else
        frozen_->viewport()->unsetCursor();
      return false;
    case QEvent::MouseButtonRelease:
      if (resizingRow_ < 0) return false;
      resizingRow_ = -1;
      return true;
    default:
      return false;
  }
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    int col = -1;
    int row = -1;
    if (watched == viewport() || watched == frozen_->viewport()) {
      const QTableView* view = watched == viewport() ? this : frozen_;
      const QModelIndex index = view->indexAt(pos);
      if (index.isValid()) {
        col = index.column();
        row = model_->gridRow(index.row());
      }
    } else {
      const QHeaderView* header =
          watched == horizontalHeader()->viewport() ? horizontalHeader() : frozen_->horizontalHeader();
      col = header->logicalIndexAt(pos);
      if (col >= 0) row = 0;
      if (col >= 0 && event->type() == QEvent::MouseButtonPress &&
          static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
          !nearSectionBorder(header, col, pos.x()))
        emit titlePressed(col);
    }
    emit cellPressed(col, row);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & Qt::ControlModifier) && col >= 0 && row >= 1)
      emit cellCtrlClicked(col, row);
  }
  if (watched == frozen_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
       event->type() == QEvent::MouseButtonRelease) &&
      resizeRows(event))
    return true;
  return QTableView::eventFilter(watched, event);
}
