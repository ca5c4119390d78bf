// SPDX-License-Identifier: GPL-3.0-or-later
// ot-table: the editor's Open, Save and Export commands for scripts.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "formats/formats.h"
#include "frame/cell_place.h"
#include "frame/client_folder.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/filesys.h"
#include "frame/gridtext.h"
#include "frame/spreadsheet.h"
#include "frame/hex_dump.h"
#include "frame/recognition.h"
#include "frame/references.h"
#include "frame/stored_values.h"
#include "frame/table_diff.h"
#include "frame/table_merge.h"
#include "frame/version.h"

namespace {

using namespace ot;

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: ot-table COMMAND FILE [options]\n"
    "\n"
    "commands:\n"
    "  info   FILE [--fields]       show what Open recognises and the texts it sets\n"
    "  dump   FILE [-o OUT]         write the table's grid as CSV or TSV\n"
    "  apply  FILE GRID -o OUT      replace the data cells by GRID and save to OUT\n"
    "                               (--dry-run: say what would change, write nothing)\n"
    "  export FILE -o OUT           run the Export command of the table's page into OUT\n"
    "  diff   A B                   list the cells and bytes that differ between two tables\n"
    "                               (or between the tables of two folders)\n"
    "  textconv FILE                the grid and the bytes no cell shows, for git diff\n"
    "  merge  BASE OURS THEIRS -o OUT  three-way merge of a table, for git merge\n"
    "  check  PATH...               gate numbers that name no gate, and what Open notes, over\n"
    "                               the tables of folders and files\n"
    "\n"
    "options:\n"
    "  --encoding utf-8|gbk         cell text in UTF-8 (default) or raw code page 936\n"
    "  --format csv|tsv             grid text format (default csv); diff, check: text|csv\n"
    "  --fields                     info: one line per column with its field in the record\n"
    "  --dry-run, --strict          apply: write nothing / refuse values stored otherwise\n"
    "  -q, --quiet                  apply: no line saying what changed; diff: no output\n"
    "  -o, --output OUT             output file, - for standard output (dump: also when absent)\n"
    "  --force                      apply, export: write OUT even where Open would not take its\n"
    "                               name for this table\n"
    "  -h, --help                   show this help (ot-table COMMAND --help for one command)\n"
    "  --version                    show the version\n"
    "  --                           the arguments after it are file names, even with a -\n"
    "\n"
    "exit status: 0 done, 1 the file or the data was refused, 2 wrong command line;\n"
    "diff and apply --dry-run: 0 the same, 1 different, 2 trouble;\n"
    "check: 0 nothing found, 1 something found, 2 trouble;\n"
    "merge: 0 merged, 1 conflicts (ours kept there), 2 trouble\n";

const std::map<std::string, std::string> kCommandHelp = {
    {"info",
     "usage: ot-table info FILE [--fields]\n"
     "Opens FILE as the editor does (by extension and size) and prints the table, its layout,\n"
     "the file size, the number of records and every text that Open puts into the page's\n"
     "edit boxes, one per line, in UTF-8.\n"
     "With --fields it adds one line per grid column after column 0, its fields separated by\n"
     "tabs: the word field, the column number, its title, the field's offset within the\n"
     "record, its width in bytes and its kind (u8, u16, u32, i8, i16, i32, text; none for a\n"
     "column whose cells Save does not read: no bytes stand behind it, or the table computes\n"
     "them). A column without bytes shows - as its offset.\n"},
    {"dump",
     "usage: ot-table dump FILE [--encoding utf-8|gbk] [--format csv|tsv] [-o OUT]\n"
     "Prints the page's grid after Open exactly as the window shows it: the title row first,\n"
     "every column, column 0 included. CSV follows RFC 4180 (lines end in CR LF); TSV is\n"
     "what spreadsheets write: a field holding a tab, a line break or a double quote is\n"
     "quoted and its quotes doubled (lines end in LF). With --encoding utf-8 a cell that is\n"
     "not valid code page 936 text is refused with its row and column. OUT is never FILE\n"
     "itself.\n"},
    {"apply",
     "usage: ot-table apply FILE GRID [--encoding utf-8|gbk] [--format csv|tsv] [--strict]\n"
     "                      [--quiet] [--force] -o OUT\n"
     "       ot-table apply FILE GRID [options] --dry-run\n"
     "Opens FILE, replaces its data cells by GRID (the shape of dump: its first row must be\n"
     "the page's title row; column 0 is ignored), then saves the table to OUT in the layout\n"
     "it was read in.\n"
     "A table of fixed records needs one data row per record; the data rows of a message\n"
     "file are its entries, so rows may be added or removed.\n"
     "GRID may be - for standard input (a pipe or <(...) is read the same way), OUT - for\n"
     "standard output. On any error OUT is left as it was. OUT must be a name that Open\n"
     "takes for this table (its extension, and its size for a .bmd table); --force writes\n"
     "any name.\n"
     "Each value stored other than typed (a number outside its field's range, a text\n"
     "longer than its field) is named on stderr: row, column, typed, stored; at most 20\n"
     "lines, then how many more. Then one line says what the save changed against FILE:\n"
     "\"changed N cells in M records\", with the records added and removed and the bytes no\n"
     "cell shows where there are any.\n"
     "  --dry-run  write nothing; print what would change as diff prints it and exit as\n"
     "             diff does: 0 nothing would change, 1 something would, 2 trouble\n"
     "  --strict   refuse, before writing anything, a value that would be stored other\n"
     "             than typed (each is named; exit status 1)\n"
     "  -q, --quiet  no line saying what changed (with --dry-run: print nothing)\n"},
    {"export",
     "usage: ot-table export FILE [--force] -o OUT\n"
     "Opens FILE, then runs the Export command of its page: a text list for the gate and\n"
     "skill tables, the table file itself (as Save writes it) for the others. OUT may be -\n"
     "for standard output. A table file goes only to a name that Open takes for this table,\n"
     "unless --force; a text list never over FILE itself.\n"},
    {"textconv",
     "usage: ot-table textconv FILE [--encoding utf-8|gbk]\n"
     "Prints FILE as text for git diff: its grid as CSV with LF line ends (title row first,\n"
     "column 0 included; a cell that is not valid code page 936 as its bytes in hexadecimal,\n"
     "<not code page 936: FF FE>), then a line starting with # that names the table and\n"
     "layout, then the bytes that no cell shows (check values, counts, bytes behind a text's\n"
     "terminator, headers), 16 to a line as diff names them, runs of zero bytes left out.\n"
     "So every changed byte of the file changes the text. It never fails: a file it cannot\n"
     "open as a table gives one line saying why, then a hex dump of its bytes.\n"
     "In .gitattributes: *.bmd diff=ottable; then:\n"
     "  git config diff.ottable.textconv \"ot-table textconv\"\n"},
    {"merge",
     "usage: ot-table merge BASE OURS THEIRS -o OUT [--name NAME] [--encoding utf-8|gbk]\n"
     "Merges two changed versions of a table (OURS and THEIRS) with the version both come\n"
     "from (BASE), as git merges lines: what changed on one side only is taken, cell by cell,\n"
     "and byte by byte where no cell looks; the same change on both sides is taken once.\n"
     "The entries of message files are aligned as diff(1) aligns lines, so entries added and\n"
     "removed on either side merge. A cell changed in two ways is a conflict: OUT keeps OURS\n"
     "there, and each conflict is listed on stderr with its record, column, title and the\n"
     "three texts; so is an entry removed on one side and changed on the other.\n"
     "The three files are recognised by their names, or all by NAME when --name is given\n"
     "(git hands a merge driver temporary files). Exit status: 0 merged cleanly, 1 conflicts\n"
     "(OUT written, ours kept there), 2 trouble (nothing written).\n"
     "In .gitattributes: *.bmd merge=ottable; then:\n"
     "  git config merge.ottable.driver \"ot-table merge %O %A %B -o %A --name %P\"\n"},
    {"check",
     "usage: ot-table check PATH... [--format text|csv]\n"
     "Opens the tables of each folder PATH (each file Open recognises onto its page, as the\n"
     "editor opens a folder) and the files PATH named, which are checked together as one\n"
     "folder's files are, and reports:\n"
     "  every value of a field that names a record of another table (the gate numbers\n"
     "    \"Gate编号\" of the move requests and \"目标门号\" of the gates) that names no record of\n"
     "    that table: the file, the record as column 0 shows it, the column number and title,\n"
     "    the value as Save stores it, and the table named; nothing is reported of a field\n"
     "    whose table is not among those opened with it;\n"
     "  every note Open gives of a table (a message text holding a zero byte, say);\n"
     "  the files of a folder left out: those Open does not recognise, and a second file of\n"
     "    a table already taken (the file named as the table's own, else the first by name,\n"
     "    is taken).\n"
     "--format text (default) writes one line each; --format csv writes the title line\n"
     "file,kind,record,column,title,value,detail and one line each (kind: reference, note,\n"
     "skipped; RFC 4180, lines end in CR LF).\n"
     "Exit status: 0 nothing found (left-out files do not count), 1 a reference naming no\n"
     "record or a note found, 2 trouble (a path that is no folder or table, a table Open\n"
     "refuses; the others are still checked).\n"},
    {"diff",
     "usage: ot-table diff A B [--format text|csv] [--encoding utf-8|gbk] [-q]\n"
     "Opens A and B, which must be the same table in the same layout, and prints every\n"
     "difference, record by record in file order:\n"
     "  a cell that differs: the record as column 0 shows it, the column number and title,\n"
     "    A's text and B's text;\n"
     "  bytes that differ where no column looks (check values, unknown bytes, bytes behind a\n"
     "    text's terminator, the spare byte of a message head): the record and the byte\n"
     "    range in the record, or \"header\", \"trailer\" or \"after record N\" for bytes\n"
     "    outside the records, with both sides' bytes in hexadecimal;\n"
     "  a message file's entries are aligned as diff(1) aligns lines, so that one entry\n"
     "    deleted is one entry removed; an entry only B has is \"added\", one only A has is\n"
     "    \"removed\", shown as its cells on one CSV line; an added entry is numbered as in B.\n"
     "Where column 0 numbers the records within blocks (the item tables), the grid row follows\n"
     "the number: \"5 (row 38)\".\n"
     "--format text (default) writes one line per difference, texts in double quotes;\n"
     "--format csv writes the title line record,column,title,a,b and then one line per\n"
     "difference (RFC 4180, lines end in CR LF). Nothing is printed when the tables are the\n"
     "same; with -q, --quiet nothing is printed at all. Exit status as diff(1): 0 the same,\n"
     "1 different, 2 trouble (a file refused, not the same table and layout, a wrong command\n"
     "line).\n"
     "A and B may be two client folders: their tables are paired by table (the page each\n"
     "opens onto, as the editor opens a folder; files that are no table are left out). A\n"
     "table only one folder has is named (\"Only in DIR: NAME (TABLE)\"); for each pair that\n"
     "differs a line \"diff A/NAME B/NAME\" comes before its differences, and a pair of two\n"
     "layouts gives \"Layouts differ: ...\". --format csv writes a_file,b_file before each\n"
     "difference's fields. With -q one line names each table that differs (\"Tables A/NAME\n"
     "and B/NAME differ\") or that only one folder has. The exit status counts all tables.\n"},
};

// Prints a message on stderr as one line after "ot-table: ", with every control character
// escaped (a line feed too): messages carry texts from outside (arguments, cells, names).
void Say(std::string_view text) {
  const std::string line = "ot-table: " + EscapeControls(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

// Writes text to standard output whole; a full disk or a closed pipe behind it is a failure.
void WriteStandardOutput(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout))
    throw OtError(std::string("cannot write to standard output: ") + std::strerror(errno));
}

struct Options {
  std::string command;
  std::vector<std::string> positional;
  std::optional<std::string> out;
  GridEncoding encoding = GridEncoding::Utf8;
  GridFormat format = GridFormat::Csv;
  std::optional<std::string> formatName;  // checked against the command's formats
  bool fields = false;
  bool help = false;
  bool dryRun = false;  // apply: write nothing, print what would change
  bool strict = false;  // apply: refuse values stored other than typed
  bool quiet = false;   // apply: no line saying what changed
  std::optional<std::string> name;  // merge: the name that recognises the files
  bool force = false;
  bool workbook = false;       // dump, apply: the grid as an xlsx workbook
  bool encodingGiven = false;  // --encoding was given
};

// A table file goes only to a name that Open would take for this table again.
void CheckOutputName(const TEditorState& state, const std::string& path, size_t size) {
  const std::string_view ext = ExtractFileExt(path);
  const auto row = state.Recognise(ext, static_cast<int64_t>(size));
  if (row && row->Page == state.ActivePageIndex) return;
  const TableUnit* unit = state.UnitOfPage(state.ActivePageIndex);
  const std::string table = unit ? std::string(unit->FileName()) : std::string("this table");
  throw DataError("the Open command would not open " + QuoteFileName(path) + " as " + table +
                  " (" + std::to_string(size) + " bytes): its name must end in " +
                  std::string(ExtractFileExt(table)) +
                  " as the table's does; --force writes it anyway. Nothing was written");
}

// Answers every dialog from the command line and prints messages on stderr.
class CommandLinePort : public UserPort {
 public:
  std::string Subject;  // printed before each message when not empty (the file concerned)
  std::optional<std::string> OpenPath;
  std::optional<std::string> SavePath;
  const TEditorState* State = nullptr;  // for the check of a table's output name
  bool Force = false;                   // --force: any output name
  std::string LastMessage;
  std::optional<std::string> ChooseFile(FileDialog dialog) override {
    dialog_ = dialog;
    return dialog == FileDialog::Open ? OpenPath : SavePath;
  }
  void WriteChosenFile(const std::string& path, std::string_view bytes) override {
    if (path == "-") {
      WriteStandardOutput(bytes);
      return;
    }
    if (dialog_ == FileDialog::Save && !Force && State) CheckOutputName(*State, path, bytes.size());
    const std::string notice = WriteFileAtomically(path, bytes);
    if (!notice.empty()) Say(notice);
  }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    LastMessage = std::string(text);
    // One line per message, as the window shows it in one box, its own line breaks as
    // blanks; a failed Open gives the file and the reason on a line of its own after it.
    const std::string head = Subject + (Subject.empty() ? "" : ": ") + std::string(caption) + ": ";
    const size_t reason = text.starts_with(kOpenFailedMessage) ? text.find('\n') : std::string::npos;
    std::string flat(text.substr(0, reason));
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    Say(head + flat);
    if (reason != std::string::npos) Say(text.substr(reason + 1));
  }

