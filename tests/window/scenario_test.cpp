// SPDX-License-Identifier: GPL-3.0-or-later
// The window used the way users use it: random steps over several tables and layouts (open a
// table, another layout of the same page, edit, paste, Delete, sort, filter, clear the
// filters, hide, hexadecimal, insert and delete entries, undo, redo, compare, save, export),
// each followed by checks against a grid this test keeps itself: every shown row has its
// record's number beside it and shows the cells expected, in the order the sort and filters
// ask for; Export Grid as CSV writes the expected cells; a save writes what ot-table apply
// makes of them. Seeded and replayable:
//   OT_SCENARIO_SEED=N OT_SCENARIO_STEPS=M ot-window-tests --gtest_filter='Scenario.*'
// A failure prints the seed and the steps that led to it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "support/support.h"
#include "window/filter_row.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/table_page.h"
#include "window_fixture.h"

namespace {

using wintest::Window;

using Grid = std::vector<std::vector<std::string>>;  // UTF-8; title row and column 0 included

// RFC 4180 text as rows of fields.
Grid ParseCsv(const std::string& text) {
  // The parse starts with one open row. A new row opens only after a CR LF that has more text
  // behind it, so a final CR LF leaves no empty row. Example: "a,b\r\nc" gives {{a,b},{c}} and
  // "a,b\r\n" gives {{a,b}}.
  Grid rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, commas and line breaks are kept as text. A doubled quote stands for one
      // quote, and a single quote closes the quoting.
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      ++i;
      if (i + 1 < text.size()) rows.emplace_back();
    } else {
      field += c;
    }
  }
  // Every line ends in CR LF; a text that does not ends in its last field.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) rows.back().push_back(std::move(field));
  if (rows.back().empty()) rows.pop_back();
  // An empty text returns one row holding one empty field, because the push above adds the empty
  // field.
  return rows;
}

// Converts the UTF-8 grid to QStrings and writes it with the shared wintest::Csv. The same text
// serves as the expected export and as the cells given to ot-table apply in SaveStep.
std::string Csv(const Grid& grid) {
  wintest::Cells cells;
  for (const auto& row : grid) {
    cells.emplace_back();
    for (const std::string& cell : row) cells.back().push_back(QString::fromStdString(cell));
  }
  return wintest::Csv(cells);
}

