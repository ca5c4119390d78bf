// SPDX-License-Identifier: GPL-3.0-or-later
// One table page of the window: its grid view and model, its undo history, its edit boxes
// and "修正" button, its column widths, find and replace in its grid, and its compare with
// another file. The main window routes each action to the page in front; the page reports
// back through signals (a status message, a change of its unsaved state, of its current
// cell, of its compare) and asks the user only through the window's port.
#pragma once

#include <QHash>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/cell_change.h"
#include "frame/cell_fill.h"
#include "frame/editor_state.h"
#include "frame/grid_search.h"
#include "frame/grid_figures.h"
#include "frame/gridtext.h"
#include "frame/references.h"
#include "frame/row_view.h"
#include "window/cell_list_dock.h"
#include "window/grid_history.h"
#include "window/grid_view.h"
#include "window/page_actions.h"
#include "window/page_compare.h"
#include "window/qt_port.h"

class GridModel;
class QLineEdit;
class FilterRow;
class QAction;
class QMenu;
class QPushButton;
class QSettings;
class QUndoGroup;
class QUndoStack;
class QVBoxLayout;
class RecordPanel;
class WindowPort;

// What the window's design says about a page: its tab sheet, caption and grid.
struct PageDesign {
  const char* sheet;
  const char* caption;
  const char* grid;  // nullptr: the About page
  ColumnWidths widths;
  bool editable;
  bool rangeSelection;
  bool tabMovesBetweenCells;
};
const PageDesign& PageDesignOf(int page);

class TablePage : public Page {
  Q_OBJECT

 public:
  TablePage(ot::TEditorState& state, int page, QUndoGroup* history, QWidget* parent = nullptr);
  ~TablePage() override;

  int index() const { return page_; }
  GridView* view() const { return view_; }
  GridModel* model() const;
  QUndoStack* undoStack() const { return stack_; }
  // Changes not saved since the table was opened or saved: the history is not clean.
  bool isModified() const;
  bool editable() const;
  // A file of the page's table was opened: its cells are checked and its columns sized.
  bool opened() const { return opened_; }
  // The page's file: the one opened, or saved to since (a path, as the file system names
  // it); empty before either.
  const QString& file() const { return file_; }
  void setFile(const QString& path);
  // What the save dialog shows for the page's table: its file, and the filter of its table.
  DialogChoice saveChoice() const;
  // Whether Open would take PATH for the page's table: its extension is the table's.
  bool recognisedAsTable(const std::string& path) const;

  // Shows the state: the grid, the marks, the edit boxes and the buttons.
  void refreshFromState();
  // After Open put a table on the page: its history starts afresh, its columns take the
  // widths of the layout shown.
  void startAfresh();
  // After a save of the page: what is there now is what the file holds.
  void markSaved();
  // The record of the file last opened or saved that data row ROW shows (the unit's row of
  // it), 0 for an entry added since; on a table of fixed records, ROW itself.
  int recordOf(int row) const;
  // Shows in PANEL the current row's record (the first row's when none is current), and the
  // compared file's record paired with it.
  void inspect(RecordPanel& panel) const;
  // The port through which the page asks the user (a file to compare with); not owned.
  void setPort(WindowPort* port) { port_ = port; }
  // Ends an edit in place, keeping what was typed.
  void commitEdit();
  // The current cell (core grid numbers), or (-1, -1).
  ot::CellPos currentCell() const;
  // Makes core cell (col, row) current and shows it.
  void showCell(int col, int row);
  // Shows core cell (col, row) and gives the grid the focus.
  void focusCell(int col, int row);
  // Shows core cell (col, row) when the filters leave its row, else says they hide it.
  void goToCell(int col, int row);
  // Shows core cell (col, row) with its row selected, the filters cleared when they hide it,
  // and gives the grid the focus.
  void revealCell(int col, int row);
  // The window's actions that act on the grid with the focus (copy, paste, clear).
  void setGridActions(const QList<QAction*>& actions);
  // The rows the filters leave, and the records of the grid.
  int shownRowCount() const;
  int recordCount() const;

  // The window's actions on this page: each is done, or the status bar says why not.
  void perform(PageAction action, const FindRequest& request) override;
  // Every action (each says something on every table page), but the compare's steps and end
  // only while the page is compared.
  PageActions enabledActions() const override;
  // The cells shown that the find bar's text matches; -1 for a regular expression that is
  // not valid.
  int matchCount(const FindRequest& request) const override;
  // A list dock's rows for CELLS: the record as column 0 shows it, the column, its title, the
  // cell's text, and with OTHER the compared file's text of the paired record.
  std::vector<ListedCell> listCells(const std::vector<ot::CellPos>& cells, bool other) const;