 private:
  FileDialog dialog_ = FileDialog::Open;
};

int Usage(const std::string& problem) {
  Say(problem);
  std::fputs("Try 'ot-table --help'.\n", stderr);
  return kUsage;
}

// Why Open refused a file, for the line after its message: the system's reason when it
// cannot be read, else what of its name or size no table has.
std::string RefusalReason(const TEditorState& state, const std::string& path) {
  const FileProbe probe = ProbeFile(path);
  if (probe.Size < 0) return probe.Reason;
  const std::string_view ext = ExtractFileExt(path);
  if (ext == ".bmd")
    return "a .bmd file of " + std::to_string(probe.Size) + " bytes, a size no table has";
  if (state.AnySizeExtension(ext)) return "its content is not a valid table of its kind";
  return ext.empty() ? "its name has no extension of a table"
                     : "the extension " + QuoteFileName(ext) + " is not one of a table";
}

// Opens FILE through the Open command; false (with the Open command's message, then a line
// naming the file and the reason, printed) when it is refused. What Open has to say about
// the file goes to stderr, unless the command shows every byte of the file anyway (diff).
bool OpenTable(TEditorState& state, const std::string& file, std::string subject = {},
               bool sayNotice = true) {
  CommandLinePort port;
  port.Subject = std::move(subject);
  port.OpenPath = file;
  if (OpenBtnClick(state, port) != OpenOutcome::Opened) {
    // A message that names the file already gives the reason on its own line.
    if (port.LastMessage.find(QuoteFileName(file)) == std::string::npos)
      Say(QuoteFileName(file) + ": " + RefusalReason(state, file));
    return false;
  }
  if (sayNotice && !state.OpenNotice.empty()) Say(state.OpenNotice);
  return true;
}

