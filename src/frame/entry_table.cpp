// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/entry_table.h"

#include <algorithm>
#include <stdexcept>

#include "frame/cells.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/fields.h"

namespace ot {
namespace {

[[noreturn]] void Misdeclared(std::string_view table, const std::string& what) {
  throw std::logic_error(std::string(table) + ": " + what);
}

const RecordLayout& OnlyLayout(const EntryDeclaration& d) {
  if (d.Layouts.size() != 1 || !d.Layouts[0].AnySize())
    Misdeclared(d.FileName, "one layout of entries to the end of the file");
  return d.Layouts[0];
}

}  // namespace

EntryTable::EntryTable(const EntryDeclaration& declaration)
    : declaration_(declaration), layout_(OnlyLayout(declaration)) {
  const std::span<const Field> fields = layout_.Fields;
  headerSize_ = static_cast<size_t>(layout_.RecordStart);
  if (fields.empty() || fields.back().Kind != FieldKind::Text)
    Misdeclared(FileName(), "an entry ends with its text");
  textColumn_ = static_cast<int>(fields.size());
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].LengthOf == textColumn_) {
      length_ = &fields[i];
      lengthColumn_ = static_cast<int>(i) + 1;
    }
  if (!length_ || (length_->Width != 1 && length_->Width != 2 && length_->Width != 4))
    Misdeclared(FileName(), "no length field of one, two or four bytes for the text");
  headSize_ = static_cast<size_t>(fields.back().Offset);
  if (static_cast<size_t>(length_->Offset + length_->Width) > headSize_ || layout_.TrailerMax < 0)
    Misdeclared(FileName(), "the length field lies outside the head");
  const uint64_t counted = (uint64_t{1} << (8 * length_->Width)) - 1;
  maxText_ = static_cast<size_t>(std::min<uint64_t>(counted, static_cast<uint64_t>(fields.back().Width)));
}

size_t EntryTable::TextLengthAt(const uint8_t* entry) const {
  return GetUnsigned(entry + length_->Offset, length_->Width);
}

void EntryTable::ApplyKey(uint8_t* text, size_t n) const {
  const uint8_t key = layout_.TextKey;
  for (size_t i = 0; i < n; ++i) text[i] ^= key;
}

void EntryTable::FormCreate(TEditorState& state) {
  StringGrid& grid = *state.GridOfPage(Page());
  grid.Cells(0, 0) = Cp936(kRowNumberTitle);
  int c = 1;
  for (const Field& f : layout_.Fields)
    if (c < grid.ColCount()) grid.Cells(c++, 0) = Cp936(f.Title);
}

// The note Open gives when texts hold a zero byte: the entries concerned (the first few of
// them), and that the grid shows and Save keeps each text only up to its zero byte.
std::string EntryTable::ZeroByteNotice(const std::vector<int>& rows) const {
  constexpr size_t kNamed = 10;
  std::string list;
  for (size_t i = 0; i < rows.size() && i < kNamed; ++i)
    list += (i ? "、" : "") + std::to_string(rows[i]);
  if (rows.size() > kNamed) list += "等";
  return "注意: 第" + list + "条" + std::string(declaration_.Nouns.Entry) + "(共" +
         std::to_string(rows.size()) +
         "条)的文本中含有零字节, 只显示零字节之前的部分; 保存时零字节及其后的内容不会写入.";
}

std::vector<uint32_t> EntryTable::EntryOffsets(std::span<const uint8_t> image) const {
  const size_t size = image.size();
  const std::string invalid = "不是有效的" + std::string(declaration_.Nouns.FileKind) + ": ";
  if (size < headerSize_ + headSize_)
    throw OpenRefused(invalid + "文件只有" + std::to_string(size) + "字节, 不够" +
                      std::to_string(headerSize_) + "字节的文件头加一条" +
                      std::string(declaration_.Nouns.Entry) + "的" + std::to_string(headSize_) +
                      "字节条目头.");
  // The file is at most 8 MiB: offsets fit 32 bits, and an entry takes at least its head.
  std::vector<uint32_t> offsets;
  offsets.reserve((size - headerSize_) / std::max<size_t>(headSize_, 1));
  size_t start = headerSize_;
  const auto trailerMax = static_cast<size_t>(layout_.TrailerMax);
  for (;;) {
    if (size - start < headSize_ || size - start - headSize_ < TextLengthAt(&image[start]))
      throw OpenRefused(invalid + "第" + std::to_string(offsets.size() + 1) + "条" +
                        std::string(declaration_.Nouns.Entry) + "(从第" + std::to_string(start) +
                        "字节起)超出了文件末尾, 文件不完整或已损坏.");
    offsets.push_back(static_cast<uint32_t>(start));
    const size_t end = start + headSize_ + TextLengthAt(&image[start]);
    // Another entry follows only when more bytes remain than the trailer may hold.
    if (size - end <= trailerMax) break;
    start = end;
  }
  offsets.shrink_to_fit();
  return offsets;
}

void EntryTable::Keep(std::span<const uint8_t> file, std::vector<uint32_t> offsets) {
  image_.assign(file.begin(), file.end());
  listEnd_ = offsets.back() + headSize_ + TextLengthAt(&image_[offsets.back()]);
  entryOffsets_ = std::move(offsets);
  for (uint32_t offset : entryOffsets_) {
    uint8_t* entry = image_.data() + offset;
    ApplyKey(entry + headSize_, TextLengthAt(entry));
  }
  opened_ = true;
}

void EntryTable::Written(std::span<const uint8_t> bytes) {
  // What Save writes always opens again.
  Keep(bytes, EntryOffsets(bytes));
}