  // Applies changes as one step of the history; changes that change nothing are dropped.
  void pushChanges(std::vector<ot::CellChange> changes, const QString& text);
  // Runs a "修正" command whose remembered cell lies on this page, after checking that the
  // page's edit box holds text code page 936 can hold.
  void runCorrection(const ot::RememberedCell& cell, void (*command)(ot::TEditorState&));
  // Runs the "修正" command that writes into this page's remembered cell (the text and slide
  // pages); the other pages have none.
  void correct();

  // The Edit menu on this page.
  void copyCells();
  void pasteCells();
  void clearCells();
  // Finds TEXT from the current cell on and shows the cell found; false when none.
  bool find(const QString& text, ot::SearchOptions options, bool forward);
  // Replaces in the current cell when it matches, then finds the next match.
  void replace(const QString& text, const std::string& replacement, ot::SearchOptions options);
  void replaceAll(const QString& text, const std::string& replacement, ot::SearchOptions options);
  // Shows the next (or previous) cell that Save would refuse or store other than typed, in
  // row-major order from the current cell, wrapping round; false when there is none.
  bool goToMark(bool forward);
  // A press on column COL's title: ascending, descending, then file order again.
  void cycleSort(int col);
  // The filter boxes above the grid; clears every filter box.
  FilterRow* filterRow() const { return filterRow_; }
  void clearFilters();
  // Columns shown or hidden (column 0 always stays), and number columns in hexadecimal;
  // nothing of it is saved in the table. The item page hides the columns titled "unknown".
  void setColumnHidden(int col, bool hidden);
  void showAllColumns();
  void hideUnnamedColumns();
  void setHexColumn(int col, bool hex);
  // View › Reset Columns: every column shown, in decimal, at the width the page gives it;
  // what was remembered of the layout's columns is forgotten.
  void resetColumns();
  // Where the page remembers, per layout, the widths the user gave columns, the columns
  // hidden and those in hexadecimal (not owned; nullptr: nothing is remembered). A layout
  // opened takes what is remembered of it.
  void setSettings(QSettings* settings) { settings_ = settings; }
  // Keeps the column choices of the layout shown in the settings.
  void rememberColumns() const;
  // The title row's context menu for column COL (the caller shows and deletes it).
  QMenu* titleMenu(int col);
  // The message grid's context menu of entries (the caller shows and deletes it).
  QMenu* entryMenu();
  // Whether entries may be inserted and deleted (the message page; a fixed-record table's
  // record count belongs to its layout).
  bool variableRows() const;
  // A blank entry before or after the current one (or at the end), made current; the
  // selected entries deleted. Each is one step of the history.
  void insertEntry(bool after);
  void deleteEntries();
  // "显示 123 / 8192 行": the rows the filters leave, of the records.
  QString shownRowsText() const;

