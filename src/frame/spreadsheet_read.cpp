// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a workbook: its parts unpacked from memory with minizip, their XML read with expat.
#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "frame/cell_place.h"
#include "frame/cp936.h"
#include "frame/errors.h"
#include "frame/spreadsheet.h"

namespace ot {
namespace {

// The largest part unpacked: the sheet of the largest table takes a few megabytes.
constexpr uint64_t kMaxPart = 512ull * 1024 * 1024;

// The zip archive in memory, for minizip's file functions.
struct Memory {
  std::string_view bytes;
  uint64_t at = 0;
};

voidpf MemoryOpen(voidpf opaque, const void*, int) {
  static_cast<Memory*>(opaque)->at = 0;
  return opaque;
}
uLong MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* m = static_cast<Memory*>(stream);
  const uint64_t n = std::min<uint64_t>(size, m->bytes.size() - std::min<uint64_t>(m->at, m->bytes.size()));
  std::memcpy(buffer, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<uLong>(n);
}
uLong MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T MemoryTell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }
long MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* m = static_cast<Memory*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = m->at;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = m->bytes.size();
  if (base + offset > m->bytes.size()) return -1;
  m->at = base + offset;
  return 0;
}
int MemoryClose(voidpf, voidpf) { return 0; }
int MemoryError(voidpf, voidpf) { return 0; }

DataError NotAWorkbook(const std::string& why) {
  return DataError("not a spreadsheet workbook (xlsx): " + why);
}

class Archive {
 public:
  explicit Archive(std::string_view bytes) : memory_{bytes} {
    zlib_filefunc64_def functions{MemoryOpen,  MemoryRead,  MemoryWrite, MemoryTell,
                                  MemorySeek,  MemoryClose, MemoryError, &memory_};
    zip_ = unzOpen2_64("", &functions);
    if (!zip_) throw NotAWorkbook("it is not a zip archive");
  }
  ~Archive() { unzClose(zip_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The part's bytes, or nullopt when the archive has no such part.
  std::optional<std::string> Part(const std::string& name) {
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPart || unzOpenCurrentFile(zip_) != UNZ_OK)
      throw NotAWorkbook("its part " + name + " cannot be unpacked");
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.uncompressed_size));
    char buffer[65536];
    for (;;) {
      const int n = unzReadCurrentFile(zip_, buffer, sizeof buffer);
      if (n < 0 || bytes.size() + static_cast<size_t>(n) > kMaxPart) {
        unzCloseCurrentFile(zip_);
        throw NotAWorkbook("its part " + name + " cannot be unpacked");
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    if (unzCloseCurrentFile(zip_) != UNZ_OK)
      throw NotAWorkbook("its part " + name + " is damaged");
    return bytes;
  }

 private:
  Memory memory_;
  unzFile zip_ = nullptr;
};

// An element's local name: expat gives "namespace|name".
std::string_view LocalName(const XML_Char* name) {
  std::string_view n(name);
  const size_t bar = n.rfind('|');
  return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

std::string_view Attribute(const XML_Char** attributes, std::string_view local) {
  for (size_t i = 0; attributes[i]; i += 2)
    if (LocalName(attributes[i]) == local) return attributes[i + 1];
  return {};
}

// Parses XML, calling the handler's Start(name, attributes), End(name) and Text(text).
template <typename Handler>
void ParseXml(const std::string& xml, const std::string& part, Handler& handler) {
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreateNS(nullptr, '|'),
                                                                 XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Handler*>(data)->Start(LocalName(name), attributes);
      },
      [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->End(LocalName(name)); });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    static_cast<Handler*>(data)->Text(std::string_view(text, static_cast<size_t>(length)));
  });
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR)
    throw NotAWorkbook("its part " + part + " is not well-formed XML (" +
                       XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
}

