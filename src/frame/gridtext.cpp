// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/gridtext.h"

#include <cstring>
#include <limits>

#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"

namespace ot {
namespace {

std::string Where(size_t row, size_t col) {
  return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

// CSV quotes a field holding a comma, TSV one holding a tab; both one holding a double quote
// or a line break, as spreadsheets and Python's csv module write them.
bool NeedsQuotes(std::string_view cell, GridFormat format) {
  return cell.find_first_of(format == GridFormat::Csv ? ",\"\r\n" : "\t\"\r\n") !=
         std::string_view::npos;
}

void AppendCell(std::string& out, std::string_view cell, size_t row, size_t col,
                GridFormat format, GridEncoding encoding) {
  std::string converted;
  std::string_view text = cell;
  if (encoding == GridEncoding::Utf8) {
    auto utf8 = TryCp936ToUtf8(cell);
    if (!utf8)
      throw DataError("the cell at " + Where(row, col) +
                      " is not valid code page 936 text; use --encoding gbk to pass its bytes");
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
      AppendCell(out, cellAt(c, r), r, c, format, encoding);
    }
    // A row of one empty field is written as "" so that it does not read as a row of none.
    if (n == 1 && cellAt(0, r).empty()) out += "\"\"";
    out += eol;
  }
  return out;
}

}  // namespace

std::string WriteGridText(const StringGrid& grid, GridFormat format, GridEncoding encoding) {
  struct At {
    const StringGrid& g;
    std::string_view operator()(size_t c, size_t r) const {
      return g.Cells(static_cast<int>(c), static_cast<int>(r));
    }
    size_t ColsOf(size_t) const { return static_cast<size_t>(g.ColCount()); }
  };
  return WriteText(static_cast<size_t>(grid.RowCount()), static_cast<size_t>(grid.ColCount()),
                   At{grid}, format, encoding);
}

std::string WriteRowsText(const GridRows& rows, GridFormat format, GridEncoding encoding) {
  struct At {
    const GridRows& rows;
    std::string_view operator()(size_t c, size_t r) const { return rows[r][c]; }
    size_t ColsOf(size_t r) const { return rows[r].size(); }
  };
  return WriteText(rows.size(), 0, At{rows}, format, encoding);
}

std::string WriteCellsText(const StringGrid& grid, std::span<const int> rows, int left, int right,
                           GridFormat format, GridEncoding encoding) {
  struct At {
    const StringGrid& g;
    std::span<const int> rows;
    int left;
    std::string_view operator()(size_t c, size_t r) const {
      const int col = left + static_cast<int>(c);
      const int row = rows[r];
      return g.Contains(col, row) ? g.Cells(col, row) : std::string_view();
    }
    size_t ColsOf(size_t) const { return 0; }  // no columns: every line is empty
  };
  const size_t cols = right >= left ? static_cast<size_t>(right - left + 1) : 0;
  return WriteText(rows.size(), cols, At{grid, rows, left}, format, encoding);
}

namespace {

// Reads grid text in one pass and hands each field, converted to code page 936, to the sink:
// BeginRow() before the first field of a row; the field's bytes appended to sink.Out(); then
// Field(start, moreInRow), the field being Out() from start on, with moreInRow true when a
// separator follows it; EndRow() after the last field of a row. A sink stops the parse by
// throwing DataError. The parser itself keeps no copy of a field: the pieces of the text
// between doubled quotes go straight into Out(), converted on the way.
template <typename Sink>
void ParseGridText(std::string_view text, GridFormat format, GridEncoding encoding, Sink& sink) {
  if (encoding == GridEncoding::Utf8 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const bool csv = format == GridFormat::Csv;
  const char sep = csv ? ',' : '\t';
  std::string& out = sink.Out();
  size_t fieldNumber = 0;  // of the field being read, from 1, for messages
  size_t line = 1;         // line of the text, for messages
  size_t i = 0;
  const size_t n = text.size();
  bool rowOpen = false;
  auto lineError = [&](const std::string& what) {
    return DataError("line " + std::to_string(line) + ": " + what);
  };
  auto append = [&](std::string_view piece) {
    if (encoding == GridEncoding::Gbk) {
      out.append(piece);
    } else if (!AppendUtf8AsCp936(piece, out)) {
      throw DataError("line " + std::to_string(line) + ", field " + std::to_string(fieldNumber) +
                      ": the text is not valid UTF-8 or holds a character that code page 936 "
                      "cannot store");
    }
  };
  auto endRow = [&](size_t start) {
    sink.Field(start, false);
    sink.EndRow();
    rowOpen = false;
  };
  while (i < n) {
    if (!rowOpen) {
      sink.BeginRow();
      rowOpen = true;
      fieldNumber = 0;
    }
    ++fieldNumber;
    const size_t start = out.size();
    if (text[i] == '"') {
      const size_t fieldLine = line;
      ++i;
      for (;;) {  // one piece up to the next quote
        const size_t quote = text.find('"', i);
        if (quote == std::string_view::npos)
          throw DataError("line " + std::to_string(fieldLine) +
                          ": a quoted field is not closed (unbalanced quotes)");
        const std::string_view piece = text.substr(i, quote - i);
        for (char c : piece) {
          if (c == '\0') throw lineError("NUL byte in the text");
          if (c == '\n') ++line;
        }
        append(piece);
        i = quote + 1;
        if (i < n && text[i] == '"') {  // a doubled quote stands for one
          out += '"';
          ++i;
          continue;
        }
        break;
      }
      if (i < n && text[i] != sep && text[i] != '\n' && text[i] != '\r')
        throw lineError("characters after the closing quote of a field");
    } else {
      size_t end = i;
      for (; end < n && text[end] != sep && text[end] != '\n' && text[end] != '\r'; ++end) {
        if (text[end] == '\0') throw lineError("NUL byte in the text");
        // TSV takes a quote inside a field as it stands, as spreadsheets do.
        if (csv && text[end] == '"')
          throw lineError("a double quote inside an unquoted field (unbalanced quotes)");
      }
      append(text.substr(i, end - i));
      i = end;
    }
    if (i >= n) {
      endRow(start);
      break;
    }
    if (text[i] == sep) {
      sink.Field(start, true);
      ++i;
      if (i == n) {  // a line ending in a separator and no line break: an empty last field
        ++fieldNumber;
        endRow(out.size());
      }
      continue;
    }
    if (text[i] == '\r') {
      if (i + 1 >= n || text[i + 1] != '\n') throw lineError("a CR without LF outside quotes");
      ++i;
    }
    ++i;  // LF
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

std::string RowCountMessage(size_t dataRows, size_t records) {
  return "the grid text has " + std::to_string(dataRows) + " data rows; this table has " +
         std::to_string(records) + " records";
}

std::string ColumnCountMessage(size_t row, size_t cols, size_t want) {
  return "row " + std::to_string(row) + " of the grid text has " + std::to_string(cols) +
         " columns; the grid has " + std::to_string(want);
}

// Checks the shape while the text is read and keeps the cells compactly: their bytes one
// after the other, each followed by a NUL (a cell never holds one), so that the cells of
// any text take at most its size plus one byte. The parse stops at the first row or column
// past the shape.
struct ShapeSink {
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
                      " data rows; this table has " + std::to_string(maxRows - 1) + " records");
    ++rows;
    fields = 0;
  }
  void Field(size_t, bool moreInRow) {
    ++fields;
    if (moreInRow && fields == cols)
      throw DataError("row " + std::to_string(rows - 1) + " of the grid text has more than " +
                      std::to_string(cols) + " columns; the grid has " + std::to_string(cols));
    if (rows == 1 || fields == 1)
      cells.resize(fieldStart);
    else
      cells += '\0';
    fieldStart = cells.size();
  }
  void EndRow() {
    if (fields != cols) throw DataError(ColumnCountMessage(rows - 1, fields, cols));
  }
};

}  // namespace

GridRows ReadGridText(std::string_view text, GridFormat format, GridEncoding encoding) {
  RowsSink sink;
  ParseGridText(text, format, encoding, sink);
  return std::move(sink.rows);
}

void ApplyGridText(TEditorState& state, int page, std::string_view text, GridFormat format,
                   GridEncoding encoding, const std::function<void()>& doneReading) {
  StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) throw DataError("this page has no grid");
  const bool variable = unit->VariableRows();
  const size_t want = static_cast<size_t>(grid->RowCount());
  ShapeSink sink;
  sink.cols = static_cast<size_t>(grid->ColCount());
  sink.maxRows = variable ? 0 : want;
  sink.cells.reserve(text.size() + 1);
  ParseGridText(text, format, encoding, sink);
  if (sink.rows == 0) throw DataError("the grid text is empty: it needs at least the title row");
  if (!variable && sink.rows != want) throw DataError(RowCountMessage(sink.rows - 1, want - 1));
  if (sink.rows > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw DataError("the grid text has too many rows");
  // The text is no longer needed: its owner may free it before the grid grows.
  if (doneReading) doneReading();
  if (variable) grid->SetRowCount(static_cast<int>(sink.rows));
  // Every data cell in order (the title row and column 0 were not kept).
  const char* cell = sink.cells.data();
  for (size_t r = 1; r < sink.rows; ++r)
    for (size_t c = 1; c < sink.cols; ++c) {
      const size_t len = std::strlen(cell);
      grid->SetCell(static_cast<int>(c), static_cast<int>(r), std::string_view(cell, len));
      cell += len + 1;
    }
  // Rows that may be added or removed are numbered by their position, from 1, as Open
  // numbers them; column 0 of the text is ignored like everywhere else.
  if (variable)
    for (size_t r = 1; r < sink.rows; ++r) grid->Cells(0, static_cast<int>(r)) = std::to_string(r);
}

void ApplyGridRows(TEditorState& state, int page, const GridRows& rows) {
  StringGrid* grid = state.GridOfPage(page);
  const TableUnit* unit = state.UnitOfPage(page);
  if (!grid || !unit) throw DataError("this page has no grid");
  const bool variable = unit->VariableRows();
  const size_t want = static_cast<size_t>(grid->RowCount());
  if (rows.empty()) throw DataError("the grid text is empty: it needs at least the title row");
  if (!variable && rows.size() != want) throw DataError(RowCountMessage(rows.size() - 1, want - 1));
  const size_t cols = static_cast<size_t>(grid->ColCount());
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].size() != cols) throw DataError(ColumnCountMessage(r, rows[r].size(), cols));
  if (variable) grid->SetRowCount(static_cast<int>(rows.size()));
  for (size_t r = 1; r < rows.size(); ++r) {
    if (variable) grid->Cells(0, static_cast<int>(r)) = std::to_string(r);
    for (size_t c = 1; c < cols; ++c)
      grid->Cells(static_cast<int>(c), static_cast<int>(r)) = rows[r][c];
  }
}

}  // namespace ot
