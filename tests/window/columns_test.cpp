// SPDX-License-Identifier: GPL-3.0-or-later
// The window knows what stands behind each column: numbers are never cut, titles tell their
// field, and the record inspector shows each field beside its bytes, for every layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "frame/editor_state.h"
#include "frame/schema.h"
#include "support/support.h"
#include "support/table_images.h"
#include "window/colours.h"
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
// title, and the row numbers fit too.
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
        // Text columns follow their texts from their design widths on, titles whole.
        EXPECT_GE(view->columnWidth(col), design(col));
        EXPECT_GE(view->columnWidth(col), view->horizontalHeader()->sectionSizeHint(col));
      }
    }
    view->scrollToBottom();
    QCoreApplication::processEvents();
    QAbstractItemView* numbers = view->frozenView();
    EXPECT_GE(view->columnWidth(0), numbers->sizeHintForColumn(0));
    EXPECT_EQ(view->frozenView()->columnWidth(0), view->columnWidth(0));
  });
}

// Whether every number the column shows fits it whole, row by row over the whole grid (the
// width the view's delegate asks for each cell's text, and the grid line).
void ExpectNumbersWhole(TablePage* page, int col) {
  GridView* view = page->view();
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.widget = view;
  option.font = view->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.features = QStyleOptionViewItem::HasDisplay;
  // The text of most pixels: hexadecimal digits are not equally wide ("0xDB" is wider than
  // "0xFF").
  const QFontMetrics metrics(option.font);
  QString widest;
  int widestAdvance = -1;
  for (int r = 0; r < page->model()->rowCount(); ++r) {
    const QString text = page->model()->index(r, col).data().toString();
    if (const int advance = metrics.horizontalAdvance(text); advance > widestAdvance) {
      widest = text;
      widestAdvance = advance;
    }
  }
  option.text = widest;
  const int needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width() + 1;
  EXPECT_GE(view->columnWidth(col), needed) << "column " << col << ": " << widest.toStdString();
}

// No number is cut: shown in hexadecimal, typed or pasted beyond its field's range, or with
// the columns of another layout of the page opened before.
TEST(Columns, NoNumberIsCutInHexadecimalTypedOrAfterAnotherLayout) {
  Window w;
  ottest::TempDir dir;
  auto open = [&](const char* label) {
    for (const ottest::LayoutFile& f : ottest::EveryLayout())
      if (std::string(f.label) == label) {
        const std::string path = dir.File(f.fileName);
        ottest::WriteFile(path, ottest::BuildTable(f, 5).Stored());
        w.port.answers = {path};
        w.form.OpenBtnClick();
        QCoreApplication::processEvents();
        return w.PageAt(f.page);
      }
    return static_cast<TablePage*>(nullptr);
  };
  for (const char* labels : {"Item.bmd 688132,Item.bmd 38916", "Gate.bmd 900,Gate.bmd 2304",
                             "Skill.bmd 15364,Skill.bmd 13316", "Gate.bmd 2304,Gate.bmd 900"}) {
    SCOPED_TRACE(labels);
    const QStringList pair = QString::fromLatin1(labels).split(u',');
    TablePage* page = open(pair[0].toLatin1().constData());
    ASSERT_NE(page, nullptr);
    GridModel* m = page->model();
    ot::StringGrid& grid = m->grid();
    // Every number column in hexadecimal, the widest values of each field in its first rows.
    auto widest = [&] {
      for (int c = 1; c < m->columnCount(); ++c) {
        const ot::Field* f = m->fieldOf(c);
        if (!f || !f->IsNumber()) continue;
        const ot::ValueRange range = ot::RangeOf(*f);
        grid.Cells(c, 1) = std::to_string(range.Min);
        grid.Cells(c, 2) = std::to_string(range.Max);
        grid.Cells(c, 3) = std::to_string(range.Max / 3 * 2 + 1);
      }
      w.form.refreshFromState();
    };
    widest();
    for (int c = 1; c < m->columnCount(); ++c)
      if (m->isNumberColumn(c)) page->setHexColumn(c, true);
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->isNumberColumn(c)) ExpectNumbersWhole(page, c);
    page = open(pair[1].toLatin1().constData());
    widest();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->isNumberColumn(c)) ExpectNumbersWhole(page, c);
    // Typed and pasted beyond the field's range.
    int byte = -1;
    for (int c = 1; c < m->columnCount() && byte < 0; ++c)
      if (m->fieldOf(c) && m->fieldOf(c)->IsNumber() && m->fieldOf(c)->Width == 1) byte = c;
    ASSERT_GE(byte, 1);
    page->setHexColumn(byte, false);
    ASSERT_TRUE(m->setData(m->index(4, byte), QStringLiteral("2700000")));
    ExpectNumbersWhole(page, byte);
    page->view()->setCurrentIndex(m->index(5, byte + 1));
    QGuiApplication::clipboard()->setText(QStringLiteral("-2147483648"));
    w.Find<QAction>("Paste1")->trigger();
    ExpectNumbersWhole(page, byte + 1);
    page->undoStack()->undo();
    page->undoStack()->undo();
    page->undoStack()->redo();
    ExpectNumbersWhole(page, byte);
  }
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
      if (f.Kind == ot::FieldKind::None || f.Kind == ot::FieldKind::Absent) continue;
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
    EXPECT_EQ(w.PageAt(f.page)->view()->model()->headerData(f.col, Qt::Horizontal, Qt::ToolTipRole).toString(),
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
               {"x", "'x' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 2147483647 之间): 保存时会在这里停下", "无法保存"}};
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

