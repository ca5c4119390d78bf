// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/texts.h"

#include "frame/cp936.h"
#include "frame/cell_place.h"
#include "frame/intconv.h"

// These definitions get external linkage from the extern declarations in window/texts.h, which is
// included above; without that header, a namespace-scope const QString would be internal and the
// other units would not link.
const QString kAbsentColumnText = QStringLiteral("此版本没有这一栏");
const QString kNoTablePageText = QStringLiteral("请先切换到一个表格页");
const QString kUnencodableText =
    QStringLiteral("这段文字含有GBK(代码页936)中没有的字符,无法写入表格");
const QString kEntriesOnlyText = QStringLiteral("只有 Message.Wtf 页可以插入和删除条目");
const QString kNotComparedText = QStringLiteral("这一页没有在比较");
const QString kNothingComparedText =
    QStringLiteral("这一页没有在比较, 请先用 File › Compare with… 选择一个文件");

QString Utf8(std::string_view text) {
  // The pointer and the length go to Qt together, so the view does not need a terminating null,
  // and a view that holds embedded nulls keeps them.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Conversion goes through UTF-8 in two steps: Cp936ToUtf8Lossy first turns the cell's bytes into
// UTF-8, then Utf8 makes the QString.
QString Decode(std::string_view cp936) { return Utf8(ot::Cp936ToUtf8Lossy(cp936)); }

QString CellPlaceText(const ot::TEditorState& state, int page, int col, int row) {
  return Utf8(ot::CellPlaceLocal(state, page, col, row));
}

// Absent, then None, are answered before RangeOf is reached. None with a nonzero width still
// reports its offset and width, for example "偏移 12, 宽 4 字节, …". With width 0 it says only that the
// field has no bytes.
QString FieldFacts(const ot::Field& field) {
  if (field.Kind == ot::FieldKind::Absent) return kAbsentColumnText;
  if (field.Kind == ot::FieldKind::None)
    return field.Width > 0 ? QStringLiteral("偏移 %1, 宽 %2 字节, 由保存时计算, 不读取这一栏")
                                 .arg(field.Offset)
                                 .arg(field.Width)
                           : QStringLiteral("没有对应的字节, 保存时不读取这一栏");
  const QString where = QStringLiteral("偏移 %1, 宽 %2 字节, %3")
                            .arg(field.Offset)
                            .arg(field.Width)
                            .arg(Utf8(ot::KindName(field)));
  const ot::ValueRange range = ot::RangeOf(field);
  // For Text, the range's Max is a byte count and Min is not shown. Every other kind shows Min to
  // Max.
  if (field.Kind == ot::FieldKind::Text)
    return where + QStringLiteral("\n原样保存: 最多 %1 字节的文字").arg(range.Max);
  return where + QStringLiteral("\n原样保存: %1 到 %2").arg(range.Min).arg(range.Max);
}

// cell.size() counts code page 936 bytes, not characters. A two-character Chinese cell reads as 4
// bytes against field.Width.
QString MarkTip(const ot::Field& field, const std::string& cell, const ot::CellStore& store) {
  if (field.IsNumber()) {
    if (store.Kind == ot::StoreKind::Refused)
      return QStringLiteral("'%1' 不是有效的整数 (十进制, 或 $、0x 开头的十六进制, 在 -2147483648 到 "
                            "2147483647 之间): 保存时会在这里停下")
          .arg(Decode(cell));
    return QStringLiteral("将保存为 %1").arg(Utf8(store.Stored));
  }
  if (store.Kind == ot::StoreKind::Refused)
    return QStringLiteral("文字有 %1 字节, 超过了最多能存放的 %2 字节: 无法保存")
        .arg(cell.size())
        .arg(field.Width);
  return QStringLiteral("文字有 %1 字节, 字段只有 %2 字节: 将截断为 %3 字节保存")
      .arg(cell.size())
      .arg(field.Width)
      .arg(store.Stored.size());
}
