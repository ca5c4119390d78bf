// SPDX-License-Identifier: GPL-3.0-or-later
// Slide.bmd: the client's slide messages, five blocks of 32 texts of 256 bytes behind an
// 8-byte file header. Each block starts with an opaque word and a count word; Save sets the
// count word from the block's entries and keeps the header and opaque words as read. The
// key runs on over the whole file (record length 3).
#include <memory>

#include "frame/cells.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/record_table.h"

namespace ot {
namespace {

constexpr int32_t kBlocks = 5;
constexpr int32_t kEntries = 32;
constexpr int32_t kEntryLength = 256;
constexpr int32_t kHeaderLength = 8;
constexpr int32_t kBlockHead = 8;
constexpr int32_t kBlockLength = kBlockHead + kEntries * kEntryLength;
constexpr int32_t kFileSize = kHeaderLength + kBlocks * kBlockLength;

// The block and the entry within it are the row's place, not bytes of the entry.
constexpr auto kFields =
    Sequence(NoField("数据类型"), NoField("数据项序号"), Text("文本内容", kEntryLength));

constexpr RecordLayout kLayouts[] = {{
    .Name = "one layout",
    .FileSize = kFileSize,
    .Scrambled = {0, kFileSize, 3},
    .RecordStart = kHeaderLength + kBlockHead,
    .RecordLength = kEntryLength,
    .Records = kBlocks * kEntries,
    .Fields = kFields,
    .Numbering = RowNumbering::FromOne,
    // The text passes through the page's edit box, which keeps the last one.
    .TextPassBox = "SlideEdit",
}};

constexpr StartTitle kStartTitles[] = {{3, "文本内容             支持版本 98C->1.X"}};

constexpr TableDeclaration kSlides = {
    .Page = kSlidePage, .FileName = "Slide.bmd", .Layouts = kLayouts, .StartTitles = kStartTitles};

// The blocks: where each entry lies, the row's block and entry number, the count words.
class SlideTable : public RecordTable {
 public:
  SlideTable() : RecordTable(kSlides) {}

  void Open(TEditorState& state, std::span<uint8_t> image, int layout) override {
    RecordTable::Open(state, image, layout);
    StringGrid& grid = state.SlideStrGrid;
    for (int i = 0; i < kBlocks * kEntries; ++i) {
      AssignDecimal(grid.Cells(1, i + 1), i / kEntries + 1);
      AssignDecimal(grid.Cells(2, i + 1), i % kEntries + 1);
    }
  }

 protected:
  size_t RecordOffset(const RecordLayout&, int index) const override {
    const int b = index / kEntries, e = index % kEntries;
    return static_cast<size_t>(kHeaderLength + kBlockLength * b + kBlockHead + kEntryLength * e);
  }

  void CompleteImage(TEditorState& state, int, std::vector<uint8_t>& image) const override {
    const StringGrid& grid = state.SlideStrGrid;
    for (int b = 0; b < kBlocks; ++b) {
      int empty = 0;
      for (int e = 0; e < kEntries; ++e)
        if (CellText(grid, 3, kEntries * b + e + 1).empty()) ++empty;
      // One less than the filled entries, wherever the empty ones lie (-1 for an empty block).
      PutLow(image.data() + kHeaderLength + kBlockLength * b + 4, 4, kEntries - 1 - empty);
    }
  }
};

}  // namespace

std::unique_ptr<TableUnit> MakeSlideTable() { return std::make_unique<SlideTable>(); }

}  // namespace ot