// "-" and no -o at all are standard output.
void WriteOutput(const std::optional<std::string>& out, const std::string& text) {
  if (out && *out != "-") {
    const std::string notice = WriteFileAtomically(*out, text);
    if (!notice.empty()) Say(notice);
  } else {
    WriteStandardOutput(text);
  }
}

// Refuses an output that is the very file an input is (links and ".." included): what would
// be written there is not that file's content.
void CheckNotInput(const std::optional<std::string>& out, const std::string& input,
                   std::string_view what) {
  if (!out || *out == "-" || input == "-") return;
  struct stat a, b;
  if (::stat(out->c_str(), &a) != 0 || ::stat(input.c_str(), &b) != 0) return;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    throw DataError(QuoteFileName(*out) + " is " + QuoteFileName(input) + " itself; writing " +
                    std::string(what) + " there would replace it. Nothing was written");
}

int Info(TEditorState& state, const std::string& file, bool fields) {
  if (!OpenTable(state, file)) return kRefused;
  const int page = state.ActivePageIndex;
  const TableUnit* unit = state.UnitOfPage(page);
  const StringGrid* grid = state.GridOfPage(page);
  std::string text = "file: " + QuoteFileName(file) + "\n";
  text += "table: " + std::string(unit->FileName()) + "\n";
  const int layout = unit->CurrentLayout(state);
  text += "layout: " +
          (layout >= 0 ? std::string(unit->Layouts()[static_cast<size_t>(layout)].Name)
                       : std::string("none")) +
          "\n";
  text += "size: " + std::to_string(ProbeFile(file).Size) + "\n";
  text += "records: " + std::to_string(grid->RowCount() - 1) + "\n";
  text += "page: " + std::to_string(page) + "\n";
  // Edit boxes may hold texts of the file.
  for (std::string_view name : unit->OpenEditBoxes())
    text += std::string(name) + ": " + EscapeControls(Cp936ToUtf8Lossy(*state.EditBox(name))) + "\n";
  if (fields) {
    int column = 1;
    for (const Field& f : unit->Columns(state)) {
      const bool noBytes = f.Width == 0 && (f.Kind == FieldKind::None || f.Kind == FieldKind::Absent);
      text += "field\t" + std::to_string(column++) + "\t" + std::string(f.Title) + "\t" +
              (noBytes ? std::string("-") : std::to_string(f.Offset)) + "\t" +
              std::to_string(f.Width) + "\t" + KindName(f) + "\n";
    }
  }
  WriteOutput(std::nullopt, text);
  return kDone;
}

int Dump(TEditorState& state, const Options& o) {
  CheckNotInput(o.out, o.positional[0], "the grid text");
  if (!OpenTable(state, o.positional[0])) return kRefused;
  const int page = state.ActivePageIndex;
  if (o.workbook)
    WriteOutput(o.out, WriteGridWorkbook(state, page));
  else
    WriteOutput(o.out, WriteGridText(state, page, o.format, o.encoding));
  return kDone;
}

// The reader of grid text from a file, a pipe or standard input ("-"), a piece at a time.
class GridInput {
 public:
  explicit GridInput(const std::string& path) : path_(path) {
    if (path == "-") {
      fd_ = STDIN_FILENO;
      return;
    }
    // Blocking: a pipe or a process substitution is read as it comes.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(errno);
    if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  }
  ~GridInput() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
  }
  GridInput(const GridInput&) = delete;
  GridInput& operator=(const GridInput&) = delete;
  size_t Read(char* data, size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) Fail(errno);
    }
  }

 private:
  [[noreturn]] void Fail(int err) {
    throw FileError("cannot read " + (path_ == "-" ? std::string("standard input") : QuoteFileName(path_)) +
                    ": " + std::strerror(err));
  }
  std::string path_;
  int fd_ = -1;
};


int Export(TEditorState& state, const Options& o) {
  if (!OpenTable(state, o.positional[0])) return kRefused;
  const TableUnit* unit = state.UnitOfPage(state.ActivePageIndex);
  if (unit && unit->ExportKindOf(state) == ExportKind::TextList)
    CheckNotInput(o.out, o.positional[0], "the text list");
  CommandLinePort port;
  port.SavePath = o.out;
  port.State = &state;
  port.Force = o.force;
  return ExportBtnClick(state, port) == SaveOutcome::Saved ? kDone : kRefused;
}