// The text of a string as spreadsheets store it: "_x000D_" stands for the character it names
// (a character XML cannot hold, or that would not survive), "_x005F_" for an underscore.
std::string DecodeEscapes(std::string_view text) {
  std::string out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      int code = 0;
      bool ok = true;
      for (size_t k = 2; k < 6; ++k) {
        const int h = hex(text[i + k]);
        ok = ok && h >= 0;
        code = code * 16 + h;
      }
      if (ok) {
        // As UTF-8 (a code below 0x800 is all these escapes hold in practice).
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The shared strings: each <si> is the text of its <t> elements, runs included, phonetic
// guides (<rPh>) left out.
struct SharedStrings {
  std::vector<std::string> strings;
  int phonetic = 0;
  bool inText = false;
  void Start(std::string_view name, const XML_Char**) {
    if (name == "si") strings.emplace_back();
    if (name == "rPh") ++phonetic;
    if (name == "t" && !phonetic) inText = true;
  }
  void End(std::string_view name) {
    if (name == "rPh") --phonetic;
    if (name == "t") inText = false;
  }
  void Text(std::string_view text) {
    if (inText && !strings.empty()) strings.back() += text;
  }
};

// The relationships of a part: id to target.
struct Relationships {
  std::map<std::string, std::string> targets;
  std::string sharedStrings;  // the target of the shared strings, if any
  void Start(std::string_view name, const XML_Char** attributes) {
    if (name != "Relationship") return;
    const std::string target(Attribute(attributes, "Target"));
    targets[std::string(Attribute(attributes, "Id"))] = target;
    if (Attribute(attributes, "Type").ends_with("/sharedStrings")) sharedStrings = target;
  }
  void End(std::string_view) {}
  void Text(std::string_view) {}
};

// The relationship id of the workbook's first sheet.
struct FirstSheet {
  std::string id;
  void Start(std::string_view name, const XML_Char** attributes) {
    if (name == "sheet" && id.empty()) id = Attribute(attributes, "id");
  }
  void End(std::string_view) {}
  void Text(std::string_view) {}
};

// A part's path from a target relative to the folder "xl/" (or absolute from the root).
std::string PartPath(const std::string& target) {
  if (target.starts_with('/')) return target.substr(1);
  return "xl/" + target;
}

// The cells of the sheet, converted as they are read.
class SheetReader {
 public:
  SheetReader(const std::vector<std::string>& shared, const TEditorState& state, int page)
      : shared_(shared), numberColumns_(NumberColumnsOfPage(state, page)), state_(state), page_(page) {}

  GridRows rows;

  void Start(std::string_view name, const XML_Char** attributes) {
    if (name == "row") {
      const std::string_view r = Attribute(attributes, "r");
      size_t number = 0;
      if (!r.empty() && std::from_chars(r.data(), r.data() + r.size(), number).ec == std::errc() &&
          number >= 1)
        row_ = number - 1;
      else
        row_ = nextRow_;
      nextRow_ = row_ + 1;
      col_ = 0;
    } else if (name == "c") {
      const std::string_view ref = Attribute(attributes, "r");
      size_t col = 0;
      size_t i = 0;
      for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + static_cast<size_t>(ref[i] - 'A' + 1);
      cellCol_ = i > 0 ? col - 1 : col_;
      col_ = cellCol_ + 1;
      type_ = Attribute(attributes, "t");
      value_.clear();
      hasValue_ = false;
    } else if (name == "v" || (name == "t" && inInline_)) {
      inValue_ = true;
      hasValue_ = true;
    } else if (name == "is") {
      inInline_ = true;
    }
  }
  void End(std::string_view name) {
    if (name == "v" || name == "t") inValue_ = false;
    if (name == "is") inInline_ = false;
    if (name == "c") Cell();
  }
  void Text(std::string_view text) {
    if (inValue_) value_ += text;
  }

 private:
  void Cell() {
    if (!hasValue_) return;
    const bool data = row_ > 0 && cellCol_ > 0;
    // Named only for a message: a data cell by its record and column, as every message names
    // a cell, and by its name in the sheet; a title or column 0 by its name alone.
    auto place = [&] {
      const int col = static_cast<int>(std::min<size_t>(cellCol_, INT_MAX));
      const int row = static_cast<int>(std::min<size_t>(row_, INT_MAX));
      return data ? CellPlace(state_, page_, col, row, CellSource::Workbook)
                  : GridPlace(CellSource::Workbook, col, row);
    };
    std::string_view text;
    std::string made;  // a text decoded or a number rewritten
    if (type_ == "s" || type_ == "inlineStr" || type_ == "str") {
      text = value_;
      if (type_ == "s") {
        size_t index = 0;
        if (std::from_chars(value_.data(), value_.data() + value_.size(), index).ec != std::errc() ||
            index >= shared_.size())
          throw NotAWorkbook(place() + ": the cell names a shared string that is not there");
        text = shared_[index];
      }
      if (text.find("_x") != std::string_view::npos) text = made = DecodeEscapes(text);
    } else if (type_ == "b" || type_ == "e" || type_ == "d") {
      if (!data) return;
      throw DataError(place() + ": the cell holds " +
                      (type_ == "b" ? "a true/false value" : type_ == "e" ? "an error" : "a date") +
                      ", not a text or a whole number");
    } else {
      if (value_.empty()) return;
      text = NumberText(place, data, made);
    }
    if (text.empty()) return;
    if (rows.size() <= row_) {
      rows.resize(row_ + 1);
      rows[row_].reserve(width_);
    }
    std::vector<std::string>& cells = rows[row_];
    if (cells.size() <= cellCol_) {
      cells.resize(cellCol_ + 1);
      width_ = std::max(width_, cells.size());
    }
    std::string& cell = cells[cellCol_];
    cell.clear();
    if (!AppendUtf8AsCp936(text, cell))
      throw DataError(place() + ": the cell holds a character that code page 936 cannot store");
  }

  // A number cell's value as the integer text a number column takes: the value itself when it
  // is written as one (as spreadsheets write whole numbers), else made from it in `made`.
  template <typename Place>
  std::string_view NumberText(const Place& place, bool data, std::string& made) const {
    if (data && (cellCol_ >= numberColumns_.size() || !numberColumns_[cellCol_]))
      throw DataError(place() + ": the cell holds the number " + value_ +
                      " in a text column; make it a text cell (in the spreadsheet, format the "
                      "column as text and type the value again)");
    if (IsPlainInteger(value_)) return value_;
    double value = 0;
    const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), value);
    if (error != std::errc() || end != value_.data() + value_.size() || !std::isfinite(value))
      throw NotAWorkbook(place() + ": the cell holds a number that cannot be read: " + value_);
    if (data && value != std::floor(value))
      throw DataError(place() + ": the cell holds the number " + value_ + ", which is not a whole number");
    char text[64];
    if (std::fabs(value) < 9.2e18)
      return made = std::to_string(static_cast<int64_t>(value));
    const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    return made = std::string(text, printed.ptr);
  }

  const std::vector<std::string>& shared_;
  const std::vector<bool> numberColumns_;
  const TEditorState& state_;
  const int page_;
  size_t row_ = 0, nextRow_ = 0, col_ = 0, cellCol_ = 0;
  size_t width_ = 0;  // the widest row so far, for the rows that follow
  std::string type_, value_;
  bool hasValue_ = false, inValue_ = false, inInline_ = false;
};

}  // namespace

