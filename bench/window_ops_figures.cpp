// SPDX-License-Identifier: GPL-3.0-or-later
// Window operation benchmarks on the largest item table, open on the item page of a
// 1920 x 1080 editor: replace all of one digit and its undo, a sort by a number column, a
// filter of it, select all and copy, paste back, and the list of the name column's distinct
// values that its filter box's button opens. Each runs the page's own command until the view
// has taken the change in and painted it; each baseline does the same work in the core alone,
// in the same run.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUndoStack>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "figures.h"
#include "window_bench.h"
#include "frame/cell_change.h"
#include "frame/grid_search.h"
#include "frame/gridtext.h"
#include "frame/schema.h"
#include "window/filter_row.h"
#include "window/find_bar.h"
#include "window/grid_model.h"
#include "window/main_form.h"
#include "window/table_page.h"
#include "window/texts.h"
#include "window/value_list.h"

namespace otbench {
namespace {

// The number column sorted and filtered: "掉落物品怪物等级", two bytes, values spread over
// the whole range.
constexpr int kNumberColumn = 3;
const char kDigit[] = "7";
const char kReplacement[] = "8";
// The figures, each measured with the other of its pair.
const char kReplaceAll[] = "window: replace all of one digit across the Kor 1.02B grid";
const char kUndo[] = "window: undo of that replace all";
const char kSort[] = "window: sort of the Kor 1.02B grid by a number column";
const char kFilter[] = "window: filter of the Kor 1.02B grid by \">100\" on that column";
const char kCopy[] = "window: select all and copy of the Kor 1.02B grid";
const char kPaste[] = "window: paste of that copy back onto it";
const char kValueList[] = "window: the name column's value list of the Kor 1.02B grid, open and painted";
const char kValueListPass[] = "window: that value list against one pass counting the column's values";
// The column whose value list is timed: the item names, the column with the most distinct
// values (nearly one per record) and the longest texts.
const char kNameTitle[] = "物品名称";
// Rounds of each window command and its baseline, taken in turn; the figure is the median of
// the rounds.
constexpr int kRuns = 9;

// Milliseconds of f, the median of `runs`; before, when given, runs untimed ahead of each.
double MedianMs(int runs, const std::function<void()>& f, const std::function<void()>& before = {}) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    if (before) before();
    const CpuTimer t;
    f();
    ms.push_back(t.ms());
  }
  return Median(ms);
}

// The editor with the Kor 1.02B item table open on the item page.
struct OpenEditor : ShownEditor {
  TablePage* page = nullptr;

  explicit OpenEditor(const std::string& file) : ShownEditor(file) {
    form.OpenBtnClick();
    page = form.tablePage(ot::kItemPage);
    if (!page || page->model()->recordCount() != Kor().Records) throw std::runtime_error("the item table did not open");
    Settle();
  }

  // What a user sees once the change is through: the grid painted and the events the change
  // posted handled (the other widgets' updates among them). The viewport is painted first,
  // so that the event loop does not paint it a second time.
  void Settle() {
    page->view()->viewport()->repaint();
    App().processEvents();
  }
  const ot::StringGrid& grid() const { return page->model()->grid(); }
};

std::vector<Figure> ReplaceFigures(OpenEditor& e) {
  auto* findEdit = e.form.findBar()->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
  auto* replaceEdit = e.form.findBar()->findChild<QLineEdit*>(QStringLiteral("ReplaceEdit"));
  auto* replaceAll = e.form.findBar()->findChild<QPushButton*>(QStringLiteral("ReplaceAllBtn"));
  if (!findEdit || !replaceEdit || !replaceAll) throw std::runtime_error("no find bar");
  findEdit->setText(QString::fromLatin1(kDigit));
  replaceEdit->setText(QString::fromLatin1(kReplacement));
  QUndoStack* stack = e.page->undoStack();
  // The core alone: the same replace on a copy of the grid, its changes written to it and
  // kept (as the history keeps them) until the next run; each run starts after a repaint,
  // as the window's does.
  ot::StringGrid copy = e.grid();
  std::vector<ot::CellChange> changes;
  std::vector<double> replaced, undone, core;
  for (int i = 0; i < kRuns; ++i) {
    CpuTimer t;
    replaceAll->click();
    e.Settle();
    replaced.push_back(t.ms());
    if (stack->count() != 1) throw std::runtime_error("replace all made no step");
    t.start();
    stack->undo();
    e.Settle();
    undone.push_back(t.ms());
    stack->clear();
    core.push_back(MedianMs(
        1,
        [&] {
          changes = ot::ReplaceAll(copy, kDigit, kReplacement, {});
          ot::ApplyCellChanges(copy, changes, false);
        },
        [&] {
          copy = e.grid();
          changes = {};
          e.Settle();  // as the window's replace, just after a repaint
        }));
  }
  return {FromRounds(kReplaceAll, replaced, core, 2.0, "ms"),
          FromRounds(kUndo, undone, core, 2.0, "ms")};
}

