// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/record_panel.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <span>
#include <vector>

#include "frame/editor_state.h"
#include "frame/hex_dump.h"
#include "frame/intconv.h"
#include "frame/stored_values.h"
#include "window/colours.h"
#include "window/named.h"
#include "window/texts.h"

namespace {

// Bytes outside the records are listed this many to a line at most, the rest counted.
constexpr size_t kOutsideShown = 32;
// The widest a column of values or stored bytes opens (some 24 bytes).
constexpr int kWidest = 400;
const QColor kChanged(0xff, 0xcc, 0x80);
const QColor kRefused(0xff, 0xd6, 0xd6);
const QColor kHighlight(0xa8, 0xd0, 0xff);

QString Hex(std::span<const uint8_t> bytes) {
  QStringList pairs;
  for (uint8_t b : bytes) pairs << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
  return pairs.join(u' ');
}

// The part of [offset, offset + width) that lies in a record of `size` bytes.
std::span<const uint8_t> Part(std::span<const uint8_t> record, int offset, int width) {
  if (offset < 0 || width <= 0 || static_cast<size_t>(offset) >= record.size()) return {};
  return record.subspan(static_cast<size_t>(offset),
                        std::min(static_cast<size_t>(width), record.size() - static_cast<size_t>(offset)));
}

// The runs of bytes that `covered` leaves out: (start, length).
std::vector<std::pair<size_t, size_t>> Gaps(const std::vector<bool>& covered) {
  std::vector<std::pair<size_t, size_t>> gaps;
  for (size_t i = 0; i < covered.size();) {
    if (covered[i]) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < covered.size() && !covered[i]) ++i;
    gaps.emplace_back(start, i - start);
  }
  return gaps;
}

struct FieldLine {
  QString title, offset, width, bytes, value, state, other;
  QColor mark;       // invalid: not marked
  QColor otherMark;  // invalid: the same as the compared file's
  QString tip;
};

// The line of a field: what the record holds, and what Save would make of the cell now. A
// record of no bytes is an entry added since the file was read: nothing to differ from.
FieldLine LineOf(const ot::Field& field, std::span<const uint8_t> record, const std::string& cell,
                 bool cutsLongTexts) {
  FieldLine line;
  line.title = Utf8(field.Title);
  const bool hasBytes = field.Width > 0;
  line.offset = hasBytes ? QString::number(field.Offset) : QStringLiteral("—");
  line.width = hasBytes ? QString::number(field.Width) : QStringLiteral("—");
  line.bytes = hasBytes ? Hex(Part(record, field.Offset, field.Width)) : QStringLiteral("—");
  line.tip = FieldFacts(field);
  if (field.Kind == ot::FieldKind::Absent) {
    line.value = QStringLiteral("(此版本没有这一栏)");
    return line;
  }
  if (field.Kind == ot::FieldKind::None) {
    line.value = QStringLiteral("(保存时不读取这一栏)");
    return line;
  }
  const ot::CellStore store = ot::HowStored(field, cell, cutsLongTexts);
  if (store.Kind == ot::StoreKind::Refused) {
    line.value = MarkTip(field, cell, store);
    line.state = QStringLiteral("无法保存");
    line.mark = kRefused;
    return line;
  }
  // The value as Open would show it after Save, against the one the bytes hold.
  std::string now = store.Kind == ot::StoreKind::Differently ? store.Stored : cell;
  if (field.IsNumber()) now = std::to_string(ot::StoredValue(field, *ot::TryStrToInt(cell)));
  line.value = Decode(now);
  if (store.Kind == ot::StoreKind::Differently)
    line.value += QStringLiteral("  (输入: %1)").arg(Decode(cell));
  if (!record.empty() && ot::FieldText(field, record) != now) {
    line.state = QStringLiteral("已修改");
    line.mark = kChanged;
  }
  return line;
}

}  // namespace

