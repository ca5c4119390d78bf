// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/gridtext.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/cell_place.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"

namespace ot {
namespace {

// A cell of text written without a page: by its row in that text, counted from 1.
std::string InText(int col, int row) {
  return GridPlace(CellSource::GridText, col, row) + ", column " + std::to_string(col);
}

std::string LocalInText(int col, int row) {
  return GridPlaceLocal(CellSource::GridText, col, row) + "第 " + std::to_string(col) + " 栏";
}

// CSV quotes a field holding a comma, TSV one holding a tab; both one holding a double quote
// or a line break, as spreadsheets and Python's csv module write them.
bool NeedsQuotes(std::string_view cell, GridFormat format) {
  return cell.find_first_of(format == GridFormat::Csv ? ",\"\r\n" : "\t\"\r\n") !=
         std::string_view::npos;
}

template <typename CellAt>
void AppendCell(std::string& out, std::string_view cell, const CellAt& cellAt, size_t row, size_t col,
                GridFormat format, GridEncoding encoding) {
  std::string converted;
  std::string_view text = cell;
  if (encoding == GridEncoding::Utf8) {
    auto utf8 = TryCp936ToUtf8(cell);
    if (!utf8)
      throw DataError(cellAt.Place(col, row) +
                          ": not valid code page 936 text; use --encoding gbk to pass its bytes",
                      cellAt.LocalPlace(col, row) + " 不是有效的 GBK (代码页 936) 文字, 无法写成 UTF-8");
    converted = std::move(*utf8);
    text = converted;
  }
  if (!NeedsQuotes(text, format)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

template <typename CellAt>
std::string WriteText(size_t rows, size_t cols, CellAt cellAt, GridFormat format,
                      GridEncoding encoding) {
  std::string out;
  out.reserve(rows * cols * 4);
  const char sep = format == GridFormat::Csv ? ',' : '\t';
  const char* eol = format == GridFormat::Csv ? "\r\n" : "\n";
  for (size_t r = 0; r < rows; ++r) {
    const size_t n = cols ? cols : cellAt.ColsOf(r);
    for (size_t c = 0; c < n; ++c) {
      if (c) out += sep;
      AppendCell(out, cellAt(c, r), cellAt, r, c, format, encoding);
    }
    // A row of one empty field is written as "" so that it does not read as a row of none.
    if (n == 1 && cellAt(0, r).empty()) out += "\"\"";
    out += eol;
  }
  return out;
}

}  // namespace

namespace {

// The cells of a whole grid; named in messages as the page's cells (CellPlace) when the grid
// is a page's.
struct GridAt {
  const StringGrid& g;
  const TEditorState* state = nullptr;
  int page = -1;
  std::string_view operator()(size_t c, size_t r) const {
    return g.Cells(static_cast<int>(c), static_cast<int>(r));
  }
  size_t ColsOf(size_t) const { return static_cast<size_t>(g.ColCount()); }
  std::string Place(size_t c, size_t r) const {
    const int col = static_cast<int>(c), row = static_cast<int>(r);
    return state ? CellPlace(*state, page, col, row) : InText(col, row);
  }
  std::string LocalPlace(size_t c, size_t r) const {
    const int col = static_cast<int>(c), row = static_cast<int>(r);
    return state ? CellPlaceLocal(*state, page, col, row) : LocalInText(col, row);
  }
};

}  // namespace

std::string WriteGridText(const StringGrid& grid, GridFormat format, GridEncoding encoding) {
  return WriteText(static_cast<size_t>(grid.RowCount()), static_cast<size_t>(grid.ColCount()),
                   GridAt{grid}, format, encoding);
}

std::string WriteGridText(const TEditorState& state, int page, GridFormat format,
                          GridEncoding encoding) {
  const StringGrid* grid = state.GridOfPage(page);
  if (!grid) throw DataError("this page has no grid");
  return WriteText(static_cast<size_t>(grid->RowCount()), static_cast<size_t>(grid->ColCount()),
                   GridAt{*grid, &state, page}, format, encoding);
}

std::string WriteRowsText(const GridRows& rows, GridFormat format, GridEncoding encoding) {
  struct At {
    const GridRows& rows;
    std::string_view operator()(size_t c, size_t r) const { return rows[r][c]; }
    size_t ColsOf(size_t r) const { return rows[r].size(); }
    std::string Place(size_t c, size_t r) const { return InText(static_cast<int>(c), static_cast<int>(r)); }
    std::string LocalPlace(size_t c, size_t r) const {
      return LocalInText(static_cast<int>(c), static_cast<int>(r));
    }
  };
  return WriteText(rows.size(), 0, At{rows}, format, encoding);
}

std::string WriteCellsText(const StringGrid& grid, std::span<const int> rows, int left, int right,
                           GridFormat format, GridEncoding encoding, const TEditorState* state,
                           int page) {
  struct At {
    const StringGrid& g;
    std::span<const int> rows;
    int left;
    const TEditorState* state;
    int page;
    std::string_view operator()(size_t c, size_t r) const {
      const int col = left + static_cast<int>(c);
      const int row = rows[r];
      return g.Contains(col, row) ? g.Cells(col, row) : std::string_view();
    }
    size_t ColsOf(size_t) const { return 0; }  // no columns: every line is empty
    std::string Place(size_t c, size_t r) const {
      return state ? CellPlace(*state, page, left + static_cast<int>(c), rows[r])
                   : InText(static_cast<int>(c), static_cast<int>(r));
    }
    std::string LocalPlace(size_t c, size_t r) const {
      return state ? CellPlaceLocal(*state, page, left + static_cast<int>(c), rows[r])
                   : LocalInText(static_cast<int>(c), static_cast<int>(r));
    }
  };
  const size_t cols = right >= left ? static_cast<size_t>(right - left + 1) : 0;
  return WriteText(rows.size(), cols, At{grid, rows, left, state, page}, format, encoding);
}

namespace {

// Grid text as the parser sees it: the unread bytes at hand, refilled from the reader when
// they run out, never more than the limit. The bytes past the limit are not read: the parser
// stops with an error on reaching them, after every error the text before them holds.
class TextCursor {
 public:
  TextCursor(std::string_view text, const GridTextReader* read, size_t limit)
      : read_(read), limit_(limit) {
    if (text.size() > limit) {
      text = text.substr(0, limit);
      over_ = true;
    }
    view_ = text;
    taken_ = text.size();
  }
  // The bytes at hand, refilled when none are; empty only at the end of the text.
  std::string_view Avail() {
    if (pos_ == view_.size()) More(1);
    return view_.substr(pos_);
  }
  int Peek() {
    const std::string_view a = Avail();
    return a.empty() ? -1 : static_cast<unsigned char>(a[0]);
  }
  void Skip(size_t n) { pos_ += n; }
  // Skips prefix when the text starts with it.
  void SkipPrefix(std::string_view prefix) {
    if (view_.size() - pos_ < prefix.size()) More(prefix.size());
    if (view_.substr(pos_, prefix.size()) == prefix) pos_ += prefix.size();
  }

 private:
  static constexpr size_t kChunk = 64 * 1024;
  // Reads until at least want bytes are at hand or the text ends.
  void More(size_t want) {
    while (view_.size() - pos_ < want) {
      if (over_)
        throw DataError("the grid text is longer than any grid text of this table can be (" +
                            std::to_string(limit_) + " bytes); nothing was read past that",
                        "文本比这个表格的任何表格文本都长 (最多 " + std::to_string(limit_) +
                            " 字节), 超出的部分没有读取");
      if (!read_ || taken_ == limit_ + 1 || ended_) return;
      // The unread bytes move to the front, the new ones follow them.
      const std::string rest(view_.substr(pos_));
      buffer_.resize(rest.size() + kChunk);
      std::memcpy(buffer_.data(), rest.data(), rest.size());
      const size_t room = std::min(kChunk, limit_ + 1 - taken_);
      const size_t n = (*read_)(buffer_.data() + rest.size(), room);
      if (n == 0) ended_ = true;
      taken_ += n;
      size_t have = rest.size() + n;
      if (taken_ > limit_) {  // the byte past the limit is seen, not kept
        --have;
        over_ = true;
      }
      view_ = std::string_view(buffer_.data(), have);
      pos_ = 0;
    }
  }

  const GridTextReader* read_;
  size_t limit_;
  std::string buffer_;
  std::string_view view_;
  size_t pos_ = 0;
  size_t taken_ = 0;  // bytes of the text taken so far
  bool over_ = false;
  bool ended_ = false;
};

// Reads grid text in one pass and hands each field, converted to code page 936, to the sink:
// BeginRow() before the first field of a row; the field's bytes appended to sink.Out(); then
// Field(start, moreInRow), the field being Out() from start on, with moreInRow true when a
// separator follows it; EndRow() after the last field of a row. A sink stops the parse by
// throwing DataError. Text in code page 936 goes straight into Out(); UTF-8 is gathered a
// field at a time and converted at its end.
template <typename Sink>
void ParseGridText(TextCursor& text, GridFormat format, GridEncoding encoding, Sink& sink) {
  if (encoding == GridEncoding::Utf8) text.SkipPrefix("\xEF\xBB\xBF");
  const bool csv = format == GridFormat::Csv;
  const char sep = csv ? ',' : '\t';
  std::string& out = sink.Out();
  std::string utf8;        // the UTF-8 of the field being read
  size_t fieldNumber = 0;  // of the field being read, from 1, for messages
  size_t line = 1;         // line of the text, for messages
  bool rowOpen = false;
  auto lineError = [&](const std::string& what, const std::string& local) {
    return DataError("line " + std::to_string(line) + ": " + what,
                     "第 " + std::to_string(line) + " 行: " + local);
  };
  auto append = [&](std::string_view piece) {
    if (encoding == GridEncoding::Gbk)
      out.append(piece);
    else
      utf8.append(piece);
  };
  auto endField = [&] {
    if (encoding == GridEncoding::Gbk) return;
    if (!AppendUtf8AsCp936(utf8, out))
      throw DataError("line " + std::to_string(line) + ", field " + std::to_string(fieldNumber) +
                          ": the text is not valid UTF-8 or holds a character that code page 936 "
                          "cannot store",
                      "第 " + std::to_string(line) + " 行第 " + std::to_string(fieldNumber) +
                          " 个字段不是有效的 UTF-8, 或含有 GBK (代码页 936) 中没有的字符");
    utf8.clear();
  };
  auto endRow = [&](size_t start) {
    sink.Field(start, false);
    sink.EndRow();
    rowOpen = false;
  };
  while (text.Peek() >= 0) {
    if (!rowOpen) {
      sink.BeginRow();
      rowOpen = true;
      fieldNumber = 0;
    }
    ++fieldNumber;
    const size_t start = out.size();
    if (text.Peek() == '"') {
      const size_t fieldLine = line;
      text.Skip(1);
      for (;;) {  // one piece up to the next quote
        const std::string_view at = text.Avail();
        if (at.empty())
          throw DataError("line " + std::to_string(fieldLine) +
                              ": a quoted field is not closed (unbalanced quotes)",
                          "第 " + std::to_string(fieldLine) + " 行: 引号里的字段没有结束 (引号不成对)");
        const size_t quote = at.find('"');
        const std::string_view piece = at.substr(0, quote);
        for (char c : piece) {
          if (c == '\0') throw lineError("NUL byte in the text", "文本含有 NUL 字节");
          if (c == '\n') ++line;
        }
        append(piece);
        text.Skip(piece.size());
        if (quote == std::string_view::npos) continue;
        text.Skip(1);
        if (text.Peek() == '"') {  // a doubled quote stands for one
          append("\"");
          text.Skip(1);
          continue;
        }
        break;
      }
      const int next = text.Peek();
      if (next >= 0 && next != sep && next != '\n' && next != '\r')
        throw lineError("characters after the closing quote of a field", "字段的结束引号后面还有字符");
    } else {
      for (;;) {
        const std::string_view at = text.Avail();
        size_t end = 0;
        for (; end < at.size() && at[end] != sep && at[end] != '\n' && at[end] != '\r'; ++end) {
          if (at[end] == '\0') throw lineError("NUL byte in the text", "文本含有 NUL 字节");
          // TSV takes a quote inside a field as it stands, as spreadsheets do.
          if (csv && at[end] == '"')
            throw lineError("a double quote inside an unquoted field (unbalanced quotes)",
                            "没有引号的字段里有双引号 (引号不成对)");
        }
        append(at.substr(0, end));
        text.Skip(end);
        if (end < at.size() || at.empty()) break;
      }
    }
    endField();
    const int next = text.Peek();
    if (next < 0) {
      endRow(start);
      break;
    }
    if (next == sep) {
      sink.Field(start, true);
      text.Skip(1);
      if (text.Peek() < 0) {  // a line ending in a separator and no line break: an empty last field
        ++fieldNumber;
        endRow(out.size());
      }
      continue;
    }
    if (next == '\r') {
      text.Skip(1);
      if (text.Peek() != '\n') throw lineError("a CR without LF outside quotes", "引号外有 CR 而没有 LF");
    }
    text.Skip(1);  // LF
    endRow(start);
    ++line;
  }
}

// Collects every row, whatever its shape.
struct RowsSink {
  GridRows rows;
  std::string field;
  std::string& Out() { return field; }
  void BeginRow() { rows.emplace_back(); }
  void Field(size_t, bool) {
    rows.back().push_back(field);
    field.clear();
  }
  void EndRow() {}
};

DataError RowCountError(size_t dataRows, size_t records) {
  return DataError("the grid text has " + std::to_string(dataRows) + " data rows; this table has " +
                       std::to_string(records) + " records",
                   "文本有 " + std::to_string(dataRows) + " 行数据; 这个表格有 " +
                       std::to_string(records) + " 条记录");
}

DataError ColumnCountError(size_t row, size_t cols, size_t want) {
  const int r = static_cast<int>(row);
  return DataError(GridPlace(CellSource::GridText, 0, r) + " has " + std::to_string(cols) +
                       " columns; the grid has " + std::to_string(want),
                   GridPlaceLocal(CellSource::GridText, 0, r) + "有 " + std::to_string(cols) +
                       " 栏; 表格有 " + std::to_string(want) + " 栏");
}

DataError EmptyTextError() {
  return DataError("the grid text is empty: it needs at least the title row",
                   "文本是空的: 至少要有标题行");
}

DataError NoGridError() { return DataError("this page has no grid", "这一页没有表格"); }

// Refuses a first row that is not the page's title row: without it the first data row would
// be taken for titles and lost. cell(c) is the text's cell of column c.
template <typename CellOf>
void CheckTitleRow(const StringGrid& grid, size_t cols, CellOf cell) {
  for (size_t c = 0; c < cols; ++c) {
    const std::string_view found = cell(c);
    const std::string_view title = grid.Cells(static_cast<int>(c), 0);
    if (found == title) continue;
    throw DataError("the first row of the grid text must be the page's title row; column " +
                        std::to_string(c) + " holds \"" + Cp936ToUtf8Lossy(found) +
                        "\" where the title is \"" + Cp936ToUtf8Lossy(title) + "\"",
                    "文本的第一行必须是这一页的标题行; 第 " + std::to_string(c) + " 栏是 \"" +
                        Cp936ToUtf8Lossy(found) + "\", 标题是 \"" + Cp936ToUtf8Lossy(title) + "\"");
  }
}

// Checks the shape while the text is read and keeps the cells compactly: their bytes one
// after the other, each followed by a NUL (a cell never holds one), so that the cells of
// any text take at most its size plus one byte. The parse stops at the first row or column
// past the shape, and at a first row that is not the grid's title row.
struct ShapeSink {
  const StringGrid* grid = nullptr;
  size_t cols = 0;
  size_t maxRows = 0;  // rows the grid text may have, title row included; 0: any number
  size_t rows = 0;     // rows begun
  size_t fields = 0;   // fields of the current row
  size_t fieldStart = 0;
  std::string cells;   // the data cells: the title row and column 0 are read, then dropped

  std::string& Out() { return cells; }
  void BeginRow() {
    if (maxRows && rows == maxRows)
      throw DataError("the grid text has more than " + std::to_string(maxRows - 1) +
                          " data rows; this table has " + std::to_string(maxRows - 1) + " records",
                      "文本多于 " + std::to_string(maxRows - 1) + " 行数据; 这个表格有 " +
                          std::to_string(maxRows - 1) + " 条记录");
    ++rows;
    fields = 0;
  }
  void Field(size_t, bool moreInRow) {
    ++fields;
    if (moreInRow && fields == cols)
      throw DataError(GridPlace(CellSource::GridText, 0, static_cast<int>(rows - 1)) +
                          " has more than " + std::to_string(cols) + " columns; the grid has " +
                          std::to_string(cols),
                      GridPlaceLocal(CellSource::GridText, 0, static_cast<int>(rows - 1)) + "多于 " +
                          std::to_string(cols) + " 栏; 表格有 " + std::to_string(cols) + " 栏");
    if (fields == 1 && rows > 1)
      cells.resize(fieldStart);
    else
      cells += '\0';
    fieldStart = cells.size();
  }
  void EndRow() {
    if (fields != cols) throw ColumnCountError(rows - 1, fields, cols);
    if (rows > 1) return;
    // The title row, kept until here: compared, then dropped.
    const char* cell = cells.data();
    std::vector<std::string_view> titles;
    for (size_t c = 0; c < cols; ++c) {
      titles.emplace_back(cell);
      cell += titles.back().size() + 1;
    }
    CheckTitleRow(*grid, cols, [&titles](size_t c) { return titles[c]; });
    cells.clear();
    fieldStart = 0;
  }
};

// How wide a cell of a field can be written as grid text: every byte doubled as a quote in
// UTF-8 (a code page 936 character of two bytes takes at most three), quotes, a separator.
size_t WidestCell(int32_t width) {
  constexpr size_t kNumber = 40;  // a 32-bit number with its sign, blanks or prefix
  return std::max<size_t>(kNumber, 3 * static_cast<size_t>(std::max(width, 0)) + 3);
}

void ApplyText(TextCursor& text, GridFormat format, GridEncoding encoding, StringGrid& grid,
               bool variable) {
  const size_t want = static_cast<size_t>(grid.RowCount());
  ShapeSink sink;
  sink.grid = &grid;
  sink.cols = static_cast<size_t>(grid.ColCount());
  sink.maxRows = variable ? 0 : want;
  ParseGridText(text, format, encoding, sink);
  if (sink.rows == 0) throw EmptyTextError();
  if (!variable && sink.rows != want) throw RowCountError(sink.rows - 1, want - 1);
  if (sink.rows > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw DataError("the grid text has too many rows", "文本的行数太多");
  if (variable) grid.SetRowCount(static_cast<int>(sink.rows));
  // Every data cell in order (the title row and column 0 were not kept).
  const char* cell = sink.cells.data();
  for (size_t r = 1; r < sink.rows; ++r)
    for (size_t c = 1; c < sink.cols; ++c) {
      const size_t len = std::strlen(cell);
      grid.SetCell(static_cast<int>(c), static_cast<int>(r), std::string_view(cell, len));
      cell += len + 1;
    }
  // Rows that may be added or removed are numbered by their position, from 1, as Open
  // numbers them; column 0 of the text is ignored like everywhere else.
  if (variable)
    for (size_t r = 1; r < sink.rows; ++r) grid.Cells(0, static_cast<int>(r)) = std::to_string(r);
}

}  // namespace

GridRows ReadGridText(std::string_view text, GridFormat format, GridEncoding encoding) {
  RowsSink sink;
  TextCursor cursor(text, nullptr, text.size());
  ParseGridText(cursor, format, encoding, sink);
  return std::move(sink.rows);
}

size_t MaxGridTextSize(const TEditorState& state, int page) {
  const StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) return 0;
  size_t titles = 0;
  for (int c = 0; c < grid->ColCount(); ++c)
    titles += WidestCell(static_cast<int32_t>(grid->Cells(c, 0).size()));
  // A table whose rows may change: the text of its largest file, whose every entry takes at
  // least a few bytes of the file and at most a few times as many in the text.
  if (unit->VariableRows()) return titles + 8 * static_cast<size_t>(kMaxAnySizeFile);
  size_t row = WidestCell(0) + 2;  // column 0 and the line break
  for (const Field& f : unit->Columns(state)) row += WidestCell(f.Width);
  return titles + static_cast<size_t>(grid->RowCount()) * row;
}

void ApplyGridText(TEditorState& state, int page, std::string_view text, GridFormat format,
                   GridEncoding encoding) {
  StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) throw NoGridError();
  TextCursor cursor(text, nullptr, MaxGridTextSize(state, page));
  ApplyText(cursor, format, encoding, *grid, unit->VariableRows());
}

void ApplyGridText(TEditorState& state, int page, const GridTextReader& read, GridFormat format,
                   GridEncoding encoding) {
  StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) throw NoGridError();
  TextCursor cursor({}, &read, MaxGridTextSize(state, page));
  ApplyText(cursor, format, encoding, *grid, unit->VariableRows());
}

void ApplyGridRows(TEditorState& state, int page, const GridRows& rows) {
  StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) throw NoGridError();
  const bool variable = unit->VariableRows();
  const size_t want = static_cast<size_t>(grid->RowCount());
  if (rows.empty()) throw EmptyTextError();
  if (!variable && rows.size() != want) throw RowCountError(rows.size() - 1, want - 1);
  const size_t cols = static_cast<size_t>(grid->ColCount());
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].size() != cols) throw ColumnCountError(r, rows[r].size(), cols);
  CheckTitleRow(*grid, cols, [&rows](size_t c) { return std::string_view(rows[0][c]); });
  if (variable) grid->SetRowCount(static_cast<int>(rows.size()));
  for (size_t r = 1; r < rows.size(); ++r) {
    if (variable) grid->Cells(0, static_cast<int>(r)) = std::to_string(r);
    for (size_t c = 1; c < cols; ++c)
      grid->Cells(static_cast<int>(c), static_cast<int>(r)) = rows[r][c];
  }
}

}  // namespace ot
