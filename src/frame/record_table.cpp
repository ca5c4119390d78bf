// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/record_table.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "frame/cells.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/image_check.h"
#include "frame/scramble.h"

namespace ot {
namespace {

// The message names the table and the layout, or "-" when the fault lies in the declaration as a
// whole, e.g. "Gate.bmd (-): no layouts, or no start layout".
[[noreturn]] void Misdeclared(std::string_view table, std::string_view layout,
                              const std::string& what) {
  throw std::logic_error(std::string(table) + " (" + std::string(layout) + "): " + what);
}

// The number shown in column 0 for record index: the index itself, the index plus one, or the
// index within its block.
int32_t RowNumber(const RecordLayout& layout, int index) {
  switch (layout.Numbering) {
    case RowNumbering::FromZero:
      return index;
    case RowNumbering::FromOne:
      return index + 1;
    case RowNumbering::WithinBlock:
      // With NumberBlock 10, index 23 is numbered 3. FormCreate refuses a block size below 1 for
      // this numbering.
      return index % layout.NumberBlock;
  }
  return index;
}

}  // namespace

// Only the start layout is checked here; the rest of the declaration is checked in FormCreate.
// images_ and texts_ are filled in declaration order, so both are indexed by layout number.
RecordTable::RecordTable(const TableDeclaration& declaration) : declaration_(declaration) {
  // FormCreate reads texts_[StartLayout], so it must name an existing layout.
  if (declaration_.Layouts.empty() || declaration_.StartLayout < 0 ||
      static_cast<size_t>(declaration_.StartLayout) >= declaration_.Layouts.size())
    Misdeclared(declaration_.FileName, "-", "no layouts, or no start layout");
  for (const RecordLayout& layout : declaration_.Layouts) {
    images_.emplace_back(static_cast<size_t>(layout.FileSize));
    LayoutTexts texts;
    // Column 0's title comes first and then one title per field, so Titles index equals grid
    // column.
    texts.Titles.push_back(Cp936(kRowNumberTitle));
    for (const Field& f : layout.Fields) texts.Titles.push_back(Cp936(f.Title));
    // Texts are converted to code page 936 once here, because grid cells and edit boxes hold code
    // page 936 bytes.
    texts.Marker = Cp936(layout.Marker);
    texts.OpenNote = Cp936(layout.OpenNote);
    for (const ShownWord& w : layout.Words) texts.Words.push_back({Cp936(w.Before), Cp936(w.After)});
    texts.ListHeader = Cp936(layout.ListHeader);
    texts.ListVersion = Cp936(layout.ListVersion);
    texts_.push_back(std::move(texts));
  }
  for (const StartTitle& t : declaration_.StartTitles) startTitles_.push_back(Cp936(t.Text));
  saveNote_ = Cp936(declaration_.SaveNote);
}

const StringGrid& RecordTable::Grid(const TEditorState& state) const {
  const StringGrid* grid = state.GridOfPage(Page());
  // A page without a grid is a declaration fault, reported as a logic_error rather than returned
  // as null.
  if (!grid) throw std::logic_error(std::string(FileName()) + ": its page has no grid");
  return *grid;
}

StringGrid& RecordTable::Grid(TEditorState& state) const {
  // Reuses the const lookup; casting constness away is valid because the state passed in is itself
  // non-const.
  return const_cast<StringGrid&>(Grid(std::as_const(state)));
}

void RecordTable::FormCreate(TEditorState& state) {
  // The declaration is checked here, where the unit's own record offsets can be asked.
  for (const RecordLayout& l : declaration_.Layouts) {
    const std::string_view table = declaration_.FileName;
    // The record engine handles only fixed layouts, so any-size layouts and empty sizes are
    // refused.
    if (l.AnySize() || l.FileSize <= 0 || l.Records <= 0 || l.RecordLength <= 0)
      Misdeclared(table, l.Name, "not a fixed number of records of a fixed length");
    // The scrambled range must lie within the file, because Open and Save scramble in place from
    // image.data() + Start.
    if (l.Scrambled.Start < 0 || l.Scrambled.Count < 0 || l.Scrambled.RecordLength < 1 ||
        l.Scrambled.Start + l.Scrambled.Count > l.FileSize)
      Misdeclared(table, l.Name, "scrambled range outside the file");
    // Only the last record's end is tested. This covers every record when offsets grow with the
    // index, as the default RecordOffset's do. For example, RecordStart 16, RecordLength 32 and 10
    // records end at 16 + 32 * 9 + 32 = 336, which must not exceed FileSize.
    if (RecordOffset(l, l.Records - 1) + static_cast<size_t>(l.RecordLength) >
        static_cast<size_t>(l.FileSize))
      Misdeclared(table, l.Name, "records past the end of the file");
    if (l.Numbering == RowNumbering::WithinBlock && l.NumberBlock < 1)
      Misdeclared(table, l.Name, "row numbering within blocks of no size");
    for (const Field& f : l.Fields) {
      // Number fields take 1, 2 or 4 bytes and text fields at least one. Other kinds may have any
      // width, but offset plus width must still fit the record.
      const bool widthOk = f.IsNumber() ? (f.Width == 1 || f.Width == 2 || f.Width == 4)
                                        : f.Kind == FieldKind::Text ? f.Width >= 1 : true;
      if (!widthOk || f.Offset < 0 || f.Offset + f.Width > l.RecordLength)
        Misdeclared(table, l.Name, "field '" + std::string(f.Title) + "' outside its record");
    }
    // A shown word is read as 4 bytes, and Open writes it into its edit box, so both the bytes and
    // the box must exist.
    for (const ShownWord& w : l.Words)
      if (w.Offset < 0 || w.Offset + 4 > l.FileSize || !state.EditBox(w.Box))
        Misdeclared(table, l.Name, "a shown word outside the file or without its box");
    if (!l.TextPassBox.empty() && !state.EditBox(l.TextPassBox))
      Misdeclared(table, l.Name, "no edit box " + std::string(l.TextPassBox));
  }
  if (!declaration_.OpenDisables.empty() && !state.ButtonNamed(declaration_.OpenDisables))
    Misdeclared(declaration_.FileName, "-", "no button " + std::string(declaration_.OpenDisables));
  if (!declaration_.NoteBox.empty() && !state.EditBox(declaration_.NoteBox))
    Misdeclared(declaration_.FileName, "-", "no edit box " + std::string(declaration_.NoteBox));
  // Save writes SaveNote into NoteBox without looking the box up again, so a save note needs a
  // note box.
  if (!declaration_.SaveNote.empty() && declaration_.NoteBox.empty())
    Misdeclared(declaration_.FileName, "-", "a note after Save without a note box");
  StringGrid& grid = Grid(state);
  const std::vector<std::string>& titles =
      texts_[static_cast<size_t>(declaration_.StartLayout)].Titles;
  // Titles are written only up to the grid's column count, so a narrower window drops the trailing
  // titles.
  for (size_t c = 0; c < titles.size() && static_cast<int>(c) < grid.ColCount(); ++c)
    grid.Cells(static_cast<int>(c), 0) = titles[c];
  // Start titles are written after the field titles, replacing them in their columns.
  for (size_t t = 0; t < startTitles_.size(); ++t)
    grid.Cells(declaration_.StartTitles[t].Col, 0) = startTitles_[t];
  if (!declaration_.NoteBox.empty())
    *state.EditBox(declaration_.NoteBox) = Cp936(declaration_.StartNote);
}

void RecordTable::FillRecordCells(StringGrid& grid, const RecordLayout& layout,
                                  const uint8_t* record, int row) const {
  // Column 1 holds the first field. c advances for every field of every kind, so column n always
  // shows field n - 1.
  int c = 1;
  // Columns without bytes keep their text (a unit may fill them); a column the layout lacks
  // is emptied, so that no value of another file stays behind in it.
  for (const Field& f : layout.Fields) {
    const uint8_t* p = record + f.Offset;
    switch (f.Kind) {
      case FieldKind::Unsigned:
      case FieldKind::Signed:
        // The field's width and whether it is signed decide how its bytes become the cell's
        // decimal text.
        AssignNumberField(grid.Cells(c, row), p, f.Width, f.Kind == FieldKind::Signed);
        break;
      case FieldKind::Text:
        grid.Cells(c, row) = ReadTextField(p, static_cast<size_t>(f.Width));
        break;
      case FieldKind::None:
        break;
      case FieldKind::Absent:
        grid.Cells(c, row).clear();
        break;
    }
    ++c;
  }
}

// Open must follow FormCreate, whose checks make the box and button lookups below non-null.
void RecordTable::Open(TEditorState& state, std::span<uint8_t> image, int layout) {
  // The size is checked first, so every offset used below lies inside the image.
  RequireLayoutSize(*this, image, layout);
  const RecordLayout& l = declaration_.Layouts[static_cast<size_t>(layout)];
  const LayoutTexts& texts = texts_[static_cast<size_t>(layout)];
  uint8_t* scrambled = image.data() + l.Scrambled.Start;
  // Descrambles the caller's image in place. The scrambled copy is made only by Save, so the kept
  // image stays plain.
  ScrambleRecords(scrambled, scrambled, l.Scrambled.Count, l.Scrambled.RecordLength);
  StringGrid& grid = Grid(state);
  const int fieldColumns = static_cast<int>(l.Fields.size()) + 1;
  if (declaration_.Columns == GridColumns::OfLayout) {
    // Changing the column count moves every cell: do it while the grid has the fewer rows.
    if (l.Records + 1 < grid.RowCount()) {
      grid.SetRowCount(l.Records + 1);
      grid.SetColCount(fieldColumns);
    } else {
      grid.SetColCount(fieldColumns);
      grid.SetRowCount(l.Records + 1);
    }
    // Only OfLayout grids take the layout's titles; a Fixed grid keeps the window's titles.
    for (size_t c = 0; c < texts.Titles.size(); ++c)
      grid.Cells(static_cast<int>(c), 0) = texts.Titles[c];
  } else {
    grid.SetRowCount(l.Records + 1);
  }
  std::vector<uint8_t>& record = images_[static_cast<size_t>(layout)];
  // The whole image is kept, not just the fields, so bytes no field covers go back unchanged on
  // Save.
  record.assign(image.begin(), image.end());
  for (int i = 0; i < l.Records; ++i) {
    const int row = i + 1;
    AssignDecimal(grid.Cells(0, row), RowNumber(l, i));
    FillRecordCells(grid, l, record.data() + RecordOffset(l, i), row);
    // A layout of fewer fields than the window's columns leaves the others empty.
    for (int c = fieldColumns; c < grid.ColCount(); ++c) grid.Cells(c, row).clear();
  }
  // The marker in row 0 is what CurrentLayout matches when the choice is Marker.
  if (!l.Marker.empty()) grid.Cells(declaration_.MarkerCol, 0) = texts.Marker;
  if (!l.OpenNote.empty() && !declaration_.NoteBox.empty())
    *state.EditBox(declaration_.NoteBox) = texts.OpenNote;
  for (size_t w = 0; w < l.Words.size(); ++w) {
    const ShownWord& word = l.Words[w];
    const uint8_t* p = record.data() + word.Offset;
    std::string shown = texts.Words[w].first;
    if (word.Hex) {
      char hex[16];
      // At least four uppercase hex digits, so 0x1A shows as "001A"; 16 bytes hold the widest 8
      // digits and the NUL.
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(GetU32(p)));
      shown += hex;
    } else {
      shown += std::to_string(GetI32(p));
    }
    *state.EditBox(word.Box) = shown + texts.Words[w].second;
  }
  if (!declaration_.OpenDisables.empty())
    state.ButtonNamed(declaration_.OpenDisables)->Enabled = false;
  state.ActivePageIndex = Page();
}

