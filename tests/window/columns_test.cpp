// SPDX-License-Identifier: GPL-3.0-or-later
// The window knows what stands behind each column: numbers are never cut, titles tell their
// field, and the record inspector shows each field beside its bytes, for every layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "frame/editor_state.h"
#include "frame/schema.h"
#include "support/support.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/record_panel.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::EveryLayout;
using wintest::ForEveryLayout;
using wintest::LayoutCase;
using wintest::MessageFile;
using wintest::OpenCase;
using wintest::U;
using wintest::Window;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString Hex(const std::string& bytes) {
  QStringList pairs;
  for (unsigned char b : bytes) pairs << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
  return pairs.join(' ');
}

// Where record i lies in the file: one after the other from the file's start (from byte 4 in
// the move-request table); the slide texts in five blocks of 32 behind their headers.
size_t RecordOffset(std::string_view file, int length, int i) {
  if (file == "Slide.bmd") return 8 + (8 + 32 * 256) * size_t(i / 32) + 8 + 256 * size_t(i % 32);
  return (file == "Movereq.bmd" ? 4 : 0) + size_t(length) * size_t(i);
}

// With the widest values of every number field in the grid, the window at its opening size
// cuts no number: each number column is as wide as the view asks for its cells and its
// title, and the row numbers fit too. Text columns keep their design widths.
TEST(Columns, NoNumberIsCutInAnyLayout) {
  Window w;
  ForEveryLayout(w, [&](const LayoutCase& c, const ot::TableUnit& unit, TablePage* page,
                        const std::string&) {
    GridView* view = page->view();
    const std::span<const ot::Field> fields = unit.Columns(w.form.state());
    ASSERT_FALSE(fields.empty());
    ot::StringGrid& grid = *w.form.state().GridOfPage(c.page);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (!fields[i].IsNumber()) continue;
      const ot::ValueRange range = ot::RangeOf(fields[i]);
      grid.Cells(int(i) + 1, 1) = std::to_string(range.Min);
      grid.Cells(int(i) + 1, 2) = std::to_string(range.Max);
    }
    w.form.refreshFromState();
    view->scrollToTop();
    QCoreApplication::processEvents();
    QAbstractItemView* cells = view;  // the size hints the view gives its own columns
    const ColumnWidths& design = view->columnWidths();
    for (size_t i = 0; i < fields.size(); ++i) {
      const int col = int(i) + 1;
      SCOPED_TRACE(Utf8(fields[i].Title).toStdString());
      if (fields[i].IsNumber()) {
        EXPECT_GE(view->columnWidth(col), cells->sizeHintForColumn(col));
        EXPECT_GE(view->columnWidth(col), view->horizontalHeader()->sectionSizeHint(col));
        EXPECT_GE(view->columnWidth(col), design(col));
      } else if (fields[i].Kind == ot::FieldKind::Text) {
        EXPECT_EQ(view->columnWidth(col), design(col));
      }
    }
    view->scrollToBottom();
    QCoreApplication::processEvents();
    QAbstractItemView* numbers = view->frozenView();
    EXPECT_GE(view->columnWidth(0), numbers->sizeHintForColumn(0));
    EXPECT_EQ(view->frozenView()->columnWidth(0), view->columnWidth(0));
  });
}

// Each title's tooltip tells its field: offset, width, kind and the values stored as typed.
TEST(Columns, TitlesTellTheirField) {
  Window w;
  ForEveryLayout(w, [&](const LayoutCase&, const ot::TableUnit& unit, TablePage* page,
                        const std::string&) {
    QAbstractItemModel* model = page->view()->model();
    const std::span<const ot::Field> fields = unit.Columns(w.form.state());
    for (size_t i = 0; i < fields.size(); ++i) {
      const ot::Field& f = fields[i];
      const QString tip = model->headerData(int(i) + 1, Qt::Horizontal, Qt::ToolTipRole).toString();
      EXPECT_TRUE(tip.startsWith(model->headerData(int(i) + 1, Qt::Horizontal).toString() + '\n')) << tip.toStdString();
      if (f.Kind == ot::FieldKind::None) continue;
      EXPECT_TRUE(tip.contains(QStringLiteral("偏移 %1, 宽 %2 字节, %3")
                                   .arg(f.Offset)
                                   .arg(f.Width)
                                   .arg(Utf8(ot::KindName(f)))))
          << tip.toStdString();
    }
  });
  // In full, for a gate's map number, a signed dialogue number and a map name.
  const struct {
    int page;
    int col;
    const char* tip;
  } full[] = {
      {ot::kGatePage, 2, "地图号\n偏移 1, 宽 1 字节, u8\n原样保存: 0 到 255"},
      {ot::kDialogPage, 2, "子文本数量\n偏移 300, 宽 4 字节, i32\n原样保存: -2147483648 到 2147483647"},
      {ot::kMovereqPage, 2, "中文地图名\n偏移 4, 宽 32 字节, text\n原样保存: 最多 32 字节的文字"},
  };
  for (const auto& f : full)
    EXPECT_EQ(w.form.gridView(f.page)->model()->headerData(f.col, Qt::Horizontal, Qt::ToolTipRole).toString(),
              U(f.tip));
}