std::vector<Figure> SortFilterFigures(OpenEditor& e) {
  // The baselines start from the column's cells, as the view does: a std::stable_sort of
  // (value, row) pairs, each cell's text parsed once with std::from_chars (cells without a
  // number last), and one linear scan that parses each cell and keeps the rows above 100.
  const ot::StringGrid& grid = e.grid();
  struct Keyed {
    int64_t key;
    int row;
  };
  auto value = [&](int r) {
    const std::string_view cell = grid.Cells(kNumberColumn, r);
    int64_t v = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    return error == std::errc() && end == cell.data() + cell.size() ? std::optional<int64_t>(v) : std::nullopt;
  };
  std::vector<Keyed> keyed;
  std::vector<int> rows;
  keyed.reserve(static_cast<size_t>(grid.RowCount()));
  rows.reserve(static_cast<size_t>(grid.RowCount()));
  auto sortCore = [&] {
    keyed.clear();
    for (int r = 1; r < grid.RowCount(); ++r) keyed.push_back({value(r).value_or(INT64_MAX), r});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  };
  auto scanCore = [&] {
    rows.clear();
    for (int r = 1; r < grid.RowCount(); ++r)
      if (const auto v = value(r); v && *v > 100) rows.push_back(r);
  };
  // Sort and filter are timed until the views hold the rows they show (the model reset
  // handled by both views and their headers); the repaint that follows is a frame like any
  // other, which the scrolling figure measures against its floor. Each run of the window and
  // of its baseline starts just after a repaint, so that both find the cells as cold.
  FilterRow* filters = e.page->filterRow();
  std::vector<double> sorted, sortBase, filtered, scanBase;
  for (int i = 0; i < kRuns; ++i) {
    // A press on the column's title sorts ascending; two more bring the file's order back.
    e.Settle();
    CpuTimer t;
    e.page->cycleSort(kNumberColumn);
    sorted.push_back(t.ms());
    if (e.page->model()->sort().Order != ot::SortOrder::Ascending) throw std::runtime_error("no sort");
    e.page->cycleSort(kNumberColumn);
    e.page->cycleSort(kNumberColumn);
    e.Settle();
    t.start();
    sortCore();
    sortBase.push_back(t.ms());
    // What typing into the column's box does once the editor has laid out its own text.
    e.Settle();
    t.start();
    filters->setText(kNumberColumn, QStringLiteral(">100"));
    filtered.push_back(t.ms());
    if (e.page->model()->rowCount() == e.page->model()->recordCount()) throw std::runtime_error("no filter");
    e.page->clearFilters();
    e.Settle();
    t.start();
    scanCore();
    scanBase.push_back(t.ms());
  }
  return {FromRounds(kSort, sorted, sortBase, 3.0, "ms"),
          FromRounds(kFilter, filtered,
                     scanBase, 3.0, "ms")};
}

