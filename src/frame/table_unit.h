// SPDX-License-Identifier: GPL-3.0-or-later
// The interface that every table format implements. A unit owns its record images and works
// on the grid and edit boxes of its page in the editor state; it never touches files. Most
// units are a declaration run by the record engine (record_table.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/schema.h"

namespace ot {

class TEditorState;

// What Export does on a page.
enum class ExportKind { Nothing, TableFile, TextList };

class TableUnit {
 public:
  virtual ~TableUnit() = default;

  virtual int Page() const = 0;
  virtual std::string_view FileName() const = 0;  // "Gate.bmd"
  // What a record of the table is, before "记录", where a reference names one (UTF-8: "门");
  // empty: a record.
  virtual std::string_view RecordWord() const { return {}; }
  // The extension that recognises the table: FileName's, from its last dot (".bmd").
  std::string_view Extension() const;
  // Every layout, in the order the open step's layout index counts them.
  virtual std::span<const RecordLayout> Layouts() const = 0;

  // The size of the page's grid when the window is created: column 0 and a column for each
  // field of the widest layout; the title row and the rows the table declares.
  int StartColumns() const;
  virtual int StartRows() const = 0;
  // Titles and start notes of the page, set when the window is created.
  virtual void FormCreate(TEditorState& state) = 0;
  // The open step: descramble the file image in place, fill record image, grid and edit
  // boxes, make the page active. Layout indexes Layouts(). May throw OpenRefused.
  virtual void Open(TEditorState& state, std::span<uint8_t> image, int layout) = 0;
  // The save step: the bytes to write, or nullopt when no writable layout is shown.
  // Throws ConversionError for a number cell that the integer conversion rejects.
  virtual std::optional<std::string> Save(TEditorState& state) = 0;
  // Why Save returned nothing (UTF-8), for the message the Save command shows.
  virtual std::string NotSavedMessage(const TEditorState& state) const;
  // Told the bytes of Save once they are in the file. A table whose record image Save does
  // not fill itself (the message file) takes the file just written as its image then.
  virtual void Written(std::span<const uint8_t> bytes) { (void)bytes; }
  // Whether Save keeps the bytes of a record that no column covers (else it writes them anew
  // as zero: the spare byte of a message head).
  virtual bool KeepsUncoveredBytes() const { return true; }

  // Export: by default the same bytes as Save; the gate and skill pages write a text list.
  virtual ExportKind ExportKindOf(const TEditorState& state) const;
  // The text list, lines each ended by CR LF (code page 936 bytes).
  virtual std::string ExportTextList(TEditorState& state);

  // The layout the page shows now (what Save would write), or -1 when none.
  virtual int CurrentLayout(const TEditorState& state) const = 0;
  // Names of the edit boxes the open step writes.
  virtual std::vector<std::string_view> OpenEditBoxes() const = 0;
  // Whether the number of data rows may change: a layout's entries run to the end of the
  // file; else every layout has its fixed number of records.
  bool VariableRows() const;
  // The cells of a new data row of a variable table, columns 1 and up (column 0 is the
  // row's number): 0 in the columns of numbers and lengths, the others empty.
  std::vector<std::string> BlankRow() const;
  // The bytes of the record shown in a data row (from the record image), when known.
  virtual std::optional<std::span<const uint8_t>> RecordBytes(const TEditorState& state,
                                                              int row) const;
  // The descrambled file of the layout shown, as last opened or saved (the bytes
  // RecordBytes points into), when known.
  virtual std::optional<std::span<const uint8_t>> FileImage(const TEditorState& state) const;
  // The fields behind grid columns 1 and up of the layout the page shows now; empty when no
  // layout is shown.
  std::span<const Field> Columns(const TEditorState& state) const;
  // The columns that hold numbers (the integer conversion reads them on Save), from Columns.
  std::vector<int> NumberColumns(const TEditorState& state) const;
};

// A run of bytes of a file that lies outside every record: the header before the first
// record, bytes between two records, or the trailer after the last one.
struct OutsideBytes {
  size_t Start = 0;
  size_t Length = 0;
  int After = 0;      // the data row of the record before the run; 0: before the first
  bool Last = false;  // after the last record
};
// The runs of the descrambled file of a page (TableUnit::FileImage) that no record of the
// layout it shows covers, in file order; empty when the page shows no file. The records are
// those of the layout's rows, or of every data row where its entries run to the file's end.
std::vector<OutsideBytes> BytesOutsideRecords(const TEditorState& state, int page);

// The lines of a text list, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace ot