// For a row of every layout the inspector lists each field with its title, offset, width and
// the bytes the file holds there, then the bytes no field covers; the dump shows the record
// and the bytes outside every record (the check value among them).
TEST(Columns, InspectorShowsTheFieldsAndBytesOfARecord) {
  Window w;
  w.Find<QAction>("RecordView1")->trigger();
  QTableWidget* table = w.Find<QTableWidget>("RecordFieldTable");
  ForEveryLayout(w, [&](const LayoutCase& c, const ot::TableUnit& unit, TablePage* page,
                        const std::string& plain) {
    const int row = 3;
    page->showCell(1, row);
    QCoreApplication::processEvents();
    std::string record;
    if (c.layout < 0) {
      record = std::string{char(7), char(200), char(5), char(0x55)} + "third";
    } else {
      const ot::RecordLayout& l = unit.Layouts()[size_t(c.layout)];
      record = plain.substr(RecordOffset(unit.FileName(), l.RecordLength, row - 1), size_t(l.RecordLength));
    }
    const std::span<const ot::Field> fields = unit.Columns(w.form.state());
    std::vector<bool> covered(record.size());
    int r = 0;
    for (const ot::Field& f : fields) {
      SCOPED_TRACE(Utf8(f.Title).toStdString());
      ASSERT_LT(r, table->rowCount());
      EXPECT_EQ(table->item(r, RecordPanel::kTitle)->text(), Utf8(f.Title));
      if (f.Width > 0) {
        EXPECT_EQ(table->item(r, RecordPanel::kOffset)->text(), QString::number(f.Offset));
        EXPECT_EQ(table->item(r, RecordPanel::kWidth)->text(), QString::number(f.Width));
        const std::string bytes = record.substr(size_t(f.Offset), size_t(f.Width));
        EXPECT_EQ(table->item(r, RecordPanel::kBytes)->text(), Hex(bytes));
        for (size_t k = size_t(f.Offset); k < std::min(record.size(), size_t(f.Offset + f.Width)); ++k)
          covered[k] = true;
      }
      // Nothing edited: no value differs from the bytes.
      EXPECT_EQ(table->item(r, RecordPanel::kState)->text(), "") << table->item(r, RecordPanel::kValue)->text().toStdString();
      ++r;
    }
    for (size_t k = 0; k < record.size();) {
      if (covered[k]) {
        ++k;
        continue;
      }
      size_t end = k;
      while (end < record.size() && !covered[end]) ++end;
      ASSERT_LT(r, table->rowCount());
      EXPECT_EQ(table->item(r, RecordPanel::kOffset)->text(), QString::number(k));
      EXPECT_EQ(table->item(r, RecordPanel::kBytes)->text(), Hex(record.substr(k, end - k)));
      ++r;
      k = end;
    }
    EXPECT_EQ(table->rowCount(), r);
    const QString dump = w.form.recordViewText();
    EXPECT_TRUE(dump.startsWith("0000  " + Hex(record.substr(0, std::min<size_t>(8, record.size())))))
        << dump.left(80).toStdString();
    // The check value after the last record of the item, skill and filter tables.
    if (unit.FileName() == "Item.bmd" || unit.FileName() == "Skill.bmd" || unit.FileName() == "Filter.bmd") {
      const size_t at = plain.size() - 4;
      EXPECT_TRUE(dump.contains(QStringLiteral("\n%1 (0x%2), 4 字节: %3")
                                    .arg(at)
                                    .arg(at, 0, 16)
                                    .arg(Hex(plain.substr(at)))))
          << dump.toStdString();
    }
  });
}