// Keeps the Open command's messages instead of printing them.
class KeepingMessagesPort : public CommandLinePort {
 public:
  std::string Messages;
  void ShowMessage(std::string_view text, std::string_view caption) override {
    std::string flat(text);
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    Messages += (Messages.empty() ? "" : "; ") + std::string(caption) + ": " + flat;
  }
};

// The most of a file that textconv shows as a hex dump when it cannot open it as a table.
constexpr int64_t kMostDumped = 64ll * 1024 * 1024;

// A cell for textconv: in UTF-8, or, where it is not valid code page 936, its bytes in
// hexadecimal, so that no file makes textconv fail and every changed byte shows.
std::string TextconvCell(std::string_view cell, GridEncoding encoding) {
  if (encoding == GridEncoding::Gbk) return std::string(cell);
  if (auto utf8 = TryCp936ToUtf8(cell)) return *utf8;
  std::string text = "<not code page 936:";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (unsigned char b : cell) {
    text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text + ">";
}

// The text git diffs for a file: the grid (CSV, LF line ends), then the bytes that no cell
// shows, so that every changed byte of the file changes the text. A file that is no table
// the editor opens gives one line saying why and a hex dump. Never fails but for its output.
int Textconv(const Options& o) {
  const std::string& file = o.positional[0];
  TEditorState state{AllFormats()};
  KeepingMessagesPort port;
  port.OpenPath = file;
  std::string text;
  try {
    if (OpenBtnClick(state, port) == OpenOutcome::Opened) {
      const int page = state.ActivePageIndex;
      const StringGrid& grid = *state.GridOfPage(page);
      std::vector<std::string> cells(static_cast<size_t>(grid.ColCount()));
      for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c)
          cells[static_cast<size_t>(c)] = TextconvCell(grid.Cells(c, r), o.encoding);
        std::string line = WriteRowsText({cells}, GridFormat::Csv, GridEncoding::Gbk);
        line.resize(line.size() - 2);  // CR LF
        text += line + "\n";
      }
      const std::optional<ShownTable> shown = ShownTableOf(state, page);
      text += "\n# " +
              (shown ? std::string(shown->Table) + ", layout " + std::string(shown->LayoutName)
                     : std::string("no layout")) +
              ": the bytes that no cell shows, 16 to a line (runs of zero bytes left out)\n";
      if (!state.OpenNotice.empty()) text += "# " + state.OpenNotice + "\n";
      for (const TableDifference& d : HiddenBytes(state, page, 16))
        text += (d.Row > 0 ? "record " + d.Record : d.Record) + ", " + d.Title + ": " + d.A + "\n";
    }
  } catch (const std::exception& e) {
    port.Messages += (port.Messages.empty() ? "" : "; ") + std::string(e.what());
    text.clear();
  }
  if (!text.empty()) {
    WriteOutput(std::nullopt, text);
    return kDone;
  }
  // Not a table: why, and the bytes.
  text = "ot-table textconv: " + QuoteFileName(file) + " is not a table the editor opens: " +
         (port.Messages.empty() ? std::string("no reason given") : port.Messages) + "\n";
  const FileProbe probe = ProbeFile(file);
  if (probe.Size < 0) {
    text += "cannot read it: " + probe.Reason + "\n";
  } else {
    try {
      const std::vector<uint8_t> bytes = ReadWholeFile(file, probe.Size);
      const size_t dumped = std::min<size_t>(bytes.size(), kMostDumped);
      text += HexDump(std::span<const uint8_t>(bytes.data(), dumped)) + (dumped ? "\n" : "");
      if (dumped < bytes.size())
        text += "... and " + std::to_string(bytes.size() - dumped) + " bytes more\n";
    } catch (const std::exception& e) {
      text += std::string("cannot read it: ") + e.what() + "\n";
    }
  }
  WriteOutput(std::nullopt, text);
  return kDone;
}

// A cell or entry text of a difference in the output encoding; a text that is not valid
// code page 936 stops the diff with its place and the file it comes from.
std::string OutputText(const std::string& cp936, GridEncoding encoding, const TableDifference& d,
                       const std::string& file) {
  if (encoding == GridEncoding::Gbk) return cp936;
  if (auto utf8 = TryCp936ToUtf8(cp936)) return *utf8;
  std::string where = d.Row > 0 ? "record " + d.Record : d.Record;
  if (d.Col > 0) where += ", column " + std::to_string(d.Col);
  throw DataError(where + " of " + QuoteFileName(file) +
                  " is not valid code page 936 text; --encoding gbk passes it unconverted");
}

// A text in double quotes with backslash escapes for quotes, backslashes and control bytes.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char code[8];
          std::snprintf(code, sizeof code, "\\x%02X", c);
          out += code;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A title of the program's own (UTF-8) in the output encoding: raw output gives code page 936.
std::string OutputTitle(const std::string& utf8, GridEncoding encoding) {
  if (encoding == GridEncoding::Utf8) return utf8;
  return TryUtf8ToCp936(utf8).value_or(utf8);
}

// The differences as diff --format csv prints them, one row each, without the title row.
GridRows DiffCsvRows(const std::vector<TableDifference>& differences, const Options& o,
                     const std::string& fileA, const std::string& fileB) {
  GridRows rows;
  for (const TableDifference& d : differences) {
    const bool isText = d.Kind != DifferenceKind::Bytes;
    rows.push_back({d.Record, d.Col > 0 ? std::to_string(d.Col) : "", OutputTitle(d.Title, o.encoding),
                    isText ? OutputText(d.A, o.encoding, d, fileA) : d.A,
                    isText ? OutputText(d.B, o.encoding, d, fileB) : d.B});
  }
  return rows;
}

// The differences as diff prints them; fileA and fileB name the sides in messages.
std::string DiffText(const std::vector<TableDifference>& differences, const Options& o,
                     const std::string& fileA, const std::string& fileB) {
  if (o.formatName == std::optional<std::string>("csv")) {
    if (differences.empty()) return {};
    GridRows rows = {{"record", "column", "title", "a", "b"}};
    for (auto& row : DiffCsvRows(differences, o, fileA, fileB)) rows.push_back(std::move(row));
    return WriteRowsText(rows, GridFormat::Csv, GridEncoding::Gbk);
  }
  std::string text;
  for (const TableDifference& d : differences) {
    const bool isText = d.Kind != DifferenceKind::Bytes;
    const std::string a = isText ? OutputText(d.A, o.encoding, d, fileA) : d.A;
    const std::string b = isText ? OutputText(d.B, o.encoding, d, fileB) : d.B;
    const std::string where = d.Row > 0 ? "record " + d.Record : d.Record;
    switch (d.Kind) {
      case DifferenceKind::Cell:
        text += where + ", column " + std::to_string(d.Col) + " (" + OutputTitle(d.Title, o.encoding) +
                "): " + Quoted(a) + " -> " + Quoted(b) + "\n";
        break;
      case DifferenceKind::Bytes:
        text += where + ", " + d.Title + ": " + (a.empty() ? "(none)" : a) + " -> " +
                (b.empty() ? "(none)" : b) + "\n";
        break;
      case DifferenceKind::Added:
        text += where + ": added " + Quoted(b) + "\n";
        break;
      case DifferenceKind::Removed:
        text += where + ": removed " + Quoted(a) + "\n";
        break;
    }
  }
  return text;
}

