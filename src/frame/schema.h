// SPDX-License-Identifier: GPL-3.0-or-later
// The record schema: a table layout declared once, as data. A field names the bytes behind
// one grid column; a layout names the file it is recognised by, the range that is scrambled,
// where its records lie and which field each column shows. The engine (record_table.h)
// opens and saves any table declared this way, and every feature that needs to know what a
// column is asks its field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ot {

// Unsigned and Signed: a little-endian number of one, two or four bytes, shown in decimal.
// Text: a fixed-width text field (ended by a NUL when shorter), or a text as long as a length
// field says. None: Save reads no value from the column (no bytes stand behind it, or bytes
// the table computes itself). Absent: a column of the page that this layout does not have
// (another layout of the table has it): Open empties it, Save never reads it, and nothing may
// be typed into it.
enum class FieldKind : uint8_t { Unsigned, Signed, Text, None, Absent };

struct Field {
  std::string_view Title;  // the column title (UTF-8)
  int32_t Offset = 0;      // within the record
  int32_t Width = 0;       // in bytes; a text sized by a length field: the most it holds
  FieldKind Kind = FieldKind::None;
  // A length field (kind None): the grid column of the text whose length in bytes it holds;
  // Save computes it from that text. 0: none.
  int32_t LengthOf = 0;
  // A number that names a record of another table by that record's column-0 number: the
  // page of that table; -1: none.
  int32_t References = -1;

  constexpr bool IsNumber() const {
    return Kind == FieldKind::Unsigned || Kind == FieldKind::Signed;
  }
  // This field, naming records of the table on `page` (a reference between tables).
  constexpr Field Naming(int32_t page) const {
    Field f = *this;
    f.References = page;
    return f;
  }
};

constexpr Field UnsignedField(std::string_view title, int32_t offset, int32_t width) {
  return {title, offset, width, FieldKind::Unsigned};
}
constexpr Field SignedField(std::string_view title, int32_t offset, int32_t width) {
  return {title, offset, width, FieldKind::Signed};
}
constexpr Field TextField(std::string_view title, int32_t offset, int32_t width) {
  return {title, offset, width, FieldKind::Text};
}
// A column that no bytes stand behind: Open leaves it alone, Save never reads it.
constexpr Field NoField(std::string_view title) { return {title, 0, 0, FieldKind::None}; }
// A column this layout lacks: it stays empty, whatever another layout showed in it.
constexpr Field AbsentField(std::string_view title) { return {title, 0, 0, FieldKind::Absent}; }

// A record declared as a sequence of fields, in order, each as wide as it says; padding
// names the bytes between two fields that no column shows. Sequence() gives every field the
// offset where the fields and padding before it end, so that no offset is written by hand.
struct Padding {
  int32_t Width = 0;
};
constexpr Field Unsigned(std::string_view title, int32_t width) {
  return UnsignedField(title, 0, width);
}
constexpr Field Signed(std::string_view title, int32_t width) {
  return SignedField(title, 0, width);
}
constexpr Field Text(std::string_view title, int32_t width) { return TextField(title, 0, width); }
// The length in bytes of the text in grid column `textColumn`, which Save computes from the
// text and never reads from its own column.
constexpr Field TextLength(std::string_view title, int32_t width, int32_t textColumn) {
  return {title, 0, width, FieldKind::None, textColumn};
}

template <typename... Items>
constexpr auto Sequence(const Items&... items) {
  constexpr size_t kFields = (size_t{std::is_same_v<Items, Field>} + ... + 0);
  std::array<Field, kFields> fields{};
  int32_t offset = 0;
  size_t next = 0;
  auto place = [&](const auto& item) {
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, Padding>) {
      offset += item.Width;
    } else {
      Field f = item;
      // A column without bytes has no place in the record.
      f.Offset = f.Width > 0 ? offset : 0;
      offset += f.Width;
      fields[next++] = f;
    }
  };
  (place(items), ...);
  return fields;
}