// Save, export and RecordBytes all ask this which layout the page shows; -1 means none, and they
// then write or show nothing.
int RecordTable::CurrentLayout(const TEditorState& state) const {
  const auto& layouts = declaration_.Layouts;
  const StringGrid& grid = Grid(state);
  switch (declaration_.Choice) {
    case LayoutChoice::Single:
      return 0;
    case LayoutChoice::Marker: {
      const std::string_view cell = CellText(grid, declaration_.MarkerCol, 0);
      for (size_t l = 0; l < layouts.size(); ++l)
        if (!layouts[l].Marker.empty() && cell == texts_[l].Marker) return static_cast<int>(l);
      return -1;
    }
    case LayoutChoice::RowCount:
      for (size_t l = 0; l < layouts.size(); ++l)
        if (grid.RowCount() == layouts[l].Records + 1) return static_cast<int>(l);
      // For layouts of 100 and 200 records, a grid of 201 rows gives 1, and a grid of 60 rows
      // falls back to the last layout.
      return static_cast<int>(layouts.size()) - 1;
  }
  return -1;
}

void RecordTable::WriteRecordCells(TEditorState& state, const StringGrid& grid, int layout,
                                   uint8_t* record, int row) const {
  const RecordLayout& l = declaration_.Layouts[static_cast<size_t>(layout)];
  // With a pass box, every text cell passes through that edit box, which afterwards holds the last
  // text cell written.
  std::string* passBox = l.TextPassBox.empty() ? nullptr : state.EditBox(l.TextPassBox);
  int c = 1;
  // Columns follow fields as in FillRecordCells. None and Absent fields write nothing, so their
  // bytes stay as opened.
  for (const Field& f : l.Fields) {
    uint8_t* p = record + f.Offset;
    if (f.IsNumber()) {
      // The cell's integer goes into the field's Width bytes.
      PutLow(p, f.Width, CellInt(grid, c, row));
    } else if (f.Kind == FieldKind::Text) {
      if (passBox) {
        *passBox = CellText(grid, c, row);
        WriteTextField(p, static_cast<size_t>(f.Width), *passBox);
      } else {
        WriteTextField(p, static_cast<size_t>(f.Width), CellText(grid, c, row));
      }
    }
    ++c;
  }
}