// On the message page the inspector describes the file Save would write now, and after a Save
// the file just written: no "已修改" for saved bytes, entries found where inserting and deleting
// moved them (never listed as bytes outside the records), and the spare byte said to be
// written as 00, as Save writes it.
TEST(Columns, InspectorFollowsTheMessageEntriesThroughSaveInsertAndDelete) {
  ottest::TempDir dir;
  Window w;
  w.Find<QAction>("RecordView1")->trigger();
  QTableWidget* table = w.Find<QTableWidget>("RecordFieldTable");
  const std::string header(28, 'h');
  TablePage* page = OpenCase(w, dir, {ot::kMessagePage, -1, "message"},
                             ottest::MessageFileBytes(header, {{1, 2, "one", 0x55},
                                                               {3, 4, "two", 0x55},
                                                               {5, 6, "three", 0x55}}));
  GridModel* m = page->model();
  auto line = [&](const QString& title) {
    for (int r = 0; r < table->rowCount(); ++r)
      if (table->item(r, RecordPanel::kTitle)->text() == title) return r;
    return -1;
  };
  auto show = [&](int row) {
    page->showCell(4, row);
    QCoreApplication::processEvents();
  };
  const int text = 3;  // the text's line: serial, type, length, text
  show(2);
  const int spare = line(U("(没有栏对应的字节)"));
  ASSERT_GE(spare, 0);
  EXPECT_EQ(table->item(spare, RecordPanel::kOffset)->text(), "3");
  EXPECT_EQ(table->item(spare, RecordPanel::kBytes)->text(), "55");
  EXPECT_EQ(table->item(spare, RecordPanel::kValue)->text(), U("保存时写入 00"));

  ASSERT_TRUE(m->setData(m->cellIndex(4, 2), QStringLiteral("TWO!")));
  show(2);
  EXPECT_EQ(table->item(text, RecordPanel::kState)->text(), U("已修改"));
  wintest::SaveThroughWindow(w, dir);
  show(2);
  EXPECT_EQ(table->item(text, RecordPanel::kState)->text(), "");
  EXPECT_EQ(table->item(text, RecordPanel::kBytes)->text(), Hex("TWO!"));
  EXPECT_EQ(table->item(line(U("(没有栏对应的字节)")), RecordPanel::kBytes)->text(), "00");
  EXPECT_TRUE(w.form.recordViewText().startsWith("0000  " + Hex(std::string("\x03\x04\x04\x00TWO!", 8))))
      << w.form.recordViewText().toStdString();

  // An entry inserted before the second: the rows after it show their own entries; the new
  // one has no bytes yet; only the header lies outside the entries.
  page->showCell(1, 2);
  w.Find<QAction>("InsertEntryBefore1")->trigger();
  ASSERT_EQ(m->recordCount(), 4);
  for (const auto& [row, bytes] : std::vector<std::pair<int, std::string>>{
           {1, std::string("\x01\x02\x03\x00one", 7)},
           {3, std::string("\x03\x04\x04\x00TWO!", 8)},
           {4, std::string("\x05\x06\x05\x00three", 9)}}) {
    SCOPED_TRACE(row);
    show(row);
    const QString dump = w.form.recordViewText();
    EXPECT_TRUE(dump.startsWith("0000  " + Hex(bytes.substr(0, 8)))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(U("记录之外的字节")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\n0 (0x0), 28 字节: ")));
    EXPECT_EQ(dump.count(QStringLiteral(" 字节: ")), 1) << dump.toStdString();
    EXPECT_EQ(table->item(text, RecordPanel::kState)->text(), "");
  }
  show(2);
  EXPECT_TRUE(w.Find<QLabel>("RecordCaption")->text().contains(U("新条目"))) << w.Find<QLabel>("RecordCaption")->text().toStdString();

  // The first two deleted: the former third entry is row 2, and no entry is outside.
  QItemSelection both(m->cellIndex(1, 1), m->cellIndex(1, 2));
  page->view()->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
  w.Find<QAction>("DeleteEntries1")->trigger();
  ASSERT_EQ(m->recordCount(), 2);
  show(2);
  EXPECT_TRUE(w.form.recordViewText().startsWith("0000  " + Hex(std::string("\x05\x06\x05\x00thre", 8))));
  EXPECT_EQ(w.form.recordViewText().count(QStringLiteral(" 字节: ")), 1);
  // Undone, the entries are where they were.
  page->undoStack()->undo();
  show(4);
  EXPECT_TRUE(w.form.recordViewText().startsWith("0000  " + Hex(std::string("\x05\x06\x05\x00thre", 8))));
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
      {byteColumns[0], MarkBackground(ot::StoreKind::Differently), QColor(0xe0, 0x90, 0x00)},
      {byteColumns[1], MarkBackground(ot::StoreKind::Refused), QColor(0xd0, 0x00, 0x00)},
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
      TablePage* page = w.PageAt(c.page);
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

// The columns a layout lacks (the 97 item layout's 17, 18, 32 and 33) show no value another
// file left in them: empty and greyed, with the reason as tooltip; nothing can be typed,
// pasted or cleared into them, and Export Grid as CSV writes what ot-table dump writes.
TEST(Columns, ColumnsALayoutLacksAreEmptyGreyedAndNeverExported) {
  Window w;
  ottest::TempDir dir;
  const ot::TableUnit& unit = *w.form.state().UnitOfPage(ot::kItemPage);
  LayoutCase kor{}, old{};
  for (const LayoutCase& c : EveryLayout(w.form.state())) {
    if (c.page != ot::kItemPage) continue;
    const int32_t size = unit.Layouts()[size_t(c.layout)].FileSize;
    if (size == 688132) kor = c;
    if (size == 32772) old = c;
  }
  ASSERT_FALSE(kor.name.empty() || old.name.empty());
  OpenCase(w, dir, kor, ottest::PatternBytes(688132, 9));
  // Names of ASCII letters, which the CSV's UTF-8 can hold.
  const std::string path = dir.File("Old.bmd");
  for (const ottest::LayoutFile& f : ottest::EveryLayout())
    if (f.page == ot::kItemPage && f.size == 32772) ottest::WriteFile(path, ottest::BuildTable(f, 10).Stored());
  w.port.answers = {path};
  w.form.OpenBtnClick();
  ASSERT_TRUE(w.port.messages.empty());
  TablePage* page = w.PageAt(ot::kItemPage);
  GridModel* m = page->model();
  ASSERT_EQ(m->columnCount(), 34);
  const std::vector<int> lacking{17, 18, 32, 33};
  for (int c : lacking) {
    SCOPED_TRACE(c);
    for (int r = 0; r < m->rowCount(); ++r) ASSERT_EQ(m->index(r, c).data().toString(), QString()) << r;
    const QModelIndex cell = m->index(5, c);
    EXPECT_FALSE(m->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), U("此版本没有这一栏"));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), AbsentColor());
    EXPECT_TRUE(m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().contains(U("此版本没有这一栏")));
  }
  // Typed, pasted and cleared: the cells stay empty and the status bar says why.
  GridView* view = page->view();
  view->setFocus();
  view->setCurrentIndex(m->index(2, 17));
  QTest::keyClicks(view, QStringLiteral("12"));
  QTest::keyClick(view->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(m->grid().Cells(17, 3), "");
  EXPECT_EQ(w.StatusMessage(), U("此版本没有这一栏"));
  view->selectionModel()->select(QItemSelection(m->index(0, 16), m->index(3, 19)),
                                 QItemSelectionModel::ClearAndSelect);
  QGuiApplication::clipboard()->setText(QStringLiteral("7"));
  w.Find<QAction>("Paste1")->trigger();
  EXPECT_EQ(m->grid().Cells(16, 1), "7");
  for (int r = 1; r <= 4; ++r)
    for (int c : {17, 18}) EXPECT_EQ(m->grid().Cells(c, r), "") << c << ", " << r;
  w.Find<QAction>("Undo1")->trigger();

  w.port.answers = {dir.File("grid.csv")};
  w.Find<QAction>("ExportCsv1")->trigger();
  const ottest::CliResult dump = ottest::RunCli({"dump", path});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(ottest::ReadFile(dir.File("grid.csv")), dump.out);

  // Every layout, opened after all the others: the columns it has no field for are the
  // greyed ones (the skill table's 99B+ layout fills 15 of the grid's 23 columns).
  std::map<std::string, std::vector<int>> greyed;
  for (const ottest::LayoutFile& f : ottest::EveryLayout()) {
    SCOPED_TRACE(f.label);
    const std::string file = dir.File(f.fileName);
    ottest::WriteFile(file, ottest::BuildTable(f, 3).Stored());
    w.port.answers = {file};
    w.form.OpenBtnClick();
    GridModel* model = w.PageAt(f.page)->model();
    std::vector<int>& cols = greyed[f.label];
    for (int c = 1; c < model->columnCount(); ++c) {
      if (model->index(0, c).data(Qt::ToolTipRole).toString() != U("此版本没有这一栏")) continue;
      cols.push_back(c);
      EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable);
      for (int r = 0; r < model->rowCount(); ++r) ASSERT_EQ(model->grid().Cells(c, r + 1), "") << c << ", " << r;
    }
  }
  EXPECT_EQ(greyed["Item.bmd 32772"], lacking);
  EXPECT_EQ(greyed["Skill.bmd 13316"], (std::vector<int>{15, 16, 17, 18, 19, 20, 21, 22}));
  for (const auto& [label, cols] : greyed)
    EXPECT_TRUE(cols.empty() || label == "Item.bmd 32772" || label == "Skill.bmd 13316") << label;
}

