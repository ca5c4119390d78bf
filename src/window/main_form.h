// SPDX-License-Identifier: GPL-3.0-or-later
// The main window TMainForm: the page control PageC with one TablePage per table and the
// About page, the toolbar, the menu, the status bar and the dialogs, over the core's editor
// state. Each action goes to the page in front.
// Every control carries its name as objectName and accessibleName. The window shows the state
// and feeds user input back into it; after every command it shows the state anew.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/grid_figures.h"
#include "frame/grid_search.h"
#include "frame/editor_state.h"
#include "frame/stored_values.h"

class FindBar;
class GridView;
class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QUndoGroup;
class QUndoStack;
class TablePage;
class QtUserPort;
class RecordPanel;
class WindowPort;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  ot::TEditorState& state() { return state_; }
  // The dialogs and message boxes the commands use; nullptr restores the Qt dialogs.
  // The port is not owned and must outlive its use.
  void setPort(WindowPort* port);
  GridView* gridView(int page) const;
  // The table page of a page index; nullptr for the About page.
  TablePage* tablePage(int page) const;
  // Opens PATH exactly as Open does once its dialog has chosen PATH, a relative PATH made
  // absolute first (file_open.cpp).
  void openFile(const QString& path);
  // Opens every table of a folder onto its page, each as openFile opens it, then one note
  // names the files left out (workspace.cpp).
  void openFolder(const QString& path);
  // A folder as openFolder, anything else as openFile: a name given on the command line or
  // dropped onto the window.
  void openPath(const QString& path);
  // Writes every page with unsaved changes to its own file, all or nothing at the conversion
  // step (workspace.cpp); true when nothing is left unsaved.
  bool saveAll();
  // Grabs every page into DIR/NN-caption.png; false when a file cannot be written.
  bool saveScreenshots(const QString& dir);

  // The undo history of a page's grid; nullptr for the About page.
  QUndoStack* undoStack(int page) const;
  // Whether the page's grid has changes not saved since it was opened or saved.
  bool isPageModified(int page) const;
  FindBar* findBar() const { return findBar_; }
  // The record inspector's hex dump of the current row's record, and the bytes outside it.
  QString recordViewText() const;

  // The About page's text lines (UTF-8), in order, trailing blanks included.
  static const std::vector<std::string>& AboutLines();

 public slots:
  void OpenBtnClick();
  void OpenFolderClick();
  void SaveAllClick();
  void SaveBtnClick();
  void ExportBtnClick();
  void About1Click();
  void OpenCompanionBtnClick();
  void TextModBtnClick();
  void SlideModBtnClick();
  // The Edit menu, on the active page's grid.
  void copyCells();
  void pasteCells();
  void clearCells();
  void showFindBar();
  void findInPage(bool forward);
  void replaceInPage();
  void replaceAllInPage();
  void goToRow();
  // F8 and Shift+F8: the next and previous cell drawn marked on the active page.
  void goToMark(bool forward);
  // The File menu's spreadsheet interchange of the active page's grid.
  void exportCsv();
  void importCsv();
  // File › Export Grid as Spreadsheet… and Import Grid from Spreadsheet… (xlsx).
  void exportSheet();
  void importSheet();
  // Shows the state: grids, edit boxes, buttons, status bar, export buffer, active page.
  void refreshFromState();
  // File › "Compare with…" and "End compare" on the active page, and the steps to its next
  // and previous difference.
  void compareWith();
  void endCompare();
  void stepToDifference(bool forward);
  // Spreadsheet commands on the active page (main_form_spreadsheet.cpp).
  void fillDown();
  void fillRight();
  void fillSeries();
  void editLongText();
  // Help › Keyboard Shortcuts: every action's shortcut, read from the actions.
  void showShortcuts();
  // The find bar's "全部查找": every match of the active page listed in a dock.
  void findAllInPage();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A new palette: the marks the window draws itself take colours that read on it.
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void buildActions();
  void buildPages();
  QWidget* buildAboutPage();
  // Runs Save or Export; writesTable: the command writes the page's table (not a text list),
  // so that its history becomes clean and the values it stores other than typed are said.
  ot::SaveOutcome runSaving(ot::SaveOutcome (*command)(ot::TEditorState&, ot::UserPort&),
                            bool writesTable);
  // Says after the message of a save DONE how many values it stored other than typed.
  void showStoredDifferently(const QString& done, const std::vector<ot::StoredDifferently>& values);
  // Before a save of the page's table: asks about a page without a table and about numbers
  // Save would stop at; false when the save is not to go on.
  bool maySave(TablePage* page);
  // The name to save the page's table under, given the name chosen: asked about when Open
  // would not recognise it as the table; nullopt when nothing is to be written.
  std::optional<std::string> checkTableName(const TablePage& page, const std::string& path);
  // The window title and the status bar's path for the page in front, and each tab's path.
  void showPageFiles();
  // Runs a "修正" command on the page that holds its remembered cell.
  void runCorrection(int page, const ot::RememberedCell& cell, void (*command)(ot::TEditorState&));
  // The page in front when it is a table page, else nullptr; activeGridPage: its index, or -1.
  TablePage* activePage() const;
  int activeGridPage() const;
  // The page in front when its grid may be edited; else nullptr with a status message.
  TablePage* editablePage();
  // Asks what becomes of a modified page's changes and saves when told to; false when the
  // changes are still unsaved (cancelled, or the save did not happen).
  bool settleUnsaved(int page);
  // Saves the page as Save does (its dialog included); true when it has no unsaved changes.
  bool savePage(int page);
  ot::ReplaceAnswer confirmReplace(int page);
  // A replace's page (the editable active one), text and replacement from the find bar, with
  // the grid's open edit committed; nullopt, the reason shown, when there is none to do.
  struct ReplaceRequest {
    TablePage* page;
    QString find;
    std::string replacement;  // UTF-8, known to fit code page 936
  };
  std::optional<ReplaceRequest> replaceRequest();
  void commitPendingEdits();
  void updateModifiedMarks();
  void updateRecordView();
  // The find bar's note of the rows a replace all may touch, for the active page.
  void updateFindScope();
  // The compare's part of the status bar, for the active page.
  void updateCompareStatus();
  void showStatusMessage(const QString& text);
  WindowPort& port();
  // The Edit and Help menu items of the spreadsheet commands, and the status bar's current
  // cell and selection figures (main_form_spreadsheet.cpp).
  void buildSpreadsheetActions(QMenu* edit, QMenu* help);
  void buildSpreadsheetStatus();
  void updateWhere();
  // The find bar's count of matches on the active page, as the text is typed.
  void countMatches();
  // The find bar's test of cells, or nullopt with the reason said (an empty text: the bar
  // is shown).
  std::optional<ot::CellPredicate> findBarMatcher();
  // The compare dock: every difference of the active page's compare, and the buttons that
  // take the other file's values.
  void updateCompareDock();
  // Find next and previous with a regular expression.
  void findRegexInPage(bool forward);

  ot::TEditorState state_{ot::AllFormats()};
  std::unique_ptr<QtUserPort> qtPort_;
  WindowPort* port_ = nullptr;
  QTabWidget* pageC_ = nullptr;
  std::array<TablePage*, ot::kPageCount> pages_{};
  std::array<QLabel*, 2> panels_{};
  QPlainTextEdit* memoTxt_ = nullptr;
  QUndoGroup* undoGroup_ = nullptr;
  FindBar* findBar_ = nullptr;
  QDockWidget* recordDock_ = nullptr;
  RecordPanel* recordPanel_ = nullptr;
  QLabel* compareStatus_ = nullptr;
  QLabel* where_ = nullptr;    // the current cell
  QLabel* figures_ = nullptr;  // the selection's figures
  QDockWidget* findAllDock_ = nullptr;
  QDockWidget* compareDock_ = nullptr;
  int findAllPage_ = -1;  // the page the dock's matches are of
};