std::optional<std::string> RecordTable::Save(TEditorState& state) {
  std::optional<std::string> out = SaveLayout(state);
  // Runs after SaveLayout returns, also when it returns nullopt; an exception from a cell skips
  // it.
  if (!declaration_.SaveNote.empty()) *state.EditBox(declaration_.NoteBox) = saveNote_;
  return out;
}

std::optional<std::string> RecordTable::SaveLayout(TEditorState& state) {
  const int layout = CurrentLayout(state);
  // With no recognised layout or a read-only layout, nothing is produced and the kept image is
  // untouched.
  if (layout < 0) return std::nullopt;
  const RecordLayout& l = declaration_.Layouts[static_cast<size_t>(layout)];
  if (!l.Writable) return std::nullopt;
  const StringGrid& grid = Grid(state);
  std::vector<uint8_t>& image = images_[static_cast<size_t>(layout)];
  // Row by row, column by column: a bad cell stops the save with the cells before it
  // already in the record image.
  for (int i = 0; i < l.Records; ++i)
    WriteRecordCells(state, grid, layout, image.data() + RecordOffset(l, i), i + 1);
  // The hook sees every cell already converted and the image still plain.
  CompleteImage(state, layout, image);
  std::string out(image.begin(), image.end());
  auto* scrambled = reinterpret_cast<uint8_t*>(out.data()) + l.Scrambled.Start;
  // Only the returned copy is scrambled, so the kept image stays plain for the next Save,
  // RecordBytes and FileImage.
  ScrambleRecords(scrambled, scrambled, l.Scrambled.Count, l.Scrambled.RecordLength);
  return out;
}