// Text columns use the room the window has: on Open and on resize each widens to the longest
// of its texts on screen, up to half the grid's room; no title is cut; a column sized by hand
// keeps its width.
TEST(Columns, TextColumnsUseTheRoomAndTitlesAreWhole) {
  Window w;
  ottest::TempDir dir;
  const ot::TableUnit& unit = *w.form.state().UnitOfPage(ot::kSkillPage);
  const ot::RecordLayout& layout = unit.Layouts()[0];
  std::string plain = ottest::PatternBytes(size_t(layout.FileSize), 3);
  const ot::Field& name = layout.Fields[0];
  ASSERT_EQ(name.Kind, ot::FieldKind::Text);
  const std::string longest(30, 'W');  // wider than half a narrow window
  for (int r = 0; r < layout.Records; ++r) {
    std::string text = r == 3 ? longest : "skill " + std::to_string(r);
    text.resize(size_t(name.Width), '\0');
    plain.replace(size_t(layout.RecordStart) + size_t(r) * size_t(layout.RecordLength) + size_t(name.Offset),
                  text.size(), text);
  }
  TablePage* page = OpenCase(w, dir, {ot::kSkillPage, 0, "skill"}, plain);
  GridView* view = page->view();
  QHeaderView* header = view->horizontalHeader();
  const QFontMetrics metrics(view->font());
  const int text = metrics.horizontalAdvance(U(longest.c_str()));
  auto whole = [&] {
    for (int c = 0; c < page->model()->columnCount(); ++c)
      if (!view->isColumnHidden(c)) {
        EXPECT_GE(view->columnWidth(c), header->sectionSizeHint(c)) << "title of column " << c;
      }
  };
  QCoreApplication::processEvents();
  EXPECT_GT(view->columnWidth(1), text);
  whole();

  // Narrow, the column gives room back down to half the grid's; wide again, it shows the
  // text whole again.
  w.form.resize(500, w.form.height());
  QCoreApplication::processEvents();
  EXPECT_LE(view->columnWidth(1), std::max(view->viewport()->width() / 2, header->sectionSizeHint(1)));
  EXPECT_LT(view->columnWidth(1), text);
  w.form.resize(1200, w.form.height());
  QCoreApplication::processEvents();
  EXPECT_GT(view->columnWidth(1), text);
  whole();

  // Sized by hand, it stays so.
  header->resizeSection(1, 70);
  w.form.resize(1000, w.form.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(view->columnWidth(1), 70);
}

}  // namespace
