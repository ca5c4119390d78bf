// SPDX-License-Identifier: GPL-3.0-or-later
// The record engine: opens and saves any table of fixed records declared by the record schema.
// Open descrambles the file image, keeps it as the layout's record image and fills the grid
// by the fields; Save converts the cells back into the record image and scrambles a copy. A
// format unit is a declaration and, where data cannot say it, a few hooks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/grid.h"
#include "frame/table_unit.h"

namespace ot {

// How Save tells which layout the page shows.
enum class LayoutChoice : uint8_t {
  Single,    // one layout, no test
  Marker,    // the marker cell equals one layout's marker, byte for byte; else none
  RowCount,  // the layout whose records fill the grid's rows; else the last one
};

// The grid's columns: fixed by the window (columns past a layout's fields are emptied on
// Open), or those of the layout opened (Open sets the column count and the title row).
enum class GridColumns : uint8_t { Fixed, OfLayout };

// A title the window starts with in place of the field's own (row 0, until an Open).
struct StartTitle {
  int Col = 0;
  std::string_view Text;  // UTF-8
};

struct TableDeclaration {
  int Page = -1;
  std::string_view FileName;  // "Gate.bmd": names the table and gives its extension
  std::span<const RecordLayout> Layouts;
  LayoutChoice Choice = LayoutChoice::Single;
  int MarkerCol = 0;  // the cell of the version markers (row 0)
  GridColumns Columns = GridColumns::Fixed;
  int StartRows = 50;          // the grid's rows before any Open, the title row included
  int StartLayout = 0;         // the layout whose titles the window shows before any Open
  std::string_view NoteBox;    // the edit box of the start note and the open notes; empty: none
  std::string_view StartNote;  // the note the window starts with
  // What a record is, before "记录", where a reference names one ("门"); empty: nothing.
  std::string_view RecordWord;
  std::span<const StartTitle> StartTitles;
  // The note every Save writes into the note box, also when it writes nothing (not when a
  // cell stops it); empty: none.
  std::string_view SaveNote;
  std::string_view OpenDisables;  // a button that Open disables; empty: none
  // What Export does while a layout is shown: the same as Save, or a text list: the layout's
  // header and version lines, then one line per record, its cells from column 0 on separated
  // by blanks, after ListLead.
  ExportKind Export = ExportKind::TableFile;
  std::string_view ListLead;
};

class RecordTable : public TableUnit {
 public:
  // Throws std::logic_error when the declaration does not fit its files (a field outside its
  // record, a record or scrambled range outside the file).
  explicit RecordTable(const TableDeclaration& declaration);

  int Page() const override { return declaration_.Page; }
  std::string_view FileName() const override { return declaration_.FileName; }
  std::string_view RecordWord() const override { return declaration_.RecordWord; }
  std::span<const RecordLayout> Layouts() const override { return declaration_.Layouts; }
  int StartRows() const override { return declaration_.StartRows; }
  void FormCreate(TEditorState& state) override;
  void Open(TEditorState& state, std::span<uint8_t> image, int layout) override;
  std::optional<std::string> Save(TEditorState& state) override;
  std::string NotSavedMessage(const TEditorState& state) const override;
  ExportKind ExportKindOf(const TEditorState& state) const override;
  std::string ExportTextList(TEditorState& state) override;
  int CurrentLayout(const TEditorState& state) const override;
  std::vector<std::string_view> OpenEditBoxes() const override;
  std::optional<std::span<const uint8_t>> RecordBytes(const TEditorState& state,
                                                      int row) const override;
  std::optional<std::span<const uint8_t>> FileImage(const TEditorState& state) const override;

  // What the table was declared as (the fuzz targets declare smaller tables from it).
  const TableDeclaration& Declaration() const { return declaration_; }

 protected:
  // File offset of record `index` of a layout; records lie one after the other by default.
  virtual size_t RecordOffset(const RecordLayout& layout, int index) const;
  // Called by Save after every cell has been converted into the record image and before the
  // copy is scrambled: for values the table computes itself (count words).
  virtual void CompleteImage(TEditorState& state, int layout, std::vector<uint8_t>& image) const;

  const std::vector<uint8_t>& Image(int layout) const {
    return images_[static_cast<size_t>(layout)];
  }
  StringGrid& Grid(TEditorState& state) const;
  const StringGrid& Grid(const TEditorState& state) const;

 private:
  std::optional<std::string> SaveLayout(TEditorState& state);
  void FillRecordCells(StringGrid& grid, const RecordLayout& layout, const uint8_t* record,
                       int row) const;
  void WriteRecordCells(TEditorState& state, const StringGrid& grid, int layout, uint8_t* record,
                        int row) const;

  TableDeclaration declaration_;
  std::vector<std::vector<uint8_t>> images_;  // one record image per layout, zero at start
  // The code page 936 texts of each layout, converted once.
  struct LayoutTexts {
    std::vector<std::string> Titles;  // columns 0 to Fields.size()
    std::string Marker;
    std::string OpenNote;
    std::vector<std::pair<std::string, std::string>> Words;  // the texts before and after
    std::string ListHeader;
    std::string ListVersion;
  };
  std::vector<LayoutTexts> texts_;
  std::vector<std::string> startTitles_;  // of declaration_.StartTitles
  std::string saveNote_;
};

}  // namespace ot