std::string RecordTable::NotSavedMessage(const TEditorState& state) const {
  const int layout = CurrentLayout(state);
  // A layout's own not-saved note takes precedence over the base unit's message.
  if (layout >= 0 && !declaration_.Layouts[static_cast<size_t>(layout)].NotSavedNote.empty())
    return std::string(declaration_.Layouts[static_cast<size_t>(layout)].NotSavedNote);
  return TableUnit::NotSavedMessage(state);
}

ExportKind RecordTable::ExportKindOf(const TEditorState& state) const {
  if (declaration_.Export != ExportKind::TextList) return declaration_.Export;
  // A text list needs a recognised layout, so without one there is nothing to export; any other
  // kind is returned as declared.
  return CurrentLayout(state) >= 0 ? ExportKind::TextList : ExportKind::Nothing;
}

std::string RecordTable::ExportTextList(TEditorState& state) {
  std::vector<std::string>& lines = state.MemoTxt;
  // MemoTxt is emptied first, so with no layout it stays empty and the returned text is empty.
  lines.clear();
  const int layout = CurrentLayout(state);
  if (layout < 0) return {};
  const RecordLayout& l = declaration_.Layouts[static_cast<size_t>(layout)];
  const LayoutTexts& texts = texts_[static_cast<size_t>(layout)];
  const StringGrid& grid = Grid(state);
  lines.push_back(texts.ListHeader);
  lines.push_back(texts.ListVersion);
  const int lastColumn = static_cast<int>(l.Fields.size());
  // Rows 1 to Records follow the header lines, columns 0 through the last field, joined by CR LF
  // at the end.
  for (int r = 1; r <= l.Records; ++r) {
    std::string line(declaration_.ListLead);
    for (int c = 0; c <= lastColumn; ++c) {
      if (c > 0) line += ' ';
      line += CellText(grid, c, r);
    }
    lines.push_back(std::move(line));
  }
  return JoinCrLf(lines);
}