std::vector<Figure> ClipboardFigures(OpenEditor& e) {
  GridView* view = e.page->view();
  QUndoStack* stack = e.page->undoStack();
  // The core alone: the text write of the same cells (every column of the data rows, as the
  // copy writes them), and the read of the text the copy made.
  std::vector<int> all;
  for (int r = 1; r < e.grid().RowCount(); ++r) all.push_back(r);
  std::vector<double> copied, pasted, writeCore, readCore;
  QString text;
  for (int i = 0; i < kRuns; ++i) {
    // Each select all changes the selection, as a user's first one does.
    view->clearSelection();
    QGuiApplication::clipboard()->clear();
    e.Settle();
    CpuTimer t;
    view->selectAll();
    e.page->copyCells();
    e.Settle();
    copied.push_back(t.ms());
    text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) throw std::runtime_error("nothing was copied");
    t.start();
    e.page->pasteCells();
    e.Settle();
    pasted.push_back(t.ms());
    // Pasted back, the cells are what they were.
    if (stack->count() != 0) throw std::runtime_error("pasting the copy back changed cells");
    const std::string utf8 = text.toStdString();
    writeCore.push_back(MedianMs(1, [&] {
      const std::string out = ot::WriteCellsText(e.grid(), all, 0, e.grid().ColCount() - 1,
                                                 ot::GridFormat::Tsv, ot::GridEncoding::Utf8);
      if (out.size() != utf8.size()) throw std::runtime_error("the core wrote other text");
    }));
    readCore.push_back(MedianMs(1, [&] {
      const ot::GridRows rows = ot::ReadGridText(utf8, ot::GridFormat::Tsv, ot::GridEncoding::Utf8);
      if (rows.size() != all.size()) throw std::runtime_error("the core read other rows");
    }));
  }
  view->clearSelection();
  return {FromRounds(kCopy, copied, writeCore, 2.0, "ms"),
          FromRounds(kPaste, pasted, readCore, 2.0, "ms")};
}

std::vector<Figure> ValueListFigures(OpenEditor& e) {
  const ot::StringGrid& grid = e.grid();
  int col = -1;
  for (int c = 1; c < grid.ColCount(); ++c)
    if (Decode(grid.Cells(c, 0)) == QString::fromUtf8(kNameTitle)) col = c;
  if (col < 0) throw std::runtime_error("no name column");
  // The baseline: one pass over the column that counts each value's rows, the least any list
  // of distinct values with their counts must do.
  std::unordered_map<std::string_view, size_t> counts;
  auto onePass = [&] {
    counts.clear();
    for (int r = 1; r < grid.RowCount(); ++r) ++counts[grid.Cells(col, r)];
  };
  std::vector<double> opened, passed;
  // A few milliseconds a run: more runs than the other figures, so that the median holds
  // still from one make bench to the next.
  constexpr int kListRuns = 4 * kRuns + 1;
  for (int i = 0; i < kListRuns; ++i) {
    e.Settle();
    CpuTimer t;
    e.page->showValueList(col);
    auto* list = e.page->findChild<ValueList*>();
    if (!list) throw std::runtime_error("no value list opened");
    list->repaint();
    App().processEvents();
    opened.push_back(t.ms());
    if (list->model()->rowCount() < 2) throw std::runtime_error("the value list is nearly empty");
    // Closed unchosen; the page made it delete itself on close, which happens here, before
    // the next round looks for a list.
    const QPointer<ValueList> closed(list);
    list->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closed.data();
    e.Settle();
    t.start();
    onePass();
    passed.push_back(t.ms());
    if (counts.size() < 2) throw std::runtime_error("the pass found no values");
  }
  // Under 50 ms on its own; beside it, for reading, how it compares with the one pass.
  Figure open{kValueList, Median(opened), 0, 50.0, "ms"};
  Figure against = FromRounds(kValueListPass, opened, passed, 0, "ms");
  against.context = true;
  return {open, against};
}

}  // namespace

std::vector<Figure> WindowOperationFigures() {
  struct Part {
    const char* first;
    const char* second;
    std::vector<Figure> (*measure)(OpenEditor&);
  };
  const Part parts[] = {{kReplaceAll, kUndo, &ReplaceFigures},
                        {kSort, kFilter, &SortFilterFigures},
                        {kCopy, kPaste, &ClipboardFigures},
                        {kValueList, kValueListPass, &ValueListFigures}};
  std::unique_ptr<OpenEditor> editor;
  std::vector<Figure> figures;
  for (const Part& part : parts) {
    if (!Selected(part.first) && !Selected(part.second)) continue;
    if (!editor) {
      App();
      editor = std::make_unique<OpenEditor>(BenchTableFile(Kor()));
    }
    for (Figure& f : part.measure(*editor)) figures.push_back(std::move(f));
  }
  return figures;
}

}  // namespace otbench