  // Spreadsheet commands (page_spreadsheet.cpp), each one step of the history over the
  // records under the selected cells, whatever the sort and filter; each refuses, with a
  // status message, on a grid that cannot be edited in place.
  // The first selected row copied down the selection (a single row: the row shown above it
  // copied into it), or the first selected column to the right (the same with the column to
  // the left).
  void fillDown();
  void fillRight();
  // The selected rows of each selected number column filled with start, start + step, ...;
  // start and step typed in decimal or hexadecimal. The text of the first selected cell as
  // the series dialog proposes it, and whether its column shows hexadecimal.
  void fillSeries(const QString& start, const QString& step);
  QString seriesProposal(bool* hex) const;
  // "记录 5 · 文件第 6 行 · 名称": the current cell's record, its row in the file and its
  // column title; empty without a current cell.
  QString whereText() const;
  // For selected number cells "计数 3  求和 60  最小 10  最大 30", else the cells selected.
  QString figuresText() const;
  // A test of cells for the find bar's text: find's own matching, or with regex a
  // QRegularExpression over the decoded text (whole cell: the whole text must match). nullopt
  // for an expression that is not valid (ERROR says why) or an empty text.
  static std::optional<ot::CellPredicate> cellMatcher(const QString& text, ot::SearchOptions options,
                                                      bool regex, QString* error = nullptr);
  // Every shown data cell that matches, row by row as shown, each row's columns as shown.
  std::vector<ot::CellPos> findAll(const ot::CellPredicate& matches) const;
  // Shows the next (previous) match after the current cell in the view's order, wrapping.
  bool findMatching(const ot::CellPredicate& matches, bool forward);
  // F2 and the grid's context menu: a text cell opens in the long-text editor (its field's
  // byte budget shown), any other cell is edited in place. The editor's text is written
  // back as one step when accepted.
  void editLongText();
  // The list of column COL's distinct values with their counts (the filter box's button);
  // the values checked become the column's filter, which its box names.
  void showValueList(int col);
  // The compare's differences in the rows and columns shown, row by row as shown; empty
  // without a compare.
  std::vector<ot::CellPos> shownDifferences() const;
  // "采用对方的值": the compared file's values for the differing cells of the current cell,
  // the selection, the current record, or every difference shown, as one step.
  enum class TakeScope { Cell, Selection, Record, Shown };
  void takeOtherValues(TakeScope scope);
  // View › Freeze Columns Up to Here: the columns up to the current one stay in sight while the others
  // scroll; unfreezeColumns leaves the number column alone frozen again.
  void freezeColumns();
  void unfreezeColumns();
  // The selected cells (core numbers), row by row as shown.
  std::vector<ot::CellPos> selectedCells() const;
  // File › "Compare with…" and "End compare", and the steps to the next and previous
  // difference (F7, Shift+F7).
  const PageCompare& compare() const { return compare_; }
  void compareWith();
  void endCompare();
  void stepToDifference(bool forward);

  // Replaces the data cells by the cells of CSV text, as one step; throws DataError for
  // malformed text or rows of another shape, and std::bad_alloc, before any cell changes.
  void importText(std::string_view csv, const QString& text);
  // The grid as CSV text (UTF-8).
  std::string csvText() const;
  // The grid as a spreadsheet workbook (xlsx): text columns as text cells, number columns as
  // numbers; throws DataError for a cell that is not valid code page 936.
  std::string workbook() const;
  // Replaces the data cells by the cells of a workbook's first sheet, as one step; throws
  // DataError (a number in a text column, a fraction, not a workbook) before any cell changes.
  void importWorkbook(std::string_view bytes, const QString& text);

 signals:
  // The rows shown changed (a sort, a filter, rows added or removed).
  void rowsShownChanged();
  void modifiedChanged();
  // The page's file changed (an Open, a save under a name).
  void fileChanged();
  void currentCellChanged();
  // Cells of the grid changed (an edit, an undo, a command).
  void cellsChanged();
  // The selection changed.
  void selectionChanged();
  // A "修正" button was pressed; the page named holds the cell it writes.
  void correctionRequested(int targetPage);
  // The message page's companion editor button.
  void companionRequested();
  // The compare started or ended, or the number of cells that differ may have changed.
  void compareChanged();
  // The cells of the open tables that name record ROW of this page (NUMBER its column 0).
  void referrersFound(const QString& number, int row, const std::vector<ot::PageCell>& cells);
  // A reference was followed from cell FROM of this page to the record at TO.
  void referenceFollowed(const ot::PageCell& from, const ot::PageCell& to);
  // "全部查找" found CELLS (row by row as shown), which TITLE names.
  void cellsFound(const QString& title, const std::vector<ot::CellPos>& cells);

 private:
  struct EditLink;
  // Go to row: asks for a record's number and shows its row.
  void goToRow();
  // The record cell (col, row) names, followed; or the status bar says why not.
  void followReference(int col, int row);
  // Shift+F12 on the current record: referrersFound, or the status bar says there are none.
  void findReferrers();
  // Replace and replace all with the find bar's texts, once the page may be edited and the
  // replacement fits code page 936.
  void replaceFrom(const FindRequest& request, bool all);
  // Find next and previous, and "全部查找", with the find bar's request: the test of cells
  // it makes, or nullopt with the reason said (an empty text: the find bar is wanted).
  std::optional<ot::CellPredicate> matcherOf(const FindRequest& request);
  void findFrom(const FindRequest& request, bool forward);
  void findAllFrom(const FindRequest& request);
  // Fill Series: the start and step asked for, proposed from the current cell.
  void askSeries();
  // A spreadsheet interchange of the grid (CSV text, an xlsx workbook).
  struct Interchange;
  static const Interchange kCsv;
  static const Interchange kSheet;
  // File › Export Grid as … and Import Grid from …: the grid written to the file chosen, or
  // the file chosen read back into it as one step.
  void exportGrid(const Interchange& form);
  void importGrid(const Interchange& form);
  // Whether the grid may be edited; else the status bar says it may not.
  bool mayEdit();
  struct ButtonLink {
    ot::Button* button;
    QPushButton* widget;
  };

