// SPDX-License-Identifier: GPL-3.0-or-later
// The entry engine: opens and saves a table whose layout runs to the end of the file (see
// RecordCount::ToEndOfFile): a header kept as it is, then entries one after the other, each
// a head of fixed fields and a text as long as the head's length field says, every text byte
// stored XOR the layout's text key. The file is as long as its entries, so it grows and
// shrinks with the texts when it is written. A format unit declares such a table; this is
// its one piece of code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/table_unit.h"

namespace ot {

// How the messages of an entry table name the file, the file in short and one entry (UTF-8).
struct EntryNouns {
  std::string_view FileKind;  // "Wtf信息文件"
  std::string_view File;      // "信息文件"
  std::string_view Entry;     // "信息"
};

struct EntryDeclaration {
  int Page = -1;
  std::string_view FileName;  // "Message.wtf": names the table and gives its extension
  // One layout: its fields are the head and then the text, which a length field of the head
  // counts; the spare bytes of the head are declared as padding and written as 0.
  std::span<const RecordLayout> Layouts;
  int StartRows = 20;  // the grid's rows before any Open, the title row included
  EntryNouns Nouns;
};

class EntryTable : public TableUnit {
 public:
  // Throws std::logic_error when the declaration is not one of entries.
  explicit EntryTable(const EntryDeclaration& declaration);

  int Page() const override { return declaration_.Page; }
  std::string_view FileName() const override { return declaration_.FileName; }
  std::span<const RecordLayout> Layouts() const override { return declaration_.Layouts; }
  int StartRows() const override { return declaration_.StartRows; }
  void FormCreate(TEditorState& state) override;
  // Throws OpenRefused for a file too short for the header and one entry head, or whose
  // last entry runs past the end; the state is then unchanged. A text is shown up to its
  // first zero byte (what follows is dropped on Save); OpenNotice then names the entries.
  void Open(TEditorState& state, std::span<uint8_t> image, int layout) override;
  // Nothing (with NotSavedMessage saying why) for a text longer than its length field
  // counts, a grid without entries, a file larger than Open accepts, or before any file of
  // the table was opened.
  std::optional<std::string> Save(TEditorState& state) override;
  std::string NotSavedMessage(const TEditorState& state) const override;
  // The file just written becomes the record image, as if opened: RecordBytes and FileImage
  // describe what was saved.
  void Written(std::span<const uint8_t> bytes) override;
  // The spare bytes of a head are written as 0.
  bool KeepsUncoveredBytes() const override { return false; }
  int CurrentLayout(const TEditorState& state) const override;
  std::vector<std::string_view> OpenEditBoxes() const override { return {}; }
  // The head and the plain text of the entry shown in a row, as the last Open read it.
  std::optional<std::span<const uint8_t>> RecordBytes(const TEditorState& state,
                                                      int row) const override;
  // The file of the last Open, texts plain: header, entries and the trailer.
  std::optional<std::span<const uint8_t>> FileImage(const TEditorState& state) const override;

 private:
  size_t TextLengthAt(const uint8_t* entry) const;
  // Where each entry of the file starts; throws OpenRefused for a file too short for the
  // header and one entry head, or whose last entry runs past the end.
  std::vector<uint32_t> EntryOffsets(std::span<const uint8_t> image) const;
  // Keeps FILE, whose entries start at OFFSETS, as the record image with its texts plain.
  void Keep(std::span<const uint8_t> file, std::vector<uint32_t> offsets);
  void ApplyKey(uint8_t* text, size_t n) const;
  std::string ZeroByteNotice(const std::vector<int>& rows) const;

  EntryDeclaration declaration_;
  const RecordLayout& layout_;
  size_t headerSize_ = 0;
  size_t headSize_ = 0;  // the offset of the text in an entry
  const Field* length_ = nullptr;
  int lengthColumn_ = 0;
  int textColumn_ = 0;
  size_t maxText_ = 0;  // the longest text the length field counts

  bool opened_ = false;
  // The file of the last Open with its texts plain. Save writes its header and, after the
  // last entry, its trailer: the bytes after the last entry that the end-of-list rule leaves
  // to no entry.
  std::vector<uint8_t> image_;
  std::vector<uint32_t> entryOffsets_;  // start of each entry in image_
  size_t listEnd_ = 0;                  // where the trailer starts in image_
  std::string notSaved_;                // why the last Save wrote nothing (UTF-8)
};

}  // namespace ot