// The value a cell would store now is set beside the stored bytes, and marked when it differs
// from them; a value Save refuses says so.
TEST(Columns, InspectorMarksValuesThatDifferFromTheBytes) {
  ottest::TempDir dir;
  Window w;
  w.Find<QAction>("RecordView1")->trigger();
  QTableWidget* table = w.Find<QTableWidget>("RecordFieldTable");
  std::string plain(900, '\0');
  plain[9 * 4 + 1] = 44;  // record 4's map number
  TablePage* page = OpenCase(w, dir, {ot::kGatePage, 0, "gate"}, plain);
  QAbstractItemModel* model = page->view()->model();
  const struct {
    const char* typed;
    const char* value;
    const char* state;
  } cases[] = {{"44", "44", ""},
               {"300", "44  (输入: 300)", ""},
               {"0x2C", "44", ""},
               {"7", "7", "已修改"},
               {"-1", "255  (输入: -1)", "已修改"},
               {"x", "'x' is not a valid integer value", "无法保存"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(model->setData(model->index(4, 2), QString::fromLatin1(c.typed)));
    page->showCell(2, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->item(1, RecordPanel::kBytes)->text(), "2c");
    EXPECT_EQ(table->item(1, RecordPanel::kValue)->text(), U(c.value));
    EXPECT_EQ(table->item(1, RecordPanel::kState)->text(), U(c.state));
    EXPECT_EQ(table->item(0, RecordPanel::kState)->text(), "");
    EXPECT_EQ(table->currentRow(), 1);  // the current cell's field
  }
}

}  // namespace

namespace {

// On every layout of the item table, "hide unnamed columns" hides exactly the columns titled
// "unknown" and changes no saved byte; the other pages offer it not.
TEST(Columns, ItemPagesHideTheUnnamedColumns) {
  Window w;
  ottest::TempDir out;
  ForEveryLayout(w, [&](const LayoutCase& c, const ot::TableUnit&, TablePage* page,
                        const std::string&) {
    std::unique_ptr<QMenu> menu(page->titleMenu(1));
    QAction* hide = menu->findChild<QAction*>("HideUnnamedAction");
    if (c.page != ot::kItemPage) {
      EXPECT_EQ(hide, nullptr);
      return;
    }
    ASSERT_NE(hide, nullptr);
    // (Some old layouts are only shown, never saved.)
    const std::string before = out.File(c.name + " before");
    const std::string after = out.File(c.name + " after");
    w.port.answers = {before};
    w.Find<QAction>("Save1")->trigger();
    w.port.messages.clear();
    hide->trigger();
    const ot::StringGrid& grid = page->model()->grid();
    int hidden = 0;
    for (int col = 0; col < grid.ColCount(); ++col) {
      EXPECT_EQ(page->view()->isColumnHidden(col), grid.Cells(col, 0) == "unknown") << col;
      hidden += page->view()->isColumnHidden(col);
    }
    EXPECT_GT(hidden, 0);
    w.port.answers = {after};
    w.Find<QAction>("Save1")->trigger();
    w.port.messages.clear();
    EXPECT_EQ(ottest::FileExists(after), ottest::FileExists(before));
    if (ottest::FileExists(before)) {
      EXPECT_EQ(ottest::ReadFile(after), ottest::ReadFile(before));
    }
    page->showAllColumns();
  });
}

// Whether any pixel of the rectangle differs from `background` by more than a faint tint.
bool HasInk(const QImage& image, const QRect& area, QColor background) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - background.red()) + std::abs(p.green() - background.green()) +
              std::abs(p.blue() - background.blue()) > 90)
        return true;
    }
  return false;
}

