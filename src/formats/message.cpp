// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/message.h"

#include <algorithm>
#include <memory>

#include "frame/cells.h"
#include "frame/commands.h"
#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/fields.h"

namespace ot {
namespace {

// The fields of an entry: its head, then its text. The length is the text's, which Save
// computes; the text field is as long as the longest text a length byte can count.
constexpr auto kFields =
    Sequence(Unsigned("信息序号", 1), Unsigned("信息类型", 1), Computed("信息长度", 1),
             Padding{1},  // the spare byte, written as 0
             Text("信息内容", MessageFile::kMaxText));
static_assert(kFields[3].Offset == MessageFile::kHeadSize);

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .FileSize = 0,
    .RecordStart = MessageFile::kHeaderSize,
    .RecordLength = MessageFile::kHeadSize + MessageFile::kMaxText,
    .Fields = kFields,
    .Numbering = RowNumbering::FromOne,
}};

void ApplyMessageKey(uint8_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i) text[i] ^= MessageFile::kMessageKey;
}

// The note Open gives when texts hold a zero byte: the entries concerned (the first few of
// them), and that the grid shows and Save keeps each text only up to its zero byte.
std::string ZeroByteNotice(const std::vector<int>& rows) {
  constexpr size_t kNamed = 10;
  std::string list;
  for (size_t i = 0; i < rows.size() && i < kNamed; ++i)
    list += (i ? "、" : "") + std::to_string(rows[i]);
  if (rows.size() > kNamed) list += "等";
  return "注意: 第" + list + "条信息(共" + std::to_string(rows.size()) +
         "条)的文本中含有零字节, 只显示零字节之前的部分; 保存时零字节及其后的内容不会写入.";
}

}  // namespace

int MessageFile::Page() const { return kMessagePage; }

std::span<const RecordLayout> MessageFile::Layouts() const { return kLayouts; }

void MessageFile::FormCreate(TEditorState& state) {
  state.WtfStrGrid.Cells(0, 0) = Cp936(kRowNumberTitle);
  for (int c = 1; c <= 4; ++c) state.WtfStrGrid.Cells(c, 0) = Cp936(kFields[c - 1].Title);
}

void MessageFile::Open(TEditorState& state, std::span<uint8_t> image, int) {
  const size_t size = image.size();
  if (size < kHeaderSize + kHeadSize)
    throw OpenRefused("不是有效的Wtf信息文件: 文件只有" + std::to_string(size) +
                      "字节, 不够28字节的文件头加一条信息的4字节条目头.");
  // Every entry is checked against the end of the image before anything is kept, so a
  // refused file leaves the grid and the record image as they were.
  // The file is at most 8 MiB: offsets fit 32 bits, and an entry takes at least 4 bytes.
  std::vector<uint32_t> offsets;
  offsets.reserve((size - kHeaderSize) / kHeadSize);
  size_t start = kHeaderSize;
  for (;;) {
    if (size - start < kHeadSize || size - start - kHeadSize < image[start + 2])
      throw OpenRefused("不是有效的Wtf信息文件: 第" + std::to_string(offsets.size() + 1) +
                        "条信息(从第" + std::to_string(start) +
                        "字节起)超出了文件末尾, 文件不完整或已损坏.");
    offsets.push_back(static_cast<uint32_t>(start));
    const size_t end = start + kHeadSize + image[start + 2];
    // Another entry follows only when at least two bytes remain; a single byte after the
    // last entry belongs to no entry.
    if (size - end < 2) break;
    start = end;
  }
  const size_t listEnd = offsets.back() + kHeadSize + image[offsets.back() + 2];

  image_.assign(image.begin(), image.end());
  offsets.shrink_to_fit();
  entryOffsets_ = std::move(offsets);
  listEnd_ = listEnd;
  for (uint32_t offset : entryOffsets_) {
    uint8_t* entry = image_.data() + offset;
    ApplyMessageKey(entry + kHeadSize, entry[2]);
  }
  opened_ = true;

  StringGrid& grid = state.WtfStrGrid;
  grid.SetRowCount(1);
  grid.SetRowCount(static_cast<int>(entryOffsets_.size()) + 1);
  std::vector<int> cutRows;
  for (size_t i = 0; i < entryOffsets_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const uint8_t* entry = image_.data() + entryOffsets_[i];
    AssignDecimal(grid.Cells(0, row), row);
    for (int c = 1; c <= 3; ++c) AssignDecimal(grid.Cells(c, row), entry[c - 1]);
    // A text byte equal to the key descrambles to zero and ends the text shown.
    const std::string_view text = ReadTextField(entry + kHeadSize, entry[2]);
    grid.SetCell(4, row, text);
    if (text.size() < entry[2]) cutRows.push_back(row);
  }
  if (!cutRows.empty()) state.OpenNotice = ZeroByteNotice(cutRows);
  state.ActivePageIndex = kMessagePage;
}