// diff(1)'s exit statuses.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The differences of two opened tables as diff prints them, or trouble (nullopt) when they
// are not the same table and layout; `mismatch` then says why.
std::optional<std::vector<TableDifference>> CompareOpened(const TEditorState& a,
                                                          const std::string& fileA,
                                                          const TEditorState& b,
                                                          const std::string& fileB,
                                                          std::string& mismatch) {
  try {
    return DiffTables(a, a.ActivePageIndex, b, b.ActivePageIndex);
  } catch (const TableMismatch&) {
    auto describe = [](const std::string& file, const TEditorState& state) {
      const std::optional<ShownTable> shown = ShownTableOf(state, state.ActivePageIndex);
      return QuoteFileName(file) + " (" +
             (shown ? std::string(shown->Table) + ", layout " + std::string(shown->LayoutName)
                    : std::string("no table")) +
             ")";
    };
    mismatch = describe(fileA, a) + " with " + describe(fileB, b);
    return std::nullopt;
  }
}

// Two client folders: their tables paired by page. Prints the tables only one folder has and,
// for each pair, a line naming both files and their differences as diff of the two prints
// them (-q: only a line naming each pair that differs). Files that are no table are left out.
int DiffFolders(const Options& o) {
  const std::string& dirA = o.positional[0];
  const std::string& dirB = o.positional[1];
  // -q names the tables in lines of text, whatever the format.
  const bool csv = !o.quiet && o.formatName == std::optional<std::string>("csv");
  const TEditorState judge{AllFormats()};
  const FolderScan scanA = ScanFolder(judge, dirA), scanB = ScanFolder(judge, dirB);
  std::array<const FolderFile*, kPageCount> inA{}, inB{};
  for (const FolderFile& f : scanA.Tables) inA[static_cast<size_t>(f.Page)] = &f;
  for (const FolderFile& f : scanB.Tables) inB[static_cast<size_t>(f.Page)] = &f;
  bool different = false;
  GridRows rows;
  if (csv) rows.push_back({"a_file", "b_file", "record", "column", "title", "a", "b"});
  std::string text;
  for (size_t page = 0; page < kPageCount; ++page) {
    const FolderFile* a = inA[page];
    const FolderFile* b = inB[page];
    if (!a && !b) continue;
    if (!a || !b) {
      different = true;
      const FolderFile& only = a ? *a : *b;
      const std::string& dir = a ? dirA : dirB;
      if (csv)
        rows.push_back({a ? EscapeControls(only.Path) : "", b ? EscapeControls(only.Path) : "",
                        "", "", "only in " + EscapeControls(dir), "", ""});
      else
        text += "Only in " + QuoteFileName(dir) + ": " + QuoteFileName(only.Name) + " (" +
                std::string(judge.UnitOfPage(static_cast<int>(page))->FileName()) + ")\n";
      continue;
    }
    TEditorState stateA{AllFormats()}, stateB{AllFormats()};
    if (!OpenTable(stateA, a->Path, QuoteFileName(a->Path), false) ||
        !OpenTable(stateB, b->Path, QuoteFileName(b->Path), false))
      return kTrouble;
    std::string mismatch;
    const auto differences = CompareOpened(stateA, a->Path, stateB, b->Path, mismatch);
    if (!differences) {
      // Two layouts of one table differ as a whole.
      different = true;
      if (csv)
        rows.push_back({EscapeControls(a->Path), EscapeControls(b->Path), "", "",
                        "not the same layout", "", ""});
      else
        text += "Layouts differ: " + mismatch + "\n";
      continue;
    }
    if (differences->empty()) continue;
    different = true;
    if (o.quiet) {
      text += "Tables " + QuoteFileName(a->Path) + " and " + QuoteFileName(b->Path) + " differ\n";
      continue;
    }
    if (csv) {
      // Each row of the pair after the two files.
      for (auto& part : DiffCsvRows(*differences, o, a->Path, b->Path)) {
        std::vector<std::string> row = {EscapeControls(a->Path), EscapeControls(b->Path)};
        row.insert(row.end(), part.begin(), part.end());
        rows.push_back(std::move(row));
      }
    } else {
      text += "diff " + QuoteFileName(a->Path) + " " + QuoteFileName(b->Path) + "\n" +
              DiffText(*differences, o, a->Path, b->Path);
    }
  }
  if (csv && rows.size() > 1) text = WriteRowsText(rows, GridFormat::Csv, GridEncoding::Gbk);
  WriteOutput(std::nullopt, text);
  return different ? kDifferent : kSame;
}

int Diff(const Options& o) {
  const std::string& fileA = o.positional[0];
  const std::string& fileB = o.positional[1];
  try {
    const bool folderA = IsFolder(fileA), folderB = IsFolder(fileB);
    if (folderA && folderB) return DiffFolders(o);
    if (folderA != folderB) {
      Say("cannot compare " + QuoteFileName(folderA ? fileA : fileB) + ", a folder, with " +
          QuoteFileName(folderA ? fileB : fileA) + ", a file: give two tables or two folders");
      return kTrouble;
    }
    TEditorState a{AllFormats()};
    TEditorState b{AllFormats()};
    if (!OpenTable(a, fileA, QuoteFileName(fileA), false) ||
        !OpenTable(b, fileB, QuoteFileName(fileB), false))
      return kTrouble;
    std::string mismatch;
    const auto differences = CompareOpened(a, fileA, b, fileB, mismatch);
    if (!differences) {
      Say("cannot compare " + mismatch + ": not the same table and layout");
      return kTrouble;
    }
    if (!o.quiet) WriteOutput(std::nullopt, DiffText(*differences, o, fileA, fileB));
    return differences->empty() ? kSame : kDifferent;
  } catch (const OtError& e) {
    Say(e.what());
    return kTrouble;
  } catch (const std::bad_alloc&) {
    Say("not enough memory for this command; nothing was written");
    return kTrouble;
  }
}

// A finding of check: kind "reference", "note" or "skipped".
struct Finding {
  std::string File;
  std::string Kind;
  std::string Record, Column, Title, Value;
  std::string Detail;  // UTF-8
};