void EntryTable::Open(TEditorState& state, std::span<uint8_t> image, int) {
  // Every entry is checked against the end of the image before anything is kept, so a
  // refused file leaves the grid and the record image as they were.
  Keep(image, EntryOffsets(image));

  StringGrid& grid = *state.GridOfPage(Page());
  grid.SetRowCount(1);
  grid.SetRowCount(static_cast<int>(entryOffsets_.size()) + 1);
  std::vector<int> cutRows;
  for (size_t i = 0; i < entryOffsets_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const uint8_t* entry = image_.data() + entryOffsets_[i];
    AssignDecimal(grid.Cells(0, row), row);
    int c = 1;
    for (const Field& f : layout_.Fields) {
      if (f.Kind == FieldKind::Text) {
        // A text byte equal to the key descrambles to zero and ends the text shown.
        const size_t n = TextLengthAt(entry);
        const std::string_view text = ReadTextField(entry + headSize_, n);
        grid.SetCell(c, row, text);
        if (text.size() < n) cutRows.push_back(row);
        // The length shown is the one Save writes: that of the text shown.
        AssignDecimal(grid.Cells(lengthColumn_, row), static_cast<int64_t>(text.size()));
      } else if (f.Width > 0) {
        AssignNumberField(grid.Cells(c, row), entry + f.Offset, f.Width,
                          f.Kind == FieldKind::Signed);
      }
      ++c;
    }
  }
  if (!cutRows.empty()) state.OpenNotice = ZeroByteNotice(cutRows);
  state.ActivePageIndex = Page();
}

int EntryTable::CurrentLayout(const TEditorState&) const { return opened_ ? 0 : -1; }

std::optional<std::string> EntryTable::Save(TEditorState& state) {
  notSaved_.clear();
  const StringGrid& grid = *state.GridOfPage(Page());
  const std::span<const Field> fields = layout_.Fields;
  // Copied into place: assigning the image's iterators to the string draws a false
  // -Wrestrict from GCC 12.
  std::string out(headerSize_, '\0');
  if (opened_) std::copy_n(image_.begin(), headerSize_, out.begin());
  // The file's size up front: a grid of two million entries is written without regrowing.
  size_t texts = 0;
  for (int r = 1; r < grid.RowCount(); ++r)
    texts += headSize_ + CellText(grid, textColumn_, r).size();
  out.reserve(headerSize_ + texts + (image_.size() - std::min(listEnd_, image_.size())));
  std::vector<uint8_t> head(headSize_);
  for (int r = 1; r < grid.RowCount(); ++r) {
    // The number cells first, from left to right: the first bad one stops the save.
    std::fill(head.begin(), head.end(), uint8_t{0});
    int c = 1;
    for (const Field& f : fields) {
      if (f.IsNumber()) PutLow(head.data() + f.Offset, f.Width, CellInt(grid, c, r));
      ++c;
    }
    const std::string_view text = CellText(grid, textColumn_, r);
    if (text.size() > maxText_) {
      notSaved_ = "第" + std::to_string(r) + "行的" + std::string(fields.back().Title) + "有" +
                  std::to_string(text.size()) + "字节, 超过了一条" +
                  std::string(declaration_.Nouns.Entry) + "最多能存放的" + std::to_string(maxText_) +
                  "字节, 文件未保存.";
      return std::nullopt;
    }
    PutLow(head.data() + length_->Offset, length_->Width, static_cast<int32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(head.data()), headSize_);
    const size_t at = out.size();
    out += text;
    ApplyKey(reinterpret_cast<uint8_t*>(out.data() + at), text.size());
  }
  // Checked after the cells, so that the untouched start grid stops at its first empty
  // number cell with the conversion error, as on the other pages.
  if (!opened_) return std::nullopt;  // no header to write: the frame's "not opened" message
  const std::string noun(declaration_.Nouns.File);
  if (grid.RowCount() < 2) {
    notSaved_ = noun + "至少要有一条" + std::string(declaration_.Nouns.Entry) + ", 文件未保存.";
    return std::nullopt;
  }
  out.append(image_.begin() + static_cast<std::ptrdiff_t>(listEnd_), image_.end());
  // Open refuses a larger file: a save must never write what cannot be opened again.
  if (out.size() > static_cast<size_t>(kMaxAnySizeFile)) {
    notSaved_ = noun + "将有" + std::to_string(out.size()) + "字节, 超过了能打开的文件大小上限" +
                std::to_string(kMaxAnySizeFile) + "字节(" + std::to_string(kMaxAnySizeFile >> 20) +
                " MiB), 文件未保存. 请删除一些" + std::string(declaration_.Nouns.Entry) + "或缩短" +
                std::string(fields.back().Title) + ".";
    return std::nullopt;
  }
  return out;
}

std::string EntryTable::NotSavedMessage(const TEditorState& state) const {
  return notSaved_.empty() ? TableUnit::NotSavedMessage(state) : notSaved_;
}

std::optional<std::span<const uint8_t>> EntryTable::RecordBytes(const TEditorState&,
                                                                 int row) const {
  if (row < 1 || static_cast<size_t>(row) > entryOffsets_.size()) return std::nullopt;
  const uint8_t* entry = image_.data() + entryOffsets_[static_cast<size_t>(row) - 1];
  return std::span<const uint8_t>(entry, headSize_ + TextLengthAt(entry));
}

std::optional<std::span<const uint8_t>> EntryTable::FileImage(const TEditorState&) const {
  if (!opened_) return std::nullopt;
  return std::span<const uint8_t>(image_);
}

}  // namespace ot
