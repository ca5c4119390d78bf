// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/column_memory.h"

#include <QSettings>
#include <QStringList>

namespace {

const QString kWidths = QStringLiteral("/widths");
const QString kHidden = QStringLiteral("/hidden");
const QString kHex = QStringLiteral("/hex");

// A name as one part of a settings key: the group separators of QSettings replaced.
QString KeyPart(std::string_view name) {
  // The view is not nul-terminated, so its size is passed explicitly.
  QString part = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // A '/' or '\' in a file or layout name would open a settings subgroup; replacing it keeps the
  // name one part of the key. An empty name becomes "_" so the key never has an empty part.
  part.replace(u'/', u'_').replace(u'\\', u'_');
  return part.isEmpty() ? QStringLiteral("_") : part;
}

// The number an entry of a list holds, or -1 for one that is not a whole number from 0 on.
int NumberOf(const QString& text) {
  bool ok = false;
  // Surrounding blanks are dropped, so " 3" reads as 3. A failed parse or a negative number gives
  // -1, so "x" and "-2" are both left out.
  const int n = text.trimmed().toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

std::set<int> ColumnsOf(const QSettings& settings, const QString& key) {
  std::set<int> columns;
  // The set drops duplicate columns and keeps them in ascending order.
  for (const QString& entry : settings.value(key).toStringList())
    if (const int col = NumberOf(entry); col >= 0) columns.insert(col);
  return columns;
}

QStringList ListOf(const std::set<int>& columns) {
  QStringList list;
  for (int col : columns) list << QString::number(col);
  return list;
}

void Keep(QSettings& settings, const QString& key, const QStringList& list) {
  // An empty list removes its key rather than storing an empty value, so a choice undone leaves no
  // stale entry.
  if (list.isEmpty())
    settings.remove(key);
  else
    settings.setValue(key, list);
}

}  // namespace

QString ColumnsKey(std::string_view fileName, std::string_view layoutName) {
  return QStringLiteral("columns/") + KeyPart(fileName) + u'/' + KeyPart(layoutName);
}

ColumnChoices RememberedColumns(const QSettings& settings, const QString& key) {
  ColumnChoices choices;
  // Widths as "column:width".
  for (const QString& entry : settings.value(key + kWidths).toStringList()) {
    // "4:120" gives column 4 a width of 120. "4", "4:0" and "a:1:2" are skipped, since a width
    // must be above 0 and an entry must have exactly two parts.
    const QStringList pair = entry.split(u':');
    if (pair.size() != 2) continue;
    const int col = NumberOf(pair[0]), width = NumberOf(pair[1]);
    // A column listed twice keeps the width read last.
    if (col >= 0 && width > 0) choices.widths[col] = width;
  }
  choices.hidden = ColumnsOf(settings, key + kHidden);
  choices.hex = ColumnsOf(settings, key + kHex);
  return choices;
}

void RememberColumns(QSettings& settings, const QString& key, const ColumnChoices& choices) {
  if (choices.empty()) {
    // Removing KEY also removes its /widths, /hidden and /hex subkeys.
    settings.remove(key);
    return;
  }
  QStringList widths;
  // Written as "column:width", the same form RememberedColumns splits on ':'.
  for (const auto& [col, width] : choices.widths) widths << QStringLiteral("%1:%2").arg(col).arg(width);
  Keep(settings, key + kWidths, widths);
  Keep(settings, key + kHidden, ListOf(choices.hidden));
  Keep(settings, key + kHex, ListOf(choices.hex));
}