std::vector<std::string_view> RecordTable::OpenEditBoxes() const {
  std::vector<std::string_view> boxes;
  if (!declaration_.NoteBox.empty()) boxes.push_back(declaration_.NoteBox);
  // Word boxes are added once each, since several layouts may show their words in the same box.
  for (const RecordLayout& l : declaration_.Layouts)
    for (const ShownWord& w : l.Words)
      if (std::find(boxes.begin(), boxes.end(), w.Box) == boxes.end()) boxes.push_back(w.Box);
  return boxes;
}

std::optional<std::span<const uint8_t>> RecordTable::RecordBytes(const TEditorState& state,
                                                                 int row) const {
  const int layout = CurrentLayout(state);
  if (layout < 0) return std::nullopt;
  const RecordLayout& l = declaration_.Layouts[static_cast<size_t>(layout)];
  if (row < 1 || row > l.Records) return std::nullopt;
  // Row counts from 1, as grid rows do. The bytes come from the kept image, so they show the last
  // Open or Save, not unsaved cell edits.
  return std::span<const uint8_t>(Image(layout).data() + RecordOffset(l, row - 1),
                                  static_cast<size_t>(l.RecordLength));
}

std::optional<std::span<const uint8_t>> RecordTable::FileImage(const TEditorState& state) const {
  const int layout = CurrentLayout(state);
  if (layout < 0) return std::nullopt;
  return std::span<const uint8_t>(Image(layout));
}

size_t RecordTable::RecordOffset(const RecordLayout& layout, int index) const {
  // Records lie back to back: RecordStart 8, length 20 and index 3 give offset 68.
  return static_cast<size_t>(layout.RecordStart) +
         static_cast<size_t>(layout.RecordLength) * static_cast<size_t>(index);
}

// By default the image is saved as the cells left it.
void RecordTable::CompleteImage(TEditorState&, int, std::vector<uint8_t>&) const {}

}  // namespace ot
