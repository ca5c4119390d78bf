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
#include "frame/grid_search.h"
#include "frame/editor_state.h"
#include "frame/stored_values.h"
#include "window/navigation.h"
#include "window/page_actions.h"
#include "window/workspace.h"

class CellListDock;
class FindBar;
class QAction;
class QDockWidget;
class QLabel;
class QPlainTextEdit;
class QSettings;
class QTabWidget;
class QUndoGroup;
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
  // The table page of a page index; nullptr for the About page.
  TablePage* tablePage(int page) const;
  // Opens PATH exactly as Open does once its dialog has chosen PATH, a relative PATH made
  // absolute first.
  void openFile(const QString& path);
  // Opens every table of a folder onto its page, each as openFile opens it, then one note
  // names the files left out.
  void openFolder(const QString& path);
  // A folder as openFolder, anything else as openFile: a name given on the command line or
  // dropped onto the window.
  void openPath(const QString& path);
  // Writes every page with unsaved changes to its own file, all or nothing at the conversion
  // step; true when nothing is left unsaved.
  bool saveAll();
  // Where the window remembers its size and place, File › Recent and, per layout, the column
  // widths the user gave, the columns hidden and those in hexadecimal (not owned; nullptr:
  // nothing is remembered). Setting it restores the window's size and place; a table opened
  // afterwards takes the columns remembered of its layout.
  void setSettings(QSettings* settings);
  // Grabs every page into DIR/NN-caption.png; false when a file cannot be written.
  bool saveScreenshots(const QString& dir);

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
  // An action of the File and Edit menus that acts on a page, done by the page in front with
  // what the find bar holds.
  void perform(PageAction action);
  // Shows the state: grids, edit boxes, buttons, status bar, export buffer, active page.
  void refreshFromState();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A new palette: the marks the window draws itself take colours that read on it.
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void buildActions();
  void buildPages();
  Page* buildAboutPage();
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
  // Runs the "修正" command of the page that holds its remembered cell.
  void runCorrection(int page);
  // The page in front; activePage: when it is a table page, else nullptr.
  Page* pageInFront() const;
  TablePage* activePage() const;
  // Whether the page's grid has changes not saved since it was opened or saved.
  bool isPageModified(int page) const;
  // The page actions enabled as the page in front says.
  void updateActions();
  // Asks what becomes of a modified page's changes and saves when told to; false when the
  // changes are still unsaved (cancelled, or the save did not happen).
  bool settleUnsaved(int page);
  // Saves the page as Save does (its dialog included); true when it has no unsaved changes.
  bool savePage(int page);
  ot::ReplaceAnswer confirmReplace(int page);
  void commitPendingEdits();
  void updateModifiedMarks();
  void updateRecordView();
  // The find bar's note of the rows a replace all may touch, for the active page.
  void updateFindScope();
  // The compare's part of the status bar, for the active page.
  void updateCompareStatus();
  void showStatusMessage(const QString& text);
  WindowPort& port();
  // The status bar's current cell and selection figures, for the page in front.
  void updateWhere();
  // What the find bar holds, as a page action takes it.
  FindRequest findRequest() const;
  // The find bar's count of matches on the page in front, as the text is typed.
  void countMatches();
  // The find all dock: the cells a page found.
  void showFoundCells(int page, const QString& title, const std::vector<ot::CellPos>& cells);
  // The compare dock: every difference shown of the active page's compare, and the buttons
  // that take the other file's values.
  void updateCompareDock();
  // The referrers dock: the cells of every open table that name record ROW of PAGE.
  void showReferrers(int page, const QString& number, const std::vector<ot::PageCell>& cells);
  // A reference followed: remembered for Back and Forward, and its record shown.
  void followed(const ot::PageCell& from, const ot::PageCell& to);
  // Alt+Left and Alt+Right: the place before or after the present one in the history.
  void goBack(bool back);
  // Brings PLACE's page to the front and shows its cell, its row selected.
  void showPlace(const ot::PageCell& place);
  // The page in front and its current cell.
  ot::PageCell placeInFront() const;
  void updateHistoryActions();
  // File › Recent: a place opened is remembered; the menu lists what is.
  void rememberPlace(const QString& path);
  void updateRecentMenu();
  // What the client folder commands act through (workspace.h).
  Workspace workspace();
  // The record inspector and the compare dock, side by side, take half the room each: the one
  // shown second would otherwise get no more than its minimum width.
  void shareDockRoom();
  // A list dock shown for the first time, under the grid: a quarter of the window's height,
  // so that the grid keeps most of the room (its list would otherwise take what it asks for).
  void showListDock(QDockWidget* dock, bool first);

  ot::TEditorState state_{ot::AllFormats()};
  std::unique_ptr<QtUserPort> qtPort_;
  WindowPort* port_ = nullptr;
  QTabWidget* pageC_ = nullptr;
  std::array<QLabel*, 2> panels_{};
  QPlainTextEdit* memoTxt_ = nullptr;
  QUndoGroup* undoGroup_ = nullptr;
  FindBar* findBar_ = nullptr;
  QDockWidget* recordDock_ = nullptr;
  RecordPanel* recordPanel_ = nullptr;
  // The window's actions that the page in front performs.
  std::vector<std::pair<PageAction, QAction*>> pageActions_;
  QLabel* compareStatus_ = nullptr;
  QLabel* where_ = nullptr;    // the current cell
  QLabel* figures_ = nullptr;  // the selection's figures
  NavigationHistory history_;
  QSettings* settings_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  bool openingFolder_ = false;  // the files of a folder are not remembered one by one
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  CellListDock* findAllDock_ = nullptr;
  CellListDock* referrersDock_ = nullptr;
  CellListDock* compareDock_ = nullptr;
};