// Why a folder's file was left out, in a line of its own.
std::string SkipReason(const TEditorState& state, const FolderFile& file) {
  switch (file.Skip) {
    case FolderSkip::None:
      break;
    case FolderSkip::NotTable:
    case FolderSkip::SizeNotTable:
      return "not a table: " + RefusalReason(state, file.Path);
    case FolderSkip::TooLarge:
      return "larger than any table this editor opens";
    case FolderSkip::Unreadable:
      return "cannot read it: " + file.Detail;
    case FolderSkip::PageTaken:
      return "a second " + std::string(state.UnitOfPage(file.Page)->FileName()) + " table; " +
             QuoteFileName(file.Detail) + " is checked";
  }
  return {};
}

// Opens a set of tables together (one folder's, or the files named) and adds what check
// reports of them; false when a table could not be opened.
bool CheckTables(const std::vector<FolderFile>& tables, std::vector<Finding>& findings) {
  TEditorState state{AllFormats()};
  bool opened = true;
  std::array<std::string, kPageCount> fileOfPage;
  for (const FolderFile& file : tables) {
    if (!OpenTable(state, file.Path, {}, false)) {
      opened = false;
      continue;
    }
    fileOfPage[static_cast<size_t>(state.ActivePageIndex)] = file.Path;
    if (!state.OpenNotice.empty())
      findings.push_back({file.Path, "note", "", "", "", "", state.OpenNotice});
  }
  for (const DanglingReference& d : DanglingReferences(state)) {
    const StringGrid& grid = *state.GridOfPage(d.Cell.Page);
    const std::string target = std::string(state.UnitOfPage(d.TargetPage)->FileName());
    findings.push_back({fileOfPage[static_cast<size_t>(d.Cell.Page)], "reference",
                        Cp936ToUtf8Lossy(grid.Cells(0, d.Cell.Row)), std::to_string(d.Cell.Col),
                        Cp936ToUtf8Lossy(grid.Cells(d.Cell.Col, 0)), std::to_string(d.Value),
                        "names no record of " + target + " (" +
                            QuoteFileName(fileOfPage[static_cast<size_t>(d.TargetPage)]) + ")"});
  }
  return opened;
}

// The tables of folders and files checked: exit 0 nothing found, 1 found, 2 trouble.
int Check(const Options& o) {
  const bool csv = o.formatName == std::optional<std::string>("csv");
  std::vector<Finding> findings;
  bool trouble = false;
  try {
    const TEditorState judge{AllFormats()};
    std::vector<FolderFile> named;  // the files named, checked together
    for (const std::string& path : o.positional) {
      if (IsFolder(path)) {
        const FolderScan scan = ScanFolder(judge, path);
        trouble |= !CheckTables(scan.Tables, findings);
        for (const FolderFile& f : scan.Skipped)
          findings.push_back({f.Path, "skipped", "", "", "", "", SkipReason(judge, f)});
        continue;
      }
      FolderFile file{path, path};
      const FileProbe probe = ProbeFile(path);
      const std::optional<Recognition> row =
          probe.Size < 0 ? std::nullopt : judge.Recognise(ExtractFileExt(path), probe.Size);
      if (!row) {
        // Open says why, on stderr, as every command does of a file it refuses.
        TEditorState state{AllFormats()};
        OpenTable(state, path, {}, false);
        trouble = true;
        continue;
      }
      file.Page = row->Page;
      const auto taken = std::find_if(named.begin(), named.end(),
                                      [&](const FolderFile& f) { return f.Page == file.Page; });
      if (taken != named.end()) {
        file.Skip = FolderSkip::PageTaken;
        file.Detail = taken->Path;
        findings.push_back({file.Path, "skipped", "", "", "", "", SkipReason(judge, file)});
      } else {
        named.push_back(file);
      }
    }
    if (!named.empty()) trouble |= !CheckTables(named, findings);
  } catch (const OtError& e) {
    Say(e.what());
    return kTrouble;
  } catch (const std::bad_alloc&) {
    Say("not enough memory for this command");
    return kTrouble;
  }
  GridRows rows;
  std::string text;
  if (csv) rows.push_back({"file", "kind", "record", "column", "title", "value", "detail"});
  bool found = false;
  for (const Finding& f : findings) {
    found |= f.Kind != "skipped";
    if (csv) {
      rows.push_back({EscapeControls(f.File), f.Kind, f.Record, f.Column, f.Title, f.Value,
                      EscapeControls(f.Detail)});
    } else if (f.Kind == "reference") {
      text += QuoteFileName(f.File) + ": record " + f.Record + ", column " + f.Column + " (" +
              f.Title + "): " + f.Value + " " + EscapeControls(f.Detail) + "\n";
    } else {
      text += QuoteFileName(f.File) + ": " + f.Kind + ": " + EscapeControls(f.Detail) + "\n";
    }
  }
  if (csv && !findings.empty()) text = WriteRowsText(rows, GridFormat::Csv, GridEncoding::Gbk);
  try {
    WriteOutput(std::nullopt, text);
  } catch (const OtError& e) {
    Say(e.what());
    return kTrouble;
  }
  return trouble ? kTrouble : found ? kDifferent : kSame;
}

// "1 cell", "2 cells".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What apply changed, for its line on stderr: "changed N cells in M records", then the records
// added and removed and the bytes no cell shows, where there are any.
std::string ChangeSummary(const std::vector<TableDifference>& differences) {
  size_t cells = 0, added = 0, removed = 0, bytes = 0;
  std::vector<int> records;
  for (const TableDifference& d : differences) {
    switch (d.Kind) {
      case DifferenceKind::Cell:
        ++cells;
        if (records.empty() || records.back() != d.Row) records.push_back(d.Row);
        break;
      case DifferenceKind::Added: ++added; break;
      case DifferenceKind::Removed: ++removed; break;
      case DifferenceKind::Bytes: bytes += d.ByteCount; break;
    }
  }
  std::string text = "changed " + Count(cells, "cell", "cells") + " in " +
                     Count(records.size(), "record", "records");
  if (added) text += ", added " + Count(added, "record", "records");
  if (removed) text += ", removed " + Count(removed, "record", "records");
  if (bytes) text += " and " + Count(bytes, "byte", "bytes") + " that no cell shows";
  return text;
}

// A file's bytes for merge, which reads each file once more after Open has judged it.
std::vector<uint8_t> FileBytes(const std::string& file) {
  const FileProbe probe = ProbeFile(file);
  if (probe.Size < 0) throw FileError("cannot read " + QuoteFileName(file) + ": " + probe.Reason);
  return ReadWholeFile(file, probe.Size);
}

// A side of a conflict as merge lists it: a text in double quotes (in UTF-8 where it is
// valid code page 936, else its bytes in hexadecimal), bytes as they are, or "(none)".
std::string ConflictSide(const std::string& text, const MergeConflict& c, GridEncoding encoding) {
  if (c.Kind == DifferenceKind::Bytes) return text;
  if (text.empty() && c.Kind != DifferenceKind::Cell) return "(none)";
  return Quoted(TextconvCell(text, encoding));
}