RecordPanel::RecordPanel(QWidget* parent) : QWidget(parent) {
  Named(this, "RecordPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  caption_ = Named(new QLabel(this), "RecordCaption");
  layout->addWidget(caption_);
  fields_ = Named(new QTableWidget(0, kColumns, this), "RecordFieldTable");
  QStringList titles(kColumns);
  titles[kTitle] = QStringLiteral("栏");
  titles[kValue] = QStringLiteral("现在保存为");
  titles[kOther] = QStringLiteral("对方文件");
  titles[kState] = QStringLiteral("状态");
  titles[kOffset] = QStringLiteral("偏移");
  titles[kWidth] = QStringLiteral("宽度");
  titles[kBytes] = QStringLiteral("存储的字节");
  fields_->setHorizontalHeaderLabels(titles);
  fields_->verticalHeader()->hide();
  fields_->verticalHeader()->setDefaultSectionSize(fields_->fontMetrics().height() + 4);
  fields_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fields_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fields_->setWordWrap(false);
  fields_->horizontalHeader()->setStretchLastSection(true);
  fields_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  layout->addWidget(fields_, 3);
  hex_ = Named(new QPlainTextEdit(this), "RecordHexView");
  hex_->setReadOnly(true);
  hex_->setLineWrapMode(QPlainTextEdit::NoWrap);
  hex_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(hex_, 2);
}

QString RecordPanel::hexText() const { return hex_->toPlainText(); }

void RecordPanel::showNothing(const QString& why) {
  caption_->setText(why);
  fields_->setRowCount(0);
  if (hex_->toPlainText() != why) hex_->setPlainText(why);
  hex_->setExtraSelections({});
}

void RecordPanel::showRecord(const InspectedRecord& shown, const QString& appendix, Compared compared) {
  const ot::TEditorState& state = shown.state;
  const ot::CellPos current = shown.cell;
  const int row = current.Row;
  const ot::TableUnit* unit = state.UnitOfPage(shown.page);
  if (!unit) return showNothing(QStringLiteral("这一页没有表格"));
  // The record the row shows: entries move as others are inserted and deleted, and one added
  // since the file was read has no bytes in it yet.
  const int recordRow = shown.record;
  const bool added = recordRow == 0 && state.GridOfPage(shown.page)->Contains(0, row);
  const auto bytes = recordRow >= 1 ? unit->RecordBytes(state, recordRow) : std::nullopt;
  if (!bytes && !added) return showNothing(QStringLiteral("第 %1 行没有对应的记录").arg(row));
  const std::span<const uint8_t> record = bytes ? *bytes : std::span<const uint8_t>();
  if (added)
    caption_->setText(QStringLiteral("第 %1 行是新条目: 文件里还没有它的字节, 下面是保存时将写入的值").arg(row));
  else
    caption_->setText(QStringLiteral("第 %1 行的记录, %2 字节 (解扰后, 取自上次打开或保存)")
                          .arg(row)
                          .arg(record.size()));

  // One line per field, then the bytes of the record no field covers.
  const ot::StringGrid& grid = *state.GridOfPage(shown.page);
  const std::span<const ot::Field> fields = unit->Columns(state);
  const bool cuts = ot::CutsLongTexts(*unit);
  std::vector<FieldLine> lines;
  std::vector<bool> covered(record.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    const ot::Field& f = fields[i];
    const int col = static_cast<int>(i) + 1;
    const std::string cell(grid.Contains(col, row) ? grid.Cells(col, row) : std::string_view());
    lines.push_back(LineOf(f, record, cell, cuts));
    if (compared.grid) {
      // The other file's cell as its grid shows it, marked where it differs from this one's.
      FieldLine& line = lines.back();
      if (compared.row < 1 || !compared.grid->Contains(col, compared.row)) {
        line.other = QStringLiteral("(没有对应的记录)");
        line.otherMark = CompareMarkColor();
      } else {
        const std::string_view theirs = compared.grid->Cells(col, compared.row);
        line.other = Decode(theirs);
        if (theirs != cell) line.otherMark = CompareMarkColor();
      }
    }
    const std::span<const uint8_t> part = Part(record, f.Offset, f.Width);
    for (size_t k = 0; k < part.size(); ++k) covered[static_cast<size_t>(f.Offset) + k] = true;
  }
  for (const auto& [start, length] : Gaps(covered)) {
    FieldLine gap;
    gap.title = QStringLiteral("(没有栏对应的字节)");
    gap.offset = QString::number(start);
    gap.width = QString::number(length);
    gap.bytes = Hex(record.subspan(start, length));
    gap.value = unit->KeepsUncoveredBytes() ? QStringLiteral("保存时保持不变") : QStringLiteral("保存时写入 00");
    lines.push_back(gap);
  }
  fields_->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const FieldLine& line = lines[static_cast<size_t>(r)];
    QString texts[kColumns];
    texts[kTitle] = line.title;
    texts[kValue] = line.value;
    texts[kOther] = line.other;
    texts[kState] = line.state;
    texts[kOffset] = line.offset;
    texts[kWidth] = line.width;
    texts[kBytes] = line.bytes;
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setToolTip(c == kTitle ? line.tip : texts[c]);
      const QColor mark = c == kOther ? line.otherMark : c == kValue || c == kState ? line.mark : QColor();
      if (mark.isValid()) {
        item->setBackground(mark);
        item->setForeground(TextOn(mark));
      }
      fields_->setItem(r, c, item);
    }
  }
  fields_->setColumnHidden(kOther, compared.grid == nullptr);
  fields_->resizeColumnsToContents();
  // A long text or a long field's bytes show in part (the whole as tooltip).
  for (int c : {kValue, kOther, kBytes}) fields_->setColumnWidth(c, std::min(fields_->columnWidth(c), kWidest));
  if (current.Col >= 1 && current.Col <= static_cast<int>(fields.size())) {
    fields_->selectRow(current.Col - 1);
    fields_->scrollToItem(fields_->item(current.Col - 1, kTitle));
  } else {
    fields_->clearSelection();
  }

  // The hex dump, then the bytes of the file that lie outside every record.
  QString text = Utf8(ot::HexDump(record));
  if (const auto image = unit->FileImage(state)) {
    const std::vector<ot::OutsideBytes> outside = ot::BytesOutsideRecords(state, shown.page);
    if (!outside.empty()) text += QStringLiteral("\n\n记录之外的字节 (文件偏移):");
    for (const ot::OutsideBytes& run : outside) {
      text += QStringLiteral("\n%1 (0x%2), %3 字节: %4%5")
                  .arg(run.Start)
                  .arg(run.Start, 0, 16)
                  .arg(run.Length)
                  .arg(Hex(image->subspan(run.Start, std::min(run.Length, kOutsideShown))))
                  .arg(run.Length > kOutsideShown ? QStringLiteral(" …") : QString());
    }
  }
  text += appendix;
  if (hex_->toPlainText() != text) hex_->setPlainText(text);

  // The current cell's field, highlighted in the dump: its hex pairs and its characters.
  QList<QTextEdit::ExtraSelection> marks;
  if (current.Col >= 1 && static_cast<size_t>(current.Col) <= fields.size()) {
    const ot::Field& f = fields[static_cast<size_t>(current.Col) - 1];
    const std::span<const uint8_t> part = Part(record, f.Offset, f.Width);
    for (size_t k = 0; k < part.size(); ++k) {
      const size_t at = static_cast<size_t>(f.Offset) + k;
      const QTextBlock block = hex_->document()->findBlockByNumber(static_cast<int>(at / 16));
      const QString line = block.text();
      const int column = static_cast<int>(at % 16);
      const int hexAt = static_cast<int>(line.indexOf(u' ')) + 2 + 3 * column + (column >= 8 ? 1 : 0);
      const int charAt = static_cast<int>(line.indexOf(u'|')) + 1 + column;
      for (const auto& [pos, length] : {std::pair{hexAt, 2}, std::pair{charAt, 1}}) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        mark.cursor.setPosition(block.position() + pos);
        mark.cursor.setPosition(block.position() + pos + length, QTextCursor::KeepAnchor);
        mark.format.setBackground(kHighlight);
        mark.format.setForeground(TextOn(kHighlight));
        marks << mark;
      }
    }
  }
  hex_->setExtraSelections(marks);
}
