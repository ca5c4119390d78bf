// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/value_list.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "window/named.h"

ValueListModel::ValueListModel(std::vector<Entry> entries, QObject* parent)
    : QAbstractListModel(parent), entries_(std::move(entries)) {}

int ValueListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent has no children, so views treat the model as a flat list.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ValueListModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the entry count before entries_ is indexed.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry& e = entries_[static_cast<size_t>(index.row())];
  // The display text is the shown text and the count, for example "长安  (12)". An empty shown text
  // reads "(空)" so that its row is not blank.
  if (role == Qt::DisplayRole)
    return QStringLiteral("%1  (%2)").arg(e.shown.isEmpty() ? QStringLiteral("(空)") : e.shown).arg(e.count);
  if (role == Qt::CheckStateRole) return e.checked ? Qt::Checked : Qt::Unchecked;
  return {};
}

bool ValueListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only the check state can be edited; the display text stays as it was built.
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  entries_[static_cast<size_t>(index.row())].checked = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ValueListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

// One dataChanged covers every row instead of one signal per row. It is skipped for an empty list,
// where index(rowCount() - 1) would be row −1.
void ValueListModel::setAllChecked(bool checked) {
  for (Entry& e : entries_) e.checked = checked;
  if (!entries_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

ValueList::ValueList(const QString& title, const std::vector<ot::DistinctValue>& values,
                     const std::function<QString(const std::string&)>& shown,
                     const std::optional<std::vector<std::string>>& chosen, QWidget* parent)
    : QDialog(parent) {
  Named(this, "ValueListPopup");
  setWindowTitle(QStringLiteral("按值筛选 - %1").arg(title));
  std::vector<ValueListModel::Entry> entries;
  entries.reserve(values.size());
  for (const ot::DistinctValue& v : values) {
    // With no earlier choice every value starts checked. Otherwise a value is checked only if it
    // is in chosen, found by a linear search for each value.
    const bool checked = !chosen || std::find(chosen->begin(), chosen->end(), v.Value) != chosen->end();
    entries.push_back({v.Value, shown(v.Value), v.Count, checked});
  }
  model_ = new ValueListModel(std::move(entries), this);
  auto* column = new QVBoxLayout(this);
  all_ = Named(new QCheckBox(QStringLiteral("全选 (%1 个值)").arg(values.size()), this), "ValueListAll");
  // The all box starts checked only when there was no earlier filter.
  all_->setChecked(!chosen);
  column->addWidget(all_);
  auto* list = Named(new QListView(this), "ValueList");
  list->setUniformItemSizes(true);  // the list lays out no row it does not show
  list->setModel(model_);
  column->addWidget(list, 1);
  // clicked, unlike toggled, fires only on a user's click, so setChecked on the box never reaches
  // the model.
  connect(all_, &QCheckBox::clicked, model_, &ValueListModel::setAllChecked);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Named(buttons->button(QDialogButtonBox::Ok), "ValueListOk");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  resize(300, 360);
}

// When every entry is checked, the result is nullopt, meaning no filter; an empty list gives
// nullopt as well. When none is checked, the result is an empty vector.
std::optional<std::vector<std::string>> ValueList::chosen() const {
  std::vector<std::string> out;
  bool all = true;
  for (const ValueListModel::Entry& e : model_->entries()) {
    if (e.checked)
      out.push_back(e.value);
    else
      all = false;
  }
  if (all) return std::nullopt;
  return out;
}