// Three-way merge for git: exit 0 merged cleanly, 1 conflicts (ours kept there, each listed
// on stderr), 2 trouble (nothing written).
int Merge(const Options& o) {
  const std::string& baseFile = o.positional[0];
  const std::string& oursFile = o.positional[1];
  const std::string& theirsFile = o.positional[2];
  try {
    TEditorState base{AllFormats()}, ours{AllFormats()}, theirs{AllFormats()};
    const std::vector<uint8_t> b = FileBytes(baseFile), m = FileBytes(oursFile),
                               t = FileBytes(theirsFile);
    // Git hands the driver temporary files without the table's name: --name gives it.
    for (auto [state, file, bytes] :
         {std::tuple{&base, &baseFile, &b}, std::tuple{&ours, &oursFile, &m},
          std::tuple{&theirs, &theirsFile, &t}}) {
      try {
        OpenImage(*state, o.name ? *o.name : *file, *bytes);
      } catch (const OpenRefused& e) {
        Say("cannot merge " + QuoteFileName(*file) + ": " + e.what() +
            (o.name ? " (as " + QuoteFileName(*o.name) + ")" : std::string()));
        return kTrouble;
      }
    }
    MergeResult merged;
    try {
      merged = MergeTables(base, ours, theirs, b, m, t);
    } catch (const TableMismatch& e) {
      Say("cannot merge " + QuoteFileName(baseFile) + ", " + QuoteFileName(oursFile) + " and " +
          QuoteFileName(theirsFile) + ": " + e.what());
      return kTrouble;
    }
    WriteOutput(o.out, merged.Bytes);
    for (const MergeConflict& c : merged.Conflicts) {
      Say("conflict: " + c.Record + ", " +
          (c.Kind == DifferenceKind::Cell
               ? "column " + std::to_string(c.Col) + " (" + c.Title + ")"
               : c.Title) +
          ": base " + ConflictSide(c.Base, c, o.encoding) + ", ours " +
          ConflictSide(c.Ours, c, o.encoding) + ", theirs " +
          ConflictSide(c.Theirs, c, o.encoding) + "; ours kept");
    }
    if (merged.Conflicts.empty()) return kSame;
    Say(Count(merged.Conflicts.size(), "conflict", "conflicts") + "; ours kept there");
    return kDifferent;
  } catch (const std::bad_alloc&) {
    Say("not enough memory for this command; nothing was written");
    return kTrouble;
  } catch (const OtError& e) {
    Say(e.what());
    return kTrouble;
  }
}

// Keeps what a save step writes instead of writing it.
class KeepingPort : public CommandLinePort {
 public:
  std::string Kept;
  void WriteChosenFile(const std::string&, std::string_view bytes) override { Kept = bytes; }
};

// Where the cells of the page came from that a message about one of them names: apply's GRID.
CellSource SourceOf(const Options& o) {
  if (o.command != "apply") return CellSource::Table;
  return o.workbook ? CellSource::Workbook : CellSource::GridText;
}

// The largest workbook apply reads: that of the largest table is a few megabytes.
constexpr size_t kMaxWorkbook = 512u << 20;

int Apply(TEditorState& state, const Options& o) {
  // A dry run exits as diff does: a refusal is trouble.
  const int refused = o.dryRun ? kTrouble : kRefused;
  const std::string& file = o.positional[0];
  if (!o.dryRun) CheckNotInput(o.out, o.positional[1], "the table");
  if (!OpenTable(state, file)) return refused;
  const int page = state.ActivePageIndex;
  if (o.workbook) {
    // A workbook is a zip archive, read whole.
    GridInput input(o.positional[1]);
    std::string bytes;
    for (size_t n = 1; n > 0;) {
      bytes.resize(bytes.size() + 65536);
      n = input.Read(bytes.data() + bytes.size() - 65536, 65536);
      bytes.resize(bytes.size() - 65536 + n);
      if (bytes.size() > kMaxWorkbook)
        throw DataError(QuoteFileName(o.positional[1]) + " is larger than a workbook of any table");
    }
    ApplyGridRows(state, page, ReadGridWorkbook(bytes, state, page));
  } else {
    GridInput input(o.positional[1]);
    ApplyGridText(state, page, [&input](char* data, size_t size) { return input.Read(data, size); },
                  o.format, o.encoding);
  }
  // Values stored other than typed are named once the save has converted every cell (a
  // refused save names none), or as the reason --strict refuses.
  const auto stored = FindStoredDifferently(state, page);
  auto nameStored = [&] {
    for (const std::string& line : DescribeStoredDifferently(state, page, stored, SourceOf(o))) Say(line);
  };
  if (o.strict && !stored.empty()) {
    nameStored();
    Say("--strict: " + Count(stored.size(), "value", "values") +
        " would be stored other than typed; nothing was written");
    return refused;
  }
  KeepingPort port;
  port.SavePath = o.out ? *o.out : "-";
  if (SaveBtnClick(state, port) != SaveOutcome::Saved) return refused;
  // What the save changed: the file as read against the bytes about to be written, both
  // opened as Open opens them.
  // A save that gives back the file's own bytes changed nothing; only when it did are both
  // versions opened, which on the largest message file holds two more grids of it.
  std::vector<TableDifference> differences;
  const std::vector<uint8_t> original = FileBytes(file);
  if (std::string_view(reinterpret_cast<const char*>(original.data()), original.size()) != port.Kept) {
    TEditorState before{AllFormats()};
    TEditorState after{AllFormats()};
    if (!OpenTable(before, file, {}, false)) return refused;
    OpenImage(after, file, std::vector<uint8_t>(port.Kept.begin(), port.Kept.end()));
    differences = DiffTables(before, before.ActivePageIndex, after, after.ActivePageIndex);
  }
  nameStored();
  if (o.dryRun) {
    if (!o.quiet) WriteOutput(std::nullopt, DiffText(differences, o, file, o.positional[1]));
    return differences.empty() ? kSame : kDifferent;
  }
  if (o.out && *o.out != "-" && !o.force) CheckOutputName(state, *o.out, port.Kept.size());
  WriteOutput(o.out, port.Kept);
  if (!o.quiet) Say(ChangeSummary(differences));
  return kDone;
}

int Run(const Options& o) {
  if (o.command == "diff") return Diff(o);
  if (o.command == "merge") return Merge(o);
  if (o.command == "check") return Check(o);
  if (o.command == "textconv") {
    try {
      return Textconv(o);
    } catch (const std::exception& e) {  // its output could not be written
      Say(e.what());
      return kRefused;
    }
  }
  const int refused = o.dryRun ? kTrouble : kRefused;  // as Apply says
  std::optional<TEditorState> state;
  try {
    state.emplace(AllFormats());
    if (o.command == "apply") return Apply(*state, o);
    if (o.command == "info") return Info(*state, o.positional[0], o.fields);
    if (o.command == "dump") return Dump(*state, o);
    if (o.command == "export") return Export(*state, o);
  } catch (const ConversionError& e) {
    std::string text = std::string(e.what()) + ".";
    if (e.Row >= 0 && state) {
      const int page = e.Page >= 0 ? e.Page : state->ActivePageIndex;
      text += " (" + CellPlace(*state, page, e.Col, e.Row, SourceOf(o)) + ")";
    }
    Say(text);
    return refused;
  } catch (const OtError& e) {
    Say(e.what());
    return refused;
  } catch (const std::bad_alloc&) {
    // Every output is written whole at the end: running out before it writes nothing.
    Say("not enough memory for this command; nothing was written");
    return refused;
  }
  return Usage("unknown command '" + o.command + "'");
}