GridRows ReadGridWorkbook(std::string_view bytes, const TEditorState& state, int page) {
  Archive archive(bytes);
  const std::optional<std::string> workbook = archive.Part("xl/workbook.xml");
  if (!workbook) throw NotAWorkbook("it has no xl/workbook.xml");
  FirstSheet first;
  ParseXml(*workbook, "xl/workbook.xml", first);
  Relationships relationships;
  if (const auto rels = archive.Part("xl/_rels/workbook.xml.rels"))
    ParseXml(*rels, "xl/_rels/workbook.xml.rels", relationships);
  const auto target = relationships.targets.find(first.id);
  const std::string sheetPath =
      target != relationships.targets.end() ? PartPath(target->second) : "xl/worksheets/sheet1.xml";
  SharedStrings shared;
  const std::string sharedPath = relationships.sharedStrings.empty()
                                     ? "xl/sharedStrings.xml"
                                     : PartPath(relationships.sharedStrings);
  if (const auto strings = archive.Part(sharedPath)) ParseXml(*strings, sharedPath, shared);
  const std::optional<std::string> sheet = archive.Part(sheetPath);
  if (!sheet) throw NotAWorkbook("it has no sheet " + sheetPath);
  SheetReader reader(shared.strings, state, page);
  ParseXml(*sheet, sheetPath, reader);
  size_t width = 0;
  for (const auto& row : reader.rows) width = std::max(width, row.size());
  for (auto& row : reader.rows) row.resize(width);
  return std::move(reader.rows);
}

}  // namespace ot