// The title of column 0 of every table grid, the row numbers.
inline constexpr std::string_view kRowNumberTitle = "编号";

// How Open numbers the rows in column 0.
enum class RowNumbering : uint8_t {
  FromZero,     // record index from 0
  FromOne,      // record index from 1
  WithinBlock,  // record index modulo the layout's block size
};

// The bytes that are scrambled (file offsets), with the record length at which the key
// restarts; the same range on Open and Save.
struct ScrambledRange {
  int32_t Start = 0;
  int32_t Count = 0;
  int32_t RecordLength = 1;
};

// A four-byte word of the file that Open shows in an edit box, between two texts (UTF-8):
// in hexadecimal (upper case, at least four digits) or as a signed decimal number.
struct ShownWord {
  int32_t Offset = 0;  // in the file
  std::string_view Box;
  bool Hex = false;
  std::string_view Before;
  std::string_view After;
};

// Where a layout's records end: after a fixed number of records of one length, in a file of
// one size; or at the end of the file, entries following one another from the first, each
// as long as its head (the fields before its text) and the text its length field counts,
// in a file of any size.
enum class RecordCount : uint8_t { Fixed, ToEndOfFile };

struct RecordLayout {
  std::string_view Name;      // client versions (UTF-8), as `ot-table info` shows them
  int32_t FileSize = 0;       // Fixed: the exact size that recognises it
  ScrambledRange Scrambled;
  uint8_t TextKey = 0;        // entries: every text byte is stored XOR this key
  int32_t RecordStart = 0;    // file offset of the first record (after the header)
  int32_t RecordLength = 0;   // bytes of one record; entries: of the longest
  int32_t Records = 0;        // Fixed: how many
  RecordCount Count = RecordCount::Fixed;
  // ToEndOfFile: at most this many bytes after an entry end the list (they belong to no
  // entry and are kept as they are); at least one more and another entry follows.
  int32_t TrailerMax = 0;
  std::span<const Field> Fields;  // grid columns 1 to Fields.size()
  RowNumbering Numbering = RowNumbering::FromZero;
  int32_t NumberBlock = 0;    // for RowNumbering::WithinBlock
  std::string_view Marker;    // the version marker Open writes into the marker cell; empty: none
  std::string_view OpenNote;  // the note Open writes into the page's note box; empty: none
  std::span<const ShownWord> Words;  // written by Open, after the note
  bool Writable = true;       // false: opened, never written
  // Why Save writes nothing while this layout is shown (UTF-8); empty: the common message.
  std::string_view NotSavedNote;
  // The edit box each text cell passes through on its way to the record, which keeps the
  // last text; empty: none.
  std::string_view TextPassBox;
  // The first two lines of the page's text list (Export of the gate and skill pages), UTF-8.
  std::string_view ListHeader;
  std::string_view ListVersion;

  constexpr bool AnySize() const { return Count == RecordCount::ToEndOfFile; }
};

// The most common layout: `records` records of `length` bytes from the file's first byte,
// then `trailer` bytes (a check value), the whole file scrambled with the record length; the
// rest of the layout as `layout` declares it.
constexpr RecordLayout ScrambledRecords(RecordLayout layout, int32_t length, int32_t records,
                                        int32_t trailer) {
  const int32_t size = length * records + trailer;
  layout.FileSize = size;
  layout.Scrambled = {0, size, length};
  layout.RecordLength = length;
  layout.Records = records;
  return layout;
}

// The values a field stores unchanged: a number outside is stored by its low bytes; for a
// text field, the byte lengths that fit (0 to width).
struct ValueRange {
  int64_t Min = 0;
  int64_t Max = 0;
};
ValueRange RangeOf(const Field& field);

// "u8", "u16", "u32", "i8", "i16", "i32", "text" or "none".
std::string KindName(const Field& field);

// The value a number cell's converted integer is stored as in its field (the low-byte rule),
// read back in the field's signedness.
int64_t StoredValue(const Field& field, int32_t value);

}  // namespace ot