// Ends the process as the signal would, without the named temporary file of a save in
// progress.
void EndOnSignal(int sig) {
  RemovePendingTemporaryFile();
  ::raise(sig);  // delivered with the default action once the handler returns
}

// Every signal that ends the process by default and can be caught, so that no named
// temporary file outlives it. A signal the caller ignores (nohup) stays ignored, and one
// that already has a handler (a sanitizer's, for faults) keeps it.
void HandleEndingSignals() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,  SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV,  SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                              SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  for (int sig : signals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
        old.sa_handler == SIG_DFL)
      ::sigaction(sig, &action, nullptr);
  }
}

// Prints help or version text; a failed write is a failure like any other.
int PrintText(const std::string& text) {
  try {
    WriteStandardOutput(text);
    return kDone;
  } catch (const OtError& e) {
    Say(e.what());
    return kRefused;
  }
}

}  // namespace

int main(int argc, char** argv) {
  HandleEndingSignals();
  // For the tests of saves on a file system without unnamed temporary files.
  if (std::getenv("OT_TABLE_TEST_NAMED_TEMPORARY_FILES")) SetUnnamedTemporaryFilesForTesting(false);
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  bool optionsEnded = false;  // after "--" every argument is a command or a file name
  for (size_t i = 0; i < args.size(); ++i) {
    // --option=value is --option value.
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    if (!optionsEnded && a.starts_with("--")) {
      if (const size_t eq = a.find('='); eq != std::string::npos) {
        inlineValue = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    const bool takesValue =
        a == "--output" || a == "--encoding" || a == "--format" || a == "--name";
    if (inlineValue && !takesValue) {
      if (a == "--help" || a == "--version" || a == "--fields" || a == "--dry-run" ||
          a == "--strict" || a == "--quiet" || a == "--force")
        return Usage("option " + a + " takes no value");
      return Usage("unknown option '" + args[i] + "'");
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      if (o.command.empty())
        o.command = a;
      else
        o.positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      return PrintText("ot-table (" + std::string(kApplicationTitle) + ") " + std::string(kVersion) + "\n");
    } else if (a == "--fields") {
      o.fields = true;
    } else if (a == "--dry-run") {
      o.dryRun = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "-o" || a == "--output") {
      auto v = value();
      if (!v) return Usage("option " + a + " needs a file name");
      o.out = *v;
    } else if (a == "--encoding") {
      o.encodingGiven = true;
      auto v = value();
      if (v == std::optional<std::string>("utf-8") || v == std::optional<std::string>("utf8"))
        o.encoding = GridEncoding::Utf8;
      else if (v == std::optional<std::string>("gbk") || v == std::optional<std::string>("cp936"))
        o.encoding = GridEncoding::Gbk;
      else
        return Usage("--encoding takes utf-8 or gbk");
    } else if (a == "--format") {
      auto v = value();
      if (!v) return Usage("option --format needs a format");
      o.formatName = *v;
    } else if (a == "--name") {
      auto v = value();
      if (!v) return Usage("option --name needs a file name");
      o.name = *v;
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }
  if (o.help) {
    auto it = kCommandHelp.find(o.command);
    if (it == kCommandHelp.end() && !o.command.empty())
      return Usage("unknown command '" + o.command + "'");
    return PrintText(it != kCommandHelp.end() ? it->second : std::string(kUsageText));
  }
  if (o.command.empty()) return Usage("no command given");
  auto need = [&](size_t files, bool out) -> int {
    if (o.positional.size() != files)
      return Usage(o.command + " takes " + std::to_string(files) +
                   (files == 1 ? " file" : " files"));
    if (out && !o.out) return Usage(o.command + " needs -o OUT");
    return kDone;
  };
  if (o.formatName) {
    if (o.command == "diff" || o.command == "check") {
      if (*o.formatName != "text" && *o.formatName != "csv")
        return Usage("--format takes text or csv");
    } else if (*o.formatName == "csv") {
      o.format = GridFormat::Csv;
    } else if (*o.formatName == "tsv") {
      o.format = GridFormat::Tsv;
    } else if (*o.formatName == "xlsx") {
      o.workbook = true;
    } else {
      return Usage("--format takes csv, tsv or xlsx");
    }
  } else if (o.command == "dump" && o.out && IsWorkbookName(*o.out)) {
    o.workbook = true;  // the format from the output's name
  } else if (o.command == "apply" && o.positional.size() == 2 && IsWorkbookName(o.positional[1])) {
    o.workbook = true;  // the format from the grid's name
  }
  if (o.workbook && (o.command == "dump" || o.command == "apply") && o.encodingGiven &&
      o.encoding == GridEncoding::Gbk)
    return Usage("a workbook holds Unicode text: --encoding gbk goes with csv and tsv");
  int check = kDone;
  if (o.fields && o.command != "info") return Usage("--fields goes with info");
  if ((o.dryRun || o.strict) && o.command != "apply")
    return Usage(std::string(o.dryRun ? "--dry-run" : "--strict") + " goes with apply");
  if (o.name && o.command != "merge") return Usage("--name goes with merge");
  if (o.quiet && o.command != "apply" && o.command != "diff")
    return Usage("--quiet goes with apply and diff");
  if (o.force && o.command != "apply" && o.command != "export")
    return Usage("--force goes with apply and export");
  if (o.command == "info") {
    check = need(1, false);
    if (o.out) return Usage("info writes to standard output; it takes no -o");
  } else if (o.command == "dump") {
    check = need(1, false);
  } else if (o.command == "apply") {
    // A dry run writes nothing: it needs no -o.
    check = need(2, !o.dryRun);
    if (o.dryRun && o.out) return Usage("apply --dry-run writes nothing; it takes no -o");
  } else if (o.command == "export") {
    check = need(1, true);
  } else if (o.command == "diff") {
    check = need(2, false);
    if (o.out) return Usage("diff writes to standard output; it takes no -o");
  } else if (o.command == "merge") {
    check = need(3, true);
  } else if (o.command == "check") {
    if (o.positional.empty()) return Usage("check takes at least one folder or file");
    if (o.out) return Usage("check writes to standard output; it takes no -o");
  } else if (o.command == "textconv") {
    check = need(1, false);
    if (o.out) return Usage("textconv writes to standard output; it takes no -o");
  } else {
    return Usage("unknown command '" + o.command + "'");
  }
  if (check != kDone) return check;
  return Run(o);
}
