// SPDX-License-Identifier: GPL-3.0-or-later
// The editor state: the window without widgets. Every grid and edit box the window shows,
// the enabled state of the "修正" buttons, the active page, the status bar and the table
// units with their record images. Cells and edit boxes hold code page 936 bytes; the status
// bar and the data directory hold UTF-8 (file system paths).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/grid.h"
#include "frame/recognition.h"
#include "frame/table_unit.h"

namespace ot {

inline constexpr int kDialogPage = 0;
inline constexpr int kFilterPage = 1;
inline constexpr int kGatePage = 2;
inline constexpr int kItemPage = 3;
inline constexpr int kMovereqPage = 4;
inline constexpr int kSkillPage = 5;
inline constexpr int kSlidePage = 6;
inline constexpr int kTextPage = 7;
inline constexpr int kMessagePage = 8;
inline constexpr int kAboutPage = 9;
inline constexpr int kPageCount = 10;

struct Button {
  bool Enabled = false;
};

// A cell remembered by cell editing; valid from the first accepted press on.
struct RememberedCell {
  bool Valid = false;
  int32_t Col = -1;
  int32_t Row = -1;
};

using TableUnits = std::vector<std::unique_ptr<TableUnit>>;

// What Open says of a file whose extension names tables but whose size none of their
// layouts has (UTF-8).
struct SizeRefusal {
  std::string_view Extension;
  std::string_view Message;
};

// The table formats an editor state works with, and what Open says of their files;
// formats/formats.h has the list of them all.
struct FormatList {
  TableUnits Units;
  std::vector<SizeRefusal> SizeRefusals;
};

class TEditorState {
 public:
  // Creates the state as the window's creation leaves it: every grid with its start size
  // and titles, the start notes, the eight "修正" buttons disabled, the About page active.
  // Each unit serves the page it names. Throws std::logic_error for two units of one page
  // or two layouts recognised alike.
  explicit TEditorState(FormatList formats);
  ~TEditorState();
  TEditorState(const TEditorState&) = delete;
  TEditorState& operator=(const TEditorState&) = delete;

  // Each sized by its page's unit (TableUnit::StartColumns, StartRows).
  StringGrid DialogStrGrid{0, 0};
  StringGrid FilterStrGrid{0, 0};
  StringGrid GateStrGrid{0, 0};
  StringGrid ItemStrGrid{0, 0};
  StringGrid MovereqStrGrid{0, 0};
  StringGrid SkillStrGrid{0, 0};
  StringGrid SlideStrGrid{0, 0};
  StringGrid TextStrGrid{0, 0};
  StringGrid WtfStrGrid{0, 0};

  std::string DialogEdit, FilterCrcOldEdit, FilterCrcNewEdit, GateEdit, ItemEdit, MovereqEdit,
      SkillEdit, SlideEdit, TextEdit, WtfSnEdit, WtfSearchEdit;

  Button DialogModBtn, FilterModBtn, GateModBtn, ItemModBtn, MovereqModBtn, SkillModBtn,
      SlideModBtn, TextModBtn;

  int ActivePageIndex = kAboutPage;
  std::array<std::string, 2> StatusPanels;  // panel 1 holds the path of the last Open
  // What the last Open wants the user to know about the file it read (UTF-8; a part of it
  // that the page cannot show, say), for the status bar and ot-table's stderr; empty: nothing.
  std::string OpenNotice;
  std::vector<std::string> MemoTxt{"Memo", "Txt"};  // the line buffer of Export
  RememberedCell TextCell, SlideCell;
  std::string DataDir;

  // The table unit of a page, or nullptr (the About page, an unknown index).
  TableUnit* UnitOfPage(int page);
  const TableUnit* UnitOfPage(int page) const;
  // The grid of a page, or nullptr.
  StringGrid* GridOfPage(int page);
  const StringGrid* GridOfPage(int page) const;
  // Whether a file has been opened onto the page (by Open or OpenImage) since the state was
  // made: the page shows a table, not its start grid.
  bool IsOpened(int page) const {
    return page >= 0 && page < kPageCount && opened_[static_cast<size_t>(page)];
  }
  void SetOpened(int page) {
    if (page >= 0 && page < kPageCount) opened_[static_cast<size_t>(page)] = true;
  }
  // An edit box by its control name ("GateEdit"), or nullptr.
  std::string* EditBox(std::string_view name);
  const std::string* EditBox(std::string_view name) const;
  // A "修正" button by its control name ("ItemModBtn"), or nullptr.
  Button* ButtonNamed(std::string_view name);

  // The recognition table of the units' layouts, in the order it is searched.
  std::span<const Recognition> RecognitionTable() const { return recognition_; }
  // The table and layout of a file of this extension and size, or nullopt.
  std::optional<Recognition> Recognise(std::string_view extension, int64_t size) const {
    return ot::Recognise(recognition_, extension, size);
  }
  bool AnySizeExtension(std::string_view extension) const {
    return ot::AnySizeExtension(recognition_, extension);
  }
  // What Open says of a file of this extension whose size no layout has; nullopt: the
  // extension names no table of fixed sizes that says something of its own.
  std::optional<std::string_view> SizeRefusalOf(std::string_view extension) const;

 private:
  std::array<std::unique_ptr<TableUnit>, kPageCount> units_;
  std::vector<Recognition> recognition_;
  std::vector<SizeRefusal> sizeRefusals_;
  std::array<bool, kPageCount> opened_{};
};

}  // namespace ot