// Cells are drawn as they are marked: a value stored differently amber, a refused one red,
// each with its corner, a selected cell in the selection's colour, the grid line beside each
// cell; a text wider than its cell is elided within it, never drawn over its neighbour.
TEST(Columns, CellsAreDrawnAsTheyAreMarked) {
  Window w;
  ottest::TempDir dir;
  const ot::TableUnit& unit = *w.form.state().UnitOfPage(ot::kItemPage);
  // The item layout of the largest file.
  LayoutCase item{};
  for (const LayoutCase& c : EveryLayout(w.form.state()))
    if (c.page == ot::kItemPage &&
        (item.name.empty() || unit.Layouts()[size_t(c.layout)].FileSize >
                                  unit.Layouts()[size_t(item.layout)].FileSize))
      item = c;
  TablePage* page = OpenCase(w, dir, item,
                             ottest::PatternBytes(size_t(unit.Layouts()[size_t(item.layout)].FileSize), 5));
  const std::span<const ot::Field> fields = unit.Columns(w.form.state());
  std::vector<int> byteColumns;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].IsNumber() && fields[i].Width == 1 && fields[i].Kind == ot::FieldKind::Unsigned)
      byteColumns.push_back(int(i) + 1);
  ASSERT_GE(byteColumns.size(), 3u);
  ASSERT_EQ(fields[0].Kind, ot::FieldKind::Text);
  ot::StringGrid& grid = *w.form.state().GridOfPage(item.page);
  grid.Cells(1, 1) = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
  grid.Cells(byteColumns[0], 1) = "300";
  grid.Cells(byteColumns[1], 1) = "x";
  grid.Cells(byteColumns[2], 1) = "7";
  w.form.refreshFromState();
  GridView* view = page->view();
  view->setCurrentIndex(page->model()->cellIndex(2, 3));
  view->selectionModel()->select(page->model()->cellIndex(byteColumns[2], 1),
                                 QItemSelectionModel::Select);
  view->scrollToTop();
  QCoreApplication::processEvents();
  const QImage image = view->viewport()->grab().toImage();
  QStyleOptionViewItem option;
  option.initFrom(view);
  const QColor gridLine = QColor::fromRgba(
      QRgb(view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
  const QPalette::ColorGroup group = view->isActiveWindow() ? QPalette::Active : QPalette::Inactive;

  struct Case {
    int col;
    QColor background;
    QColor corner;  // invalid: no corner
  };
  const Case cases[] = {
      {byteColumns[0], GridModel::markBackground(ot::StoreKind::Differently), QColor(0xe0, 0x90, 0x00)},
      {byteColumns[1], GridModel::markBackground(ot::StoreKind::Refused), QColor(0xd0, 0x00, 0x00)},
      {byteColumns[2], view->palette().color(group, QPalette::Highlight), QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    const QRect r = view->cellRect(c.col, 1);
    EXPECT_EQ(image.pixelColor(r.left() + 1, r.bottom() - 1), c.background);
    EXPECT_EQ(image.pixelColor(r.right() + 1, r.center().y()), gridLine);
    EXPECT_EQ(image.pixelColor(r.center().x(), r.bottom() + 1), gridLine);
    if (c.corner.isValid())
      EXPECT_EQ(image.pixelColor(r.right() - 1, r.top() + 1), c.corner);
    else
      EXPECT_EQ(image.pixelColor(r.right() - 1, r.top() + 1), c.background);
    EXPECT_TRUE(HasInk(image, r.adjusted(2, 2, -2, -2), c.background));
  }
  // The long name: ink up to the cell's right margin (the ellipsis), none on the grid line or
  // in the left margin of the cell beside it.
  const QRect name = view->cellRect(1, 1);
  const QRect next = view->cellRect(2, 1);
  const QColor base = view->palette().color(group, QPalette::Base);
  EXPECT_TRUE(HasInk(image, QRect(name.right() - 12, name.top(), 10, name.height()), base));
  EXPECT_EQ(image.pixelColor(name.right() + 1, name.center().y()), gridLine);
  EXPECT_FALSE(HasInk(image, QRect(next.left(), next.top() + 1, 2, next.height() - 2), base));
}

// An Open resets the page's model at most once, whatever the table before it; the frozen
// number column shows the same model rather than a second one.
TEST(Columns, AnOpenResetsTheModelAtMostOnce) {
  Window w;
  ottest::TempDir dir;
  for (int round = 0; round < 2; ++round) {
    for (const LayoutCase& c : EveryLayout(w.form.state())) {
      SCOPED_TRACE(c.name);
      const ot::TableUnit& unit = *w.form.state().UnitOfPage(c.page);
      TablePage* page = w.form.tablePage(c.page);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->view()->frozenView()->model(), page->view()->model());
      int resets = 0;
      const QMetaObject::Connection counting = QObject::connect(
          page->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
      const std::string plain =
          c.layout < 0 ? MessageFile({"one", "two"})
                       : ottest::PatternBytes(size_t(unit.Layouts()[size_t(c.layout)].FileSize), 3);
      OpenCase(w, dir, c, plain);
      QObject::disconnect(counting);
      EXPECT_LE(resets, 1);
    }
  }
}

// A refresh tells the views of the titles only when one changed, and the titles' sizes the
// header keeps follow the titles and the font, as a plain header measures them.
TEST(Columns, TitlesAreMeasuredAnewOnlyWhenTheyOrTheFontChange) {
  ot::StringGrid grid(3, 2);
  grid.Cells(0, 0) = "No";
  grid.Cells(1, 0) = "Name";
  grid.Cells(2, 0) = "W";
  GridModel model(&grid, true);
  GridView view(&model, ColumnWidths{{}, 60});
  QHeaderView plain(Qt::Horizontal);
  plain.setModel(&model);
  plain.setMinimumSectionSize(1);  // as the grid's
  int told = 0;
  QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&told] { ++told; });
  auto expectSizesOfAPlainHeader = [&] {
    plain.setFont(view.horizontalHeader()->font());
    for (int c = 0; c < 3; ++c) EXPECT_EQ(view.horizontalHeader()->sectionSizeHint(c), plain.sectionSizeHint(c)) << c;
  };
  expectSizesOfAPlainHeader();
  model.refresh();
  EXPECT_EQ(told, 0);
  grid.Cells(2, 0) = "A much longer title";
  model.refresh();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("A much longer title"));
  expectSizesOfAPlainHeader();
  QFont larger = view.font();
  larger.setPointSize(larger.pointSize() * 2);
  view.setFont(larger);
  expectSizesOfAPlainHeader();
}

}  // namespace
