// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a workbook with libxlsxwriter (its own copy of minizip's zip.h is why reading lives
// in another file).
#include <sys/mman.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "frame/cell_place.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/spreadsheet.h"

namespace ot {
namespace {

// Spreadsheets read "_x0041_" in a text as the character it names; a text that holds such a
// sequence itself has its underscore written as "_x005F_" so that it reads back as it is.
std::string EscapeUnderscores(const std::string& text) {
  // Both letter cases count as hex digits, so "_X00aF_" is escaped just as "_x00AF_" is.
  auto isHex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The test needs seven characters, "_x" plus four hex digits plus "_", so i + 6 must still be
    // inside the text. Only the leading underscore is replaced and the rest is copied on later
    // passes: "_x0041_" becomes "_x005F_x0041_". A closing underscore can also open the next
    // sequence, so in "_x0041_x0042_" both underscores that start a sequence are escaped.
    if (text[i] == '_' && i + 6 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
        text[i + 6] == '_') {
      out += "_x005F_";  // the underscore itself, escaped
      continue;
    }
    out += text[i];
  }
  return out;
}

// The width a text takes in a sheet, in characters: a character outside ASCII (Chinese,
// mostly) takes two.
double TextWidth(std::string_view utf8) {
  double width = 0;
  // Only ASCII bytes and UTF-8 lead bytes (0xC0 and above) add width; continuation bytes
  // (0x80–0xBF) add nothing. "中a" (E4 B8 AD 61) therefore measures 2 + 1 = 3.
  for (unsigned char c : utf8) {
    if (c < 0x80)
      width += 1;
    else if (c >= 0xC0)
      width += 2;
  }
  return width;
}

// Deleter for the workbook's unique_ptr. A throw before the explicit close still closes the
// workbook once.
struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// An unnamed file in memory that libxlsxwriter can open by name, for its output.
class MemoryFile {
 public:
  // MFD_CLOEXEC keeps the descriptor out of any child process; the name is only a label and is not
  // a path.
  MemoryFile() : fd_(::memfd_create("ot-table.xlsx", MFD_CLOEXEC)) {
    if (fd_ < 0)
      throw FileError(std::string("cannot make the workbook: ") + std::strerror(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // libxlsxwriter takes a file name, so the memfd is reached through the process's /proc
  // descriptor link.
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  // pread reads from offset 0 whatever the descriptor's current offset is, looping until it
  // returns 0 at end of file; a read cut short by a signal (EINTR) is retried.
  std::string Contents() const {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError(std::string("cannot read the workbook made: ") + std::strerror(errno));
      if (n == 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    return bytes;
  }

 private:
  int fd_;
};

// Turns any libxlsxwriter error code into a FileError with the library's message.
void Check(lxw_error error) {
  if (error != LXW_NO_ERROR)
    throw FileError(std::string("cannot make the workbook: ") + lxw_strerror(error));
}

}  // namespace

// Row 0 is written as bold text. In number columns, data rows that hold a plain integer become
// numeric cells. Every other cell goes from code page 936 to escaped UTF-8. Widths are tracked per
// column as cells are written, then set, and the header row is frozen. The workbook must be closed
// before its bytes can be read.
std::string WriteGridWorkbook(const TEditorState& state, int page) {
  const StringGrid* pageGrid = state.GridOfPage(page);
  if (!pageGrid) throw DataError("this page has no grid");
  const StringGrid& grid = *pageGrid;
  const std::vector<bool> numberColumns = NumberColumnsOfPage(state, page);
  MemoryFile file;
  const std::string path = file.Path();
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(path.c_str()));
  if (!workbook) throw FileError("cannot make the workbook");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  lxw_format* bold = workbook_add_format(workbook.get());
  if (!sheet || !bold) throw FileError("cannot make the workbook");
  format_set_bold(bold);
  const int cols = grid.ColCount();
  // Every column starts at a width of 4; std::max guards against a negative column count.
  std::vector<double> widths(static_cast<size_t>(std::max(cols, 0)), 4);
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::string_view cell = grid.Cells(c, r);
      // The header row is never numeric. The size check keeps a column past the end of
      // numberColumns from being read.
      const bool number = r > 0 && static_cast<size_t>(c) < numberColumns.size() &&
                          numberColumns[static_cast<size_t>(c)] && IsPlainInteger(cell);
      double& width = widths[static_cast<size_t>(c)];
      if (number) {
        width = std::max(width, static_cast<double>(cell.size()));
        // IsPlainInteger allows at most 15 digits, which is below 2^53, so std::stod yields the
        // exact integer.
        Check(worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                     std::stod(std::string(cell)), nullptr));
        continue;
      }
      // Empty data cells are skipped, but an empty header cell is still written, in bold.
      if (cell.empty() && r > 0) continue;  // an empty cell is no cell
      const std::optional<std::string> utf8 = TryCp936ToUtf8(cell);
      if (!utf8)
        throw DataError(CellPlace(state, page, c, r) + ": not valid code page 936 text");
      width = std::max(width, TextWidth(*utf8));
      Check(worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                   EscapeUnderscores(*utf8).c_str(), r == 0 ? bold : nullptr));
    }
  }
  // Width is capped at 60 and then 2 is added for padding: a column measured at 75 gets 62, and an
  // all-empty one gets 4 + 2 = 6.
  for (int c = 0; c < cols; ++c)
    Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                               std::min(widths[static_cast<size_t>(c)], 60.0) + 2, nullptr));
  worksheet_freeze_panes(sheet, 1, 0);
  // release() hands the workbook over so the deleter does not close it a second time; the close is
  // what writes the file, and its error is checked here.
  Check(workbook_close(workbook.release()));
  return file.Contents();
}

// Accepts an optional '-' followed by 1 to 15 digits with no leading zero, and rejects "-0". So
// "0", "42" and "-7" pass, while "007", "-", "-0" and any 16-digit number fail.
bool IsPlainInteger(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 15) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  // digits == "0" with a text size of 2 can only be "-0".
  return !(digits == "0" && text.size() == 2);
}

std::vector<bool> NumberColumnsOfPage(const TEditorState& state, int page) {
  // Column 0 is always numeric. Indices that the unit reports outside the grid's columns are
  // ignored.
  std::vector<bool> numbers(static_cast<size_t>(state.GridOfPage(page)->ColCount()), false);
  if (!numbers.empty()) numbers[0] = true;
  for (int col : state.UnitOfPage(page)->NumberColumns(state))
    if (col >= 0 && static_cast<size_t>(col) < numbers.size()) numbers[static_cast<size_t>(col)] = true;
  return numbers;
}

// Matches the bare word "xlsx" or any name ending in ".xlsx" in any letter case: "Book.XLSX"
// passes, "a.xls" does not.
bool IsWorkbookName(std::string_view name) {
  if (name == "xlsx") return true;
  if (name.size() < 5) return false;
  std::string end(name.substr(name.size() - 5));
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == ".xlsx";
}

}  // namespace ot