int MessageFile::CurrentLayout(const TEditorState&) const { return opened_ ? 0 : -1; }

std::optional<std::string> MessageFile::Save(TEditorState& state) {
  notSaved_.clear();
  const StringGrid& grid = state.WtfStrGrid;
  // Copied into place: assigning the image's iterators to the string draws a false
  // -Wrestrict from GCC 12.
  std::string out(kHeaderSize, '\0');
  if (opened_) std::copy_n(image_.begin(), kHeaderSize, out.begin());
  // The file's size up front: a grid of two million entries is written without regrowing.
  size_t texts = 0;
  for (int r = 1; r < grid.RowCount(); ++r) texts += kHeadSize + CellText(grid, 4, r).size();
  out.reserve(kHeaderSize + texts + (image_.size() - std::min(listEnd_, image_.size())));
  for (int r = 1; r < grid.RowCount(); ++r) {
    const int32_t serial = CellInt(grid, 1, r);
    const int32_t type = CellInt(grid, 2, r);
    const std::string_view text = CellText(grid, 4, r);
    if (text.size() > kMaxText) {
      notSaved_ = "第" + std::to_string(r) + "行的信息内容有" + std::to_string(text.size()) +
                  "字节, 超过了一条信息最多能存放的255字节, 文件未保存.";
      return std::nullopt;
    }
    uint8_t head[kHeadSize] = {0, 0, static_cast<uint8_t>(text.size()), 0};
    PutLow(head, 1, serial);
    PutLow(head + 1, 1, type);
    out.append(reinterpret_cast<const char*>(head), kHeadSize);
    const size_t at = out.size();
    out += text;
    ApplyMessageKey(reinterpret_cast<uint8_t*>(out.data() + at), text.size());
  }
  // Checked after the cells, so that the untouched start grid stops at its first empty
  // number cell with the conversion error, as on the other pages.
  if (!opened_) return std::nullopt;  // no header to write: the frame's "not opened" message
  if (grid.RowCount() < 2) {
    notSaved_ = "信息文件至少要有一条信息, 文件未保存.";
    return std::nullopt;
  }
  out.append(image_.begin() + static_cast<std::ptrdiff_t>(listEnd_), image_.end());
  // Open refuses a larger file: a save must never write what cannot be opened again.
  if (out.size() > static_cast<size_t>(kMaxAnySizeFile)) {
    notSaved_ = "信息文件将有" + std::to_string(out.size()) + "字节, 超过了能打开的文件大小上限" +
                std::to_string(kMaxAnySizeFile) + "字节(8 MiB), 文件未保存. 请删除一些信息或缩短信息内容.";
    return std::nullopt;
  }
  return out;
}

std::string MessageFile::NotSavedMessage(const TEditorState& state) const {
  return notSaved_.empty() ? TableUnit::NotSavedMessage(state) : notSaved_;
}

std::optional<std::span<const uint8_t>> MessageFile::RecordBytes(const TEditorState&,
                                                                 int row) const {
  if (row < 1 || static_cast<size_t>(row) > entryOffsets_.size()) return std::nullopt;
  const uint8_t* entry = image_.data() + entryOffsets_[static_cast<size_t>(row) - 1];
  return std::span<const uint8_t>(entry, kHeadSize + entry[2]);
}

std::optional<std::span<const uint8_t>> MessageFile::FileImage(const TEditorState&) const {
  if (!opened_) return std::nullopt;
  return std::span<const uint8_t>(image_);
}

std::unique_ptr<TableUnit> MakeMessageFile() { return std::make_unique<MessageFile>(); }

}  // namespace ot
