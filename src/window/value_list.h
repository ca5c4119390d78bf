// SPDX-License-Identifier: GPL-3.0-or-later
// The list a filter box's button opens, as a spreadsheet's autofilter: the column's distinct
// values with how many rows hold each, with check boxes; the rows kept are those whose cell
// is checked. A list model of its own rather than one item object per value, so that a
// column of 8,192 different names opens at once.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/grid_figures.h"

class QListView;
class QCheckBox;

class ValueListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  struct Entry {
    std::string value;  // code page 936
    QString shown;
    size_t count;
    bool checked;
  };
  explicit ValueListModel(std::vector<Entry> entries, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void setAllChecked(bool checked);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

class ValueList : public QDialog {
  Q_OBJECT

 public:
  // values: the column's distinct values; shown(value): how a value reads in the column;
  // chosen: the values chosen before (nullopt: every value).
  ValueList(const QString& title, const std::vector<ot::DistinctValue>& values,
            const std::function<QString(const std::string&)>& shown,
            const std::optional<std::vector<std::string>>& chosen, QWidget* parent = nullptr);
  ValueListModel* model() const { return model_; }
  // The values checked; nullopt when every value is (no filter).
  std::optional<std::vector<std::string>> chosen() const;

 private:
  ValueListModel* model_;
  QCheckBox* all_;
};