// A cell counts as a number only when std::stoll takes all of it. "12" gives 12, while "12a" and
// "" give nothing. A value outside long long throws out_of_range, which is caught here as no
// number.
std::optional<long long> Number(const std::string& cell) {
  if (cell.empty()) return std::nullopt;
  size_t used = 0;
  try {
    const long long v = std::stoll(cell, &used);
    if (used == cell.size()) return v;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Only cells whose decimal text comes back unchanged from std::to_string are rewritten, so "007"
// or "+5" stay as they are. Negatives show their magnitude after a minus sign. Example: "255"
// gives "0xFF" and "-1" gives "-0x1".
std::string Hex(const std::string& cell) {
  const std::optional<long long> v = Number(cell);
  if (!v || std::to_string(*v) != cell) return cell;
  std::ostringstream out;
  // The magnitude is taken in unsigned arithmetic, so even the smallest long long negates without
  // overflow.
  out << (*v < 0 ? "-0x" : "0x") << std::uppercase << std::hex
      << (*v < 0 ? 0ULL - static_cast<unsigned long long>(*v) : static_cast<unsigned long long>(*v));
  return out.str();
}

// A table file the scenario opens, and the grid ot-table dump shows for it.
struct TableFile {
  int page;
  std::string path;
  // The expected grid of the file, taken from ot-table dump before the window touches it. Open
  // restarts a page's history from it, and Compare uses it as the compared grid.
  Grid dump;
};

// A nonzero status fails the test, but whatever the CLI printed is still parsed and returned.
Grid Dump(const std::string& path) {
  const ottest::CliResult r = ottest::RunCli({"dump", path});
  EXPECT_EQ(r.status, 0) << r.err;
  return ParseCsv(r.out);
}

// A file of the layout, its bytes drawn from RANDOM, its text fields short ASCII words.
std::string LayoutBytes(const ot::TableUnit& unit, size_t layout, std::mt19937& random) {
  // The file size, record count, field places and scrambled region all come from the chosen
  // layout. Each file therefore has the shape that layout describes.
  const ot::RecordLayout& l = unit.Layouts()[layout];
  std::string plain(size_t(l.FileSize), '\0');
  // Six times in seven a byte gets a value below 40; otherwise it gets any value. Every byte draws
  // one or two numbers, so the files depend on the seed and on the order of calls.
  for (char& c : plain) c = static_cast<char>(random() % 7 == 0 ? random() : random() % 40);
  for (int r = 0; r < l.Records; ++r)
    for (const ot::Field& f : l.Fields) {
      if (f.Kind != ot::FieldKind::Text) continue;
      // The byte offset of field f in record r: the start of the records, plus r whole records,
      // plus the field's offset.
      const size_t at = size_t(l.RecordStart) + size_t(r) * size_t(l.RecordLength) + size_t(f.Offset);
      // Builds words such as "w17x3": a number below 50, then the record index mod 9. resize pads
      // the word with NUL to the field width or cuts it, so the replace overwrites exactly Width
      // bytes.
      std::string word = "w" + std::to_string(random() % 50) + "x" + std::to_string(r % 9);
      word.resize(size_t(f.Width), '\0');
      plain.replace(at, word.size(), word);
    }
  // The plain bytes are scrambled over the layout's scrambled region before they are written.
  return ottest::Scramble(plain, size_t(l.Scrambled.Start), size_t(l.Scrambled.Count),
                          size_t(l.Scrambled.RecordLength));
}

// Builds a message file with a header of 28 'h' bytes and ENTRIES entries. Each entry gets two
// random numbers, one below 300 and one below 16. Its text ends in the entry's index, so no two
// texts are equal.
std::string MessageBytes(std::mt19937& random, int entries) {
  ottest::MessageEntries list;
  for (int i = 0; i < entries; ++i)
    list.push_back({int(random() % 300), int(random() % 16), "m" + std::to_string(random() % 40) + "e" + std::to_string(i), 0});
  return ottest::MessageFileBytes(std::string(28, 'h'), list);
}

// What the test expects of one page.
struct PageModel {
  // history[0] is the file as opened. `at` must always equal the window's undo-stack index, which
  // Check asserts before anything else.
  std::vector<Grid> history;  // the grid after each step of the page's history
  size_t at = 0;              // the step shown
  std::string source;         // the file last opened or saved (what apply starts from)
  // Column numbers from 1 that the view is expected to hide or show in hexadecimal.
  std::set<int> hidden, hex;
  // The compared file's dump while a compare is active. Check expects a cell to be marked exactly
  // where the current grid differs from this one.
  std::optional<Grid> compared;
  // The rows shown, in order. The window chooses them anew on a sort, a filter, an Open, a
  // save and when entries come or go; an edit leaves them where they are, so that an edited
  // row does not jump away or vanish under the user's hands.
  std::vector<int> shown;
  // When true, the next Check recomputes `shown` from the filters and sort; Check then clears it.
  bool choose = true;
  Grid& grid() { return history[at]; }
};

class Scenario {
 public:
  // The generator is seeded once here. The files, the steps and their values all follow from the
  // seed, so a run replays exactly.
  Scenario(unsigned seed, int steps) : seed_(seed), steps_(steps), random_(seed) {}

  void Run() {
    MakeFiles();
    OpenFile(files_[0]);
    // The loop stops at the first failure, so the step log ends with the step that failed or with
    // the step whose Check failed.
    for (int step = 0; step < steps_ && !::testing::Test::HasFailure(); ++step) {
      Step();
      QCoreApplication::processEvents();
      if (!::testing::Test::HasFailure()) Check();
    }
    if (::testing::Test::HasFailure()) {
      // The log lists every Say made so far. Steps that were skipped appear in parentheses, so a
      // replay shows every choice the generator made.
      std::string replay = "seed " + std::to_string(seed_) + " failed after these steps:\n";
      for (size_t i = 0; i < done_.size(); ++i) replay += "  " + std::to_string(i + 1) + ". " + done_[i] + "\n";
      ADD_FAILURE() << replay << "replay: OT_SCENARIO_SEED=" << seed_
                    << " ot-window-tests --gtest_filter='Scenario.*'";
    }
  }

 private:
  // Returns 0 for n of zero or less without drawing, so an empty range shifts no later draw.
  int Pick(int n) { return n <= 0 ? 0 : int(random_() % unsigned(n)); }
  template <class... T>
  void Say(T&&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    done_.push_back(s.str());
  }

  // Makes six files: gate layout 0 twice (folders a and b), gate layout 1, skill layouts 0 and 1,
  // and one message file of 24 entries. Each file goes in its own folder under the table's file
  // name and is dumped at once. Reordering these calls changes what every seed produces.
  void MakeFiles() {
    const ot::TEditorState& state = w_.form.state();
    auto add = [&](int page, const std::string& folder, const std::string& bytes) {
      const ot::TableUnit* unit = state.UnitOfPage(page);
      std::filesystem::create_directories(dir_.File(folder));
      const std::string path = dir_.File(folder + "/" + std::string(unit->FileName()));
      ottest::WriteFile(path, bytes);
      files_.push_back({page, path, Dump(path)});
    };
    const ot::TableUnit& gate = *state.UnitOfPage(ot::kGatePage);
    const ot::TableUnit& skill = *state.UnitOfPage(ot::kSkillPage);
    add(ot::kGatePage, "a", LayoutBytes(gate, 0, random_));
    add(ot::kGatePage, "b", LayoutBytes(gate, 0, random_));
    add(ot::kGatePage, "c", LayoutBytes(gate, 1, random_));
    add(ot::kSkillPage, "a", LayoutBytes(skill, 0, random_));
    add(ot::kSkillPage, "c", LayoutBytes(skill, 1, random_));
    add(ot::kMessagePage, "a", MessageBytes(random_, 24));
  }

  // Both Page and Model follow the window's current page. Model returns null until a file of that
  // page has been opened. Step, Check and the step helpers dereference it, so the current page
  // must be one opened through OpenFile.
  TablePage* Page() { return w_.PageAt(w_.pages()->currentIndex()); }
  PageModel* Model() {
    const auto found = pages_.find(w_.pages()->currentIndex());
    return found == pages_.end() ? nullptr : &found->second;
  }

  void OpenFile(const TableFile& file) {
    Say("open ", file.path);
    // Discard answers any question about unsaved changes on the page being replaced, and the file
    // dialog gets the path. Any message shown during Open fails the check.
    w_.port.unsavedAnswers = {UnsavedAnswer::Discard};
    w_.port.answers = {file.path};
    w_.Find<QAction>("Open1")->trigger();
    EXPECT_TRUE(w_.port.messages.empty());
    w_.port.messages.clear();
    // The first Open of a page creates its model. A later Open resets the history, the source and
    // the compare to the new file.
    PageModel& m = pages_[file.page];
    m.history = {file.dump};
    m.at = 0;
    m.source = file.path;
    m.compared.reset();
    m.choose = true;
    // The view's settings last across Open where the column count stays: taken as they are.
    m.hidden.clear();
    m.hex.clear();
    // Columns from 1 are read back from the view, because the window keeps hidden and hexadecimal
    // settings across Open.
    for (int c = 1; c < Page()->model()->columnCount(); ++c) {
      if (Page()->view()->isColumnHidden(c)) m.hidden.insert(c);
      if (Page()->model()->isHexColumn(c)) m.hex.insert(c);
    }
    // If the window kept a compare open across the Open, the expected marks come from the file
    // last compared. With no matching file, compared stays empty.
    if (w_.PageAt(file.page)->compare().other()) m.compared = CompareGridOf(file);
  }

  // The dump of the compared file still in use after an Open (same table and layout).
  std::optional<Grid> CompareGridOf(const TableFile& opened) {
    for (const TableFile& f : files_)
      if (f.page == opened.page && f.path == compareFile_) return f.dump;
    return std::nullopt;
  }

  // A step that changed the grid: a new step of the history when the window made one.
  void Changed(const Grid& after, size_t stepsBefore) {
    // The window made a step only if its undo index moved. Example: with 4 grids and at 1 after
    // two undos, an edit cuts the history to 2 grids, appends AFTER and sets at to 2. This matches
    // a push on QUndoStack, which drops the undone commands.
    PageModel& m = *Model();
    const QUndoStack* stack = Page()->undoStack();
    if (size_t(stack->index()) == stepsBefore) return;  // a change that changed nothing
    m.history.resize(m.at + 1);
    m.history.push_back(after);
    m.at = m.history.size() - 1;
  }

  bool IsMessage() { return w_.pages()->currentIndex() == ot::kMessagePage; }

  // What a cell becomes when TEXT is written into it: the message length follows the text.
  void Write(Grid& g, int row, int col, const std::string& text) {
    // Fixed columns keep their value. On the message page, writing column 4 also sets column 3 to
    // the text's byte count. Example: "t12zz" sets column 3 to 5.
    if (Page()->model()->isFixedColumn(col)) return;
    g[size_t(row)][size_t(col)] = text;
    if (IsMessage() && col == 4) g[size_t(row)][3] = std::to_string(text.size());
  }

  // Number columns get 300, -1 or 70000 one time in eight each, and 0 to 199 otherwise. Other
  // columns get words such as "t7" or "t41zz".
  std::string RandomValue(int col) {
    if (!Page()->model()->isNumberColumn(col))
      return "t" + std::to_string(Pick(60)) + (Pick(3) == 0 ? "zz" : "");
    switch (Pick(8)) {
      case 0: return "300";
      case 1: return "-1";
      case 2: return "70000";
      default: return std::to_string(Pick(200));
    }
  }

  // A random shown data row (model row) and a column of the grid other than 0.
  int RandomRow() { return Pick(Page()->model()->rowCount()); }
  // columnCount counts column 0, so the result lies in 1 to columnCount - 1.
  int RandomColumn() { return 1 + Pick(Page()->model()->columnCount() - 1); }

  void Step() {
    // kind chooses the step on a scale of 100: open 6, type 24, paste 6, Delete 6, sort 8, filter
    // 7, clear filters 5, hide 4, hexadecimal 4, entries 6, undo 8, redo 5, compare 3, save 4,
    // export 4. A step that needs rows or the message page falls through to the next branch when
    // it can't run. Example: a typing step on an empty view becomes a sort, and an entry step off
    // the message page becomes an undo.
    const int kind = Pick(100);
    TablePage* page = Page();
    GridModel* model = page->model();
    PageModel& m = *Model();
    // The undo index before the step, so Changed can tell whether the window made a step.
    const size_t before = size_t(page->undoStack()->index());
    const int rows = model->rowCount();
    if (kind < 6) {
      OpenFile(files_[size_t(Pick(int(files_.size())))]);
    } else if (kind < 30 && rows > 0) {
      const int r = RandomRow(), c = RandomColumn();
      const std::string value = RandomValue(c);
      // Shown row r maps to its record row, which indexes the expected grid. setData then edits
      // the cell through the model.
      const int row = model->gridRow(r);
      Say("type '", value, "' into column ", c, " of record row ", row);
      Grid after = m.grid();
      Write(after, row, c, value);
      model->setData(model->index(r, c), QString::fromStdString(value));
      Changed(after, before);
    } else if (kind < 36 && rows > 0) {
      // A rectangle of shown rows, pasted over from the clipboard.
      const int r = RandomRow(), c = RandomColumn();
      // The rectangle is at most 3 by 3, clipped by the rows below r and the columns right of c.
      // Example: with 10 rows and r at 8, height is 1 or 2.
      const int height = 1 + Pick(std::min(3, rows - r)), width = 1 + Pick(std::min(3, model->columnCount() - c));
      // One hidden column in the span skips the whole paste, and the skip is logged.
      for (int k = c; k < c + width; ++k)
        if (m.hidden.count(k)) return Say("(no paste over a hidden column)");
      std::string tsv;
      Grid after = m.grid();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::string value = RandomValue(c + x);
          // Cells are joined by tabs and each row ends in a newline. Each value also goes through
          // Write, so fixed columns and message lengths follow the same rules as typing.
          tsv += (x ? "\t" : "") + value;
          Write(after, model->gridRow(r + y), c + x, value);
        }
        tsv += "\n";
      }
      Say("paste ", height, "x", width, " at shown row ", r, " column ", c, ": ", tsv);
      // Only the top-left cell is selected. The expected grid assumes the paste covers the
      // clipboard's rows and columns starting there.
      page->view()->setCurrentIndex(model->index(r, c));
      page->view()->selectionModel()->select(QItemSelection(model->index(r, c), model->index(r, c)),
                                            QItemSelectionModel::ClearAndSelect);
      QGuiApplication::clipboard()->setText(QString::fromStdString(tsv));
      w_.Find<QAction>("Paste1")->trigger();
      Changed(after, before);
    } else if (kind < 42 && rows > 0) {
      const int r = RandomRow(), c = RandomColumn();
      // The second corner lies up to 2 rows and 2 columns further on, clipped to the view.
      const int r2 = std::min(rows - 1, r + Pick(3)), c2 = std::min(model->columnCount() - 1, c + Pick(3));
      for (int k = c; k <= c2; ++k)
        if (m.hidden.count(k)) return Say("(no Delete over a hidden column)");
      Say("Delete shown rows ", r, "-", r2, ", columns ", c, "-", c2);
      Grid after = m.grid();
      for (int y = r; y <= r2; ++y)
        for (int x = c; x <= c2; ++x) Write(after, model->gridRow(y), x, model->isNumberColumn(x) ? "0" : "");
      page->view()->setCurrentIndex(model->index(r, c));
      page->view()->selectionModel()->select(QItemSelection(model->index(r, c), model->index(r2, c2)),
                                            QItemSelectionModel::ClearAndSelect);
      w_.Find<QAction>("Clear1")->trigger();
      Changed(after, before);
    } else if (kind < 50) {
      const int c = RandomColumn();
      Say("press the title of column ", c);
      // A new sort order reorders the rows, so the shown rows are chosen again.
      page->cycleSort(c);
      m.choose = true;
    } else if (kind < 57 && rows > 0) {
      const int c = RandomColumn();
      // The filter is built from a cell of a shown row, so at least that row passes. A number
      // column gets ">" and one less than the cell, e.g. "137" gives ">136", or ">4" when the cell
      // holds no number. Other columns use the cell's first two characters.
      const std::string cell = m.grid()[size_t(model->gridRow(RandomRow()))][size_t(c)];
      QString text;
      if (model->isNumberColumn(c))
        text = QStringLiteral(">%1").arg(Number(cell).value_or(5) - 1);
      else
        text = QString::fromStdString(cell.substr(0, std::min<size_t>(cell.size(), 2)));
      Say("filter column ", c, " by '", text.toStdString(), "'");
      // Rows are chosen again only when the filter text changes. Setting the same text again
      // leaves them where they are.
      m.choose = m.choose || page->filterRow()->text(c) != text;
      page->filterRow()->setText(c, text);
    } else if (kind < 62) {
      Say("Edit > Clear All Filters");
      w_.Find<QAction>("ClearFilters1")->trigger();
      m.choose = true;
    } else if (kind < 66) {
      const int c = RandomColumn();
      const bool hide = !m.hidden.count(c);
      Say(hide ? "hide" : "show", " column ", c);
      page->setColumnHidden(c, hide);
      if (hide) m.hidden.insert(c);
      else m.hidden.erase(c);
    } else if (kind < 70) {
      const int c = RandomColumn();
      // Hexadecimal applies only to number columns; any other column skips the step.
      if (!model->isNumberColumn(c)) return Say("(column ", c, " holds no numbers)");
      const bool hex = !m.hex.count(c);
      Say(hex ? "hexadecimal" : "decimal", " column ", c);
      page->setHexColumn(c, hex);
      if (hex) m.hex.insert(c);
      else m.hex.erase(c);
    } else if (kind < 76 && IsMessage()) {
      InsertOrDelete(rows, before);
    } else if (kind < 84) {
      Say("undo");
      w_.Find<QAction>("Undo1")->trigger();
      // Undo at the oldest step changes nothing in the model. Undoing an edit leaves rows in
      // place, but undoing an insert or delete changes the row count, so rows are chosen again
      // only when the counts differ.
      if (m.at > 0) {
        --m.at;
        m.choose = m.choose || m.grid().size() != m.history[m.at + 1].size();
      }
    } else if (kind < 89) {
      Say("redo");
      w_.Find<QAction>("Redo1")->trigger();
      // Same rule as undo: redo past the newest step does nothing, and rows are chosen again only
      // when the row count changes.
      if (m.at + 1 < m.history.size()) {
        ++m.at;
        m.choose = m.choose || m.grid().size() != m.history[m.at - 1].size();
      }
    } else if (kind < 92) {
      CompareStep();
    } else if (kind < 96) {
      SaveStep();
    } else {
      ExportStep();
    }
  }

  void InsertOrDelete(int rows, size_t before) {
    TablePage* page = Page();
    GridModel* model = page->model();
    PageModel& m = *Model();
    Grid after = m.grid();
    // When no rows are shown, or half the time otherwise, an entry is inserted. Otherwise the
    // entries of up to three consecutive shown rows are deleted.
    if (rows == 0 || Pick(2) == 0) {
      const int r = rows ? RandomRow() : -1;
      const bool below = Pick(2) == 1;
      // The insert position in the expected grid is before or after the record of shown row r, or
      // at the end when no row is shown. Example: shown row 2 on record 5, inserting after, gives
      // 6.
      const int row = r >= 0 ? model->gridRow(r) + (below ? 1 : 0) : int(after.size());
      Say("insert an entry ", below ? "after" : "before", " shown row ", r, " (record row ", row, ")");
      // Making that record's cell current tells insertEntry where to insert. With no rows shown,
      // the current index is cleared instead.
      if (r >= 0) page->showCell(1, model->gridRow(r));
      else page->view()->selectionModel()->clearCurrentIndex();
      // A new entry has five cells: the record number (set below), three zeros and empty text.
      after.insert(after.begin() + row, {"", "0", "0", "0", ""});
      page->insertEntry(below);
    } else {
      const int r = RandomRow(), r2 = std::min(rows - 1, r + Pick(3));
      std::vector<int> gone;
      for (int y = r; y <= r2; ++y) gone.push_back(model->gridRow(y));
      // Records are erased from the highest down, so each erase leaves the lower positions valid.
      std::sort(gone.rbegin(), gone.rend());
      Say("delete the entries of shown rows ", r, "-", r2);
      for (int row : gone) after.erase(after.begin() + row);
      page->view()->setCurrentIndex(model->index(r, 1));
      // The selection spans columns 1 to 4 of the chosen shown rows.
      page->view()->selectionModel()->select(QItemSelection(model->index(r, 1), model->index(r2, 4)),
                                            QItemSelectionModel::ClearAndSelect);
      page->deleteEntries();
    }
    // Column 0 holds record numbers 1 to n, renumbered after every insert or delete.
    for (size_t row = 1; row < after.size(); ++row) after[row][0] = std::to_string(row);
    Changed(after, before);
    m.choose = true;
  }

  void CompareStep() {
    const int pageIndex = w_.pages()->currentIndex();
    PageModel& m = *Model();
    // With a compare active, half the time the step ends it instead.
    if (m.compared && Pick(2) == 0) {
      Say("File > End compare");
      w_.Find<QAction>("EndCompare1")->trigger();
      m.compared.reset();
      return;
    }
    // Another file of the table and layout shown (gate a and b), as the window asks.
    for (const TableFile& f : files_) {
      if (f.page != pageIndex || f.path == m.source || f.dump[0] != m.grid()[0] ||
          f.dump.size() != m.grid().size() || pageIndex == ot::kMessagePage)
        continue;
      Say("File > Compare with ", f.path);
      w_.port.answers = {f.path};
      w_.Find<QAction>("CompareWith1")->trigger();
      EXPECT_TRUE(w_.port.messages.empty());
      w_.port.messages.clear();
      m.compared = f.dump;
      // Remembered so that a later Open of the same page can find the compared file's dump.
      compareFile_ = f.path;
      return;
    }
    Say("(nothing to compare with)");
  }

  void SaveStep() {
    PageModel& m = *Model();
    const std::string source = m.source;
    // Each save gets a new numbered name with the source's extension. The apply output reuses one
    // name.
    const std::string ext = source.substr(source.rfind('.'));
    const std::string saved = dir_.File("saved" + std::to_string(++saves_) + ext);
    Say("save as ", saved);
    w_.port.answers = {saved};
    w_.Find<QAction>("Save1")->trigger();
    // The message after << is built only when the expectation fails.
    EXPECT_TRUE(w_.port.errors.empty()) << w_.port.errors.front().toStdString();
    EXPECT_TRUE(w_.port.questions.empty()) << w_.port.questions.front().first.toStdString();
    // The expected grid goes to ot-table apply on the file last opened or saved. The window's save
    // must equal apply's output byte for byte.
    ottest::WriteFile(dir_.File("expected.csv"), Csv(m.grid()));
    const std::string cli = dir_.File("cli" + ext);
    const ottest::CliResult r = ottest::RunCli({"apply", source, dir_.File("expected.csv"), "-o", cli});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ottest::ReadFile(saved) == ottest::ReadFile(cli)) << "the save differs from ot-table apply";
    // The save becomes the base for the next apply, and rows are chosen again.
    m.source = saved;
    m.choose = true;
  }

  void ExportStep() {
    const std::string csv = dir_.File("export" + std::to_string(++exports_) + ".csv");
    Say("File > Export Grid as CSV to ", csv);
    w_.port.answers = {csv};
    w_.Find<QAction>("ExportCsv1")->trigger();
    EXPECT_TRUE(w_.port.errors.empty());
    // The export must match the whole expected grid in file order and in decimal. Filters, sort,
    // hidden columns and hexadecimal settings do not change it.
    EXPECT_EQ(ottest::ReadFile(csv), Csv(Model()->grid()));
  }

  // The rows the filters leave, in the sort's order, computed from the expected grid.
  std::vector<int> ExpectedRows(const Grid& g) {
    // Record rows from 1 pass when every filter passes. In a number column, ">N" means greater
    // than N; any other text means the cell contains it. Example: ">136" passes 137 and fails
    // "abc".
    GridModel* model = Page()->model();
    std::vector<int> rows;
    for (size_t r = 1; r < g.size(); ++r) {
      bool passes = true;
      for (const ot::ColumnFilter& f : model->filters()) {
        const std::string& cell = g[r][size_t(f.Col)];
        if (f.NumberColumn && f.Text.size() > 1 && f.Text[0] == '>') {
          const std::optional<long long> v = Number(cell);
          passes = passes && v && *v > std::stoll(f.Text.substr(1));
        } else {
          passes = passes && cell.find(f.Text) != std::string::npos;
        }
      }
      if (passes) rows.push_back(int(r));
    }
    const ot::SortKey sort = model->sort();
    // File order keeps records as numbered. Otherwise a stable sort keeps ties in record order.
    if (sort.Order == ot::SortOrder::File) return rows;
    const size_t c = size_t(sort.Col);
    auto less = [&](int a, int b) {
      if (sort.Numeric) {
        const std::optional<long long> x = Number(g[size_t(a)][c]), y = Number(g[size_t(b)][c]);
        // In a numeric sort, cells without a number come after all numbers in both directions, and
        // two such cells tie.
        if (!x || !y) return x.has_value() && !y.has_value();  // cells without a number last
        return sort.Order == ot::SortOrder::Ascending ? *x < *y : *x > *y;
      }
      // Text compares byte by byte on the UTF-8.
      return sort.Order == ot::SortOrder::Ascending ? g[size_t(a)][c] < g[size_t(b)][c]
                                                    : g[size_t(a)][c] > g[size_t(b)][c];
    };
    std::stable_sort(rows.begin(), rows.end(), less);
    return rows;
  }

  void Check() {
    TablePage* page = Page();
    GridModel* model = page->model();
    PageModel& m = *Model();
    const Grid& g = m.grid();
    // The history's place is checked before anything else, because every other check reads the
    // grid at `at`.
    ASSERT_EQ(size_t(page->undoStack()->index()), m.at) << "the history's place";
    ASSERT_EQ(model->columnCount(), int(g[0].size()));
    // Rows are kept from the last Check unless a step set choose. An edited row therefore stays
    // shown even when the filter would now drop it.
    if (m.choose) m.shown = ExpectedRows(g);
    m.choose = false;
    const std::vector<int>& rows = m.shown;
    std::vector<int> shown;
    for (int r = 0; r < model->rowCount(); ++r) shown.push_back(model->gridRow(r));
    ASSERT_EQ(shown, rows) << "the rows shown";
    for (int r = 0; r < model->rowCount(); ++r)
      for (int c = 0; c < model->columnCount(); ++c) {
        const std::string& cell = g[size_t(rows[size_t(r)])][size_t(c)];
        // Hexadecimal columns are expected in Hex form; other cells are expected as stored.
        const std::string want = m.hex.count(c) ? Hex(cell) : cell;
        ASSERT_EQ(model->index(r, c).data().toString().toStdString(), want)
            << "shown row " << r << " (record row " << rows[size_t(r)] << "), column " << c;
        if (m.compared && c >= 1) {
          // With a compare active, a data cell's mark must be set exactly when the expected cell
          // differs from the compared file's cell of the same record.
          ASSERT_EQ(model->differsFromCompared(c, rows[size_t(r)]),
                    (*m.compared)[size_t(rows[size_t(r)])][size_t(c)] != cell)
              << "compare mark of record row " << rows[size_t(r)] << ", column " << c;
        }
      }
    for (int c = 1; c < model->columnCount(); ++c)
      ASSERT_EQ(page->view()->isColumnHidden(c), m.hidden.count(c) == 1) << "column " << c << " hidden";
    wintest::ExpectNumbersBesideTheirRows(page->view());
  }

  const unsigned seed_;
  const int steps_;
  std::mt19937 random_;
  // dir_ is declared before w_, so the window is destroyed before the folder that holds its files.
  ottest::TempDir dir_;
  Window w_;
  std::vector<TableFile> files_;
  std::map<int, PageModel> pages_;
  // Kept after End compare, since OpenFile only looks it up when the window still has a compare.
  std::string compareFile_;
  std::vector<std::string> done_;
  // Counters that give each save and each export a fresh file name.
  int saves_ = 0;
  int exports_ = 0;
};

// An unset or empty variable gives the fallback. Other text goes through strtoul, so text with no
// leading digits gives 0.
unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* value = std::getenv(name);
  return value && *value ? unsigned(std::strtoul(value, nullptr, 10)) : fallback;
}

TEST(Scenario, RandomStepsKeepTheWindowTrueToItsGrid) {
  // The default is seed 25 and 200 steps; the environment variables replay a run that Run
  // reported.
  const unsigned seed = FromEnvironment("OT_SCENARIO_SEED", 25);
  const int steps = int(FromEnvironment("OT_SCENARIO_STEPS", 200));
  Scenario(seed, steps).Run();
}

}  // namespace