  void buildGrid();
  // Runs `apply` on the state (it replaces the page's data cells, or throws before it changes
  // any), then makes what changed one step of the history.
  void importCells(const std::function<void()>& apply, const QString& text);
  // The filter boxes above the grid, one per column, kept under their titles.
  FilterRow* buildFilterRow();
  void placeFilterBoxes();
  void applyFilters();
  // The view's order (File: the file's), shown by the sort arrow of both title rows.
  void setSort(ot::SortKey key);
  // After the rows shown were chosen anew: CELL (core numbers) stays current when shown.
  void keepCell(ot::CellPos cell);
  // The page's layout, `spacing` between its rows: the filter row and the grid first.
  QVBoxLayout* pageLayout(int spacing);
  void buildBottomRow();
  void buildFilterControls();
  void buildMessageControls();
  QLineEdit* linkEdit(const char* name, QWidget* parent, bool readOnly = false);
  QPushButton* linkModButton(const char* name, ot::Button* button, int targetPage,
                             QWidget* parent);
  void onEditTyped(EditLink& link, const QString& text);
  void searchMessages(bool forward);
  // Empties the cells of the columns the layout lacks and sets every length to its text's.
  void settleFixedCells(ot::StringGrid& grid) const;
  // Gives the model the fields of the layout shown; a new layout sizes the columns.
  void updateFields();
  void sizeColumns();
  void fitTextColumns();
  // Number column COL at least WIDTH wide (a width the user gave it grows with it).
  void widenNumbers(int col, int width);
  // The choices remembered of the layout shown, as far as they fit its columns.
  void restoreColumns();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The widths number columns COLS need to show whole the widest value each one's field holds
  // and the widest of ROWS' cells (all rows when ROWS is null), in the form each column shows.
  // FROMFILE: the cells are as Open wrote them, every number a value of its field and every
  // length one its bytes hold (a test of every layout holds Open to it): no cell is read.
  std::vector<int> numbersWidths(const std::vector<int>& cols, const std::vector<int>* rows,
                                 bool fromFile = false) const;
  // Widens the number columns whose cells the changes wrote where a number would be cut.
  void fitNumbers(const std::vector<ot::CellChange>& changes);
  // The selected block as the view shows it (data columns shown, core rows in view order);
  // extend: a single row (down) or column (right) takes in the one shown before it. nullopt,
  // with a status message, when the selection is not one block or the grid is read-only.
  std::optional<ot::CellBlock> fillBlock(bool down, bool extend);
  // The width a cell needs to show TEXT whole in the view's font.
  int cellWidth(const QString& text) const;

  ot::TEditorState& state_;
  const int page_;
  WindowPort* port_ = nullptr;
  PageCompare compare_;
  GridView* view_ = nullptr;
  QUndoStack* stack_ = nullptr;
  std::vector<std::unique_ptr<EditLink>> edits_;
  std::vector<ButtonLink> buttons_;
  FilterRow* filterRow_ = nullptr;
  RowRecords rowRecords_;  // the message entries' records, as entries move
  QString file_;
  bool opened_ = false;
  int sizedLayout_ = -1;  // the layout the column widths were set for
  int columnsFor_ = -1;   // the column count the column state was set for
  // Values chosen from a column's list: the text its box shows for them, and the values.
  struct ValueChoice {
    QString text;
    std::vector<std::string> values;
  };
  std::map<int, ValueChoice> valueChoices_;
  // The widths the user gave columns by hand, which they keep (0: the page sizes the column);
  // widths set while sizing_ are the page's own.
  std::vector<int> userWidths_;
  bool sizing_ = false;
  QSettings* settings_ = nullptr;
  QString columnsKey_;  // the settings group of the layout shown; empty: none
  // While refreshFromState brings the model up to date, a new shape of the grid is sized once
  // the fields are known (sized before, every column would be measured as text).
  bool refreshing_ = false;
  bool sizeWanted_ = false;
  bool fromFile_ = false;  // while startAfresh sizes a grid as Open wrote it
  // The widths cellWidth found, and the font they were found in.
  mutable QFont measuredFont_;
  mutable QHash<QString, int> measured_;
  static constexpr int kRowsMeasured = 40;  // rows measured before the view is laid out
};
