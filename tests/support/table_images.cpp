// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/table_images.h"

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>

#include "formats/formats.h"
#include "frame/editor_state.h"
#include "frame/schema.h"
#include "support/record_bytes.h"
#include "support/support.h"

namespace ottest {
namespace {

using Random = std::mt19937;

int Uniform(Random& random, int lo, int hi) {
  // Both bounds are included: Uniform(r, 0, 2) yields 0, 1 or 2.
  return std::uniform_int_distribution<int>(lo, hi)(random);
}

// The fields each layout declares: which bytes stand behind which column.
std::vector<ot::Field> FieldsOf(const LayoutFile& file) {
  // Searches the units of AllFormats for the one on the layout's page and copies the fields of its
  // layout number file.layout; a page that no unit shows throws.
  const ot::TableUnits units = ot::AllFormats().Units;
  for (const auto& unit : units)
    if (unit->Page() == file.page) {
      const auto fields = unit->Layouts()[static_cast<size_t>(file.layout)].Fields;
      return {fields.begin(), fields.end()};
    }
  throw std::logic_error("no table on page " + std::to_string(file.page));
}

// A field's bytes within a record of `length` bytes (the message texts end with the entry).
std::pair<size_t, size_t> FieldRange(const ot::Field& f, size_t length) {
  // Both ends are cut at the record length, so a field running past a short message entry ends
  // with the entry: offset 4 and width 255 in a 7-byte entry give bytes 4 to 6, and a field
  // starting past the end gives an empty range.
  const auto begin = std::min(static_cast<size_t>(f.Offset), length);
  return {begin, std::min(static_cast<size_t>(f.Offset + f.Width), length)};
}

std::string Letters(Random& random, size_t n) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  // sizeof kLetters counts the terminating NUL, so the highest index is sizeof - 2 and the NUL is
  // never drawn.
  for (size_t i = 0; i < n; ++i) s += kLetters[Uniform(random, 0, sizeof kLetters - 2)];
  return s;
}

// The text a text field shows: its bytes up to the first NUL.
std::string FieldText(const std::string& plain, size_t at, size_t width) {
  const std::string field = plain.substr(at, width);
  // When there is no NUL, find gives npos and the whole field is the text.
  return field.substr(0, field.find('\0'));
}

// Writes a text by the text field rule: followed by a NUL when shorter than the field.
void PutText(std::string& plain, size_t at, size_t width, const std::string& text) {
  PutBytes(plain, at, text);
  // A text exactly as wide as the field gets no NUL; callers keep the text no wider than the
  // field, since PutBytes would otherwise write past it.
  if (text.size() < width) plain[at + text.size()] = '\0';
}

std::string NumberText(const std::string& plain, size_t at, const ot::Field& f) {
  const uint32_t u = GetLe(plain, at, f.Width);
  if (f.Kind == ot::FieldKind::Unsigned) return std::to_string(u);
  // Signed values are sign-extended by shifting the field's top byte up to bit 31 and back: for
  // width 1 and byte FF, u << 24 is 0xFF000000, which read as int32 and shifted back is -1.
  const int shift = 32 - 8 * f.Width;
  return std::to_string(static_cast<int32_t>(u << shift) >> shift);
}

std::string Hex(unsigned char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[c >> 4], kDigits[c & 0xF]};
}

// The bytes of a record that no column shows, as the record stands.
std::vector<size_t> HiddenBytes(const std::string& plain, size_t offset, size_t length,
                                const std::vector<ot::Field>& fields) {
  std::vector<bool> shown(length, false);
  for (const ot::Field& f : fields) {
    auto [begin, end] = FieldRange(f, length);
    // A text field counts as shown only through its first NUL, which itself counts as shown; the
    // bytes after it are hidden. A 10-byte field holding ab shows 3 bytes and hides 7, while a
    // full field hides none because of the min.
    if (f.Kind == ot::FieldKind::Text)
      end = std::min(end, begin + FieldText(plain, offset + begin, end - begin).size() + 1);
    for (size_t i = begin; i < end; ++i) shown[i] = true;
  }
  std::vector<size_t> hidden;
  for (size_t i = 0; i < length; ++i)
    if (!shown[i]) hidden.push_back(i);
  return hidden;
}

}  // namespace

const std::vector<LayoutFile>& EveryLayout() {
  // Built once. The layouts of each page stand next to each other, which OneLayoutPerTable relies
  // on. Size 0 is what Stored, BuildTable and ChangeAtRandom take as the message file.
  static const std::vector<LayoutFile> layouts = {
      {"Dialog.bmd", "Dialog.bmd", ot::kDialogPage, 0, 204800, 0, 204800, 1024, 0, 1024, 200, 0,
       false},
      {"Filter.bmd", "Filter.bmd", ot::kFilterPage, 0, 20004, 0, 20000, 20, 0, 20, 1000, 0, false},
      {"Gate.bmd 900", "Gate.bmd", ot::kGatePage, 0, 900, 0, 900, 9, 0, 9, 100, 0, false},
      {"Gate.bmd 2304", "Gate.bmd", ot::kGatePage, 1, 2304, 0, 2304, 9, 0, 9, 256, 0, false},
      {"Item.bmd 32772", "Item.bmd", ot::kItemPage, 0, 32772, 0, 32772, 64, 0, 64, 512, 1, false},
      {"Item.bmd 38916", "Item.bmd", ot::kItemPage, 1, 38916, 0, 38916, 76, 0, 76, 512, 32, false},
      {"Item.bmd 688132", "Item.bmd", ot::kItemPage, 2, 688132, 0, 688132, 84, 0, 84, 8192, 512,
       false},
      {"Movereq.bmd", "Movereq.bmd", ot::kMovereqPage, 0, 2884, 4, 2880, 80, 4, 80, 36, 1, false},
      {"Skill.bmd 13316", "Skill.bmd", ot::kSkillPage, 0, 13316, 0, 13316, 52, 0, 52, 256, 0,
       false},
      {"Skill.bmd 15364", "Skill.bmd", ot::kSkillPage, 1, 15364, 0, 15364, 60, 0, 60, 256, 0,
       false},
      {"Slide.bmd", "Slide.bmd", ot::kSlidePage, 0, 41008, 0, 41008, 3, 16, 256, 160, 1, true},
      {"Text.bmd 450000", "Text.bmd", ot::kTextPage, 0, 450000, 0, 450000, 300, 0, 300, 1500, 1,
       false},
      {"Text.bmd 614400", "Text.bmd", ot::kTextPage, 1, 614400, 0, 614400, 300, 0, 300, 2048, 1,
       false},
      {"Message.wtf", "Message.wtf", ot::kMessagePage, 0, 0, 0, 0, 1, 28, 0, 60, 1, false},
  };
  return layouts;
}

std::string RowLabel(const LayoutFile& file, int row) {
  // Numbering 0 or 1 is an offset: with 0, row 1 is labelled 0. A larger numbering wraps the label
  // and adds the row, so with 32, row 33 gives 0 (row 33).
  if (file.numbering <= 1) return std::to_string(row - 1 + file.numbering);
  return std::to_string((row - 1) % file.numbering) + " (row " + std::to_string(row) + ")";
}

std::string TableImage::Stored() const {
  // A table file is scrambled over its one range; the message file instead keys each entry's text
  // and leaves the header, each 4-byte entry head and the final byte plain.
  if (file->size > 0)
    return Scramble(plain, file->scrambleStart, file->scrambleCount, file->scrambleLength);
  std::string stored = plain;
  for (const auto& [offset, length] : records)
    PutBytes(stored, offset + 4, MessageKeyed(plain.substr(offset + 4, length - 4)));
  return stored;
}

TableImage BuildTable(const LayoutFile& file, uint32_t seed) {
  Random random(seed);
  TableImage image;
  image.file = &file;
  if (file.size > 0) {
    image.plain = PatternBytes(file.size, seed);
    for (size_t i = 0; i < file.records; ++i) {
      // Slide records come 32 to a block of 8200 bytes, each 256 bytes apart, after 16 leading
      // bytes: record 32 starts at 16 + 8200 = 8216.
      const size_t offset = file.slideBlocks ? 16 + 8200 * (i / 32) + 256 * (i % 32)
                                             : file.recordStart + file.recordLength * i;
      image.records.emplace_back(offset, file.recordLength);
    }
  } else {
    // The message file: a header, entries of a head and a text of seeded length, and the
    // single byte after the last entry that belongs to no entry.
    image.plain = PatternBytes(28, seed);
    for (size_t i = 0; i < file.records; ++i) {
      // The draws from random come in a fixed order, entry lengths first and then the text fields,
      // so a seed always builds the same image; reordering the draws changes every image.
      const size_t length = static_cast<size_t>(Uniform(random, 0, 40));
      image.records.emplace_back(image.plain.size(), 4 + length);
      std::string entry = PatternBytes(4 + length, seed + static_cast<uint32_t>(i) + 1);
      // Byte 2 of the head holds the text length; the head's other bytes stay pattern bytes.
      entry[2] = static_cast<char>(length);
      image.plain += entry;
    }
    image.plain += 'T';
  }
  const std::vector<ot::Field> fields = FieldsOf(file);
  for (const auto& [offset, length] : image.records)
    for (const ot::Field& f : fields) {
      if (f.Kind != ot::FieldKind::Text) continue;
      const auto [begin, end] = FieldRange(f, length);
      const size_t width = end - begin;
      // Each text field gets 0 to width random letters, NUL-terminated when shorter than the
      // field.
      PutText(image.plain, offset + begin, width,
              Letters(random, static_cast<size_t>(Uniform(random, 0, static_cast<int>(width)))));
    }
  return image;
}

std::vector<ExpectedDifference> ChangeAtRandom(TableImage& image, uint32_t seed, int cells,
                                               int bytes) {
  Random random(seed);
  const LayoutFile& file = *image.file;
  const std::vector<ot::Field> fields = FieldsOf(file);
  std::vector<ExpectedDifference> expected;
  std::string& plain = image.plain;

  std::vector<int> rows(image.records.size());
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i) + 1;
  // Rows are shuffled once and consumed in order, first by cell changes and then by hidden-byte
  // changes, so no row is changed twice; once the rows run out, no more cells are changed.
  std::shuffle(rows.begin(), rows.end(), random);
  auto nextRow = rows.begin();

  for (int n = 0; n < cells && nextRow != rows.end(); ++n) {
    const int row = *nextRow++;
    const auto [offset, length] = image.records[static_cast<size_t>(row) - 1];
    std::vector<int> columns;  // the columns with bytes a cell edit reaches
    // Only columns with bytes in this record can be chosen, so a message text column is skipped in
    // an entry too short to reach it.
    for (size_t c = 0; c < fields.size(); ++c)
      if (fields[c].Kind != ot::FieldKind::None && FieldRange(fields[c], length).second >
                                                       FieldRange(fields[c], length).first)
        columns.push_back(static_cast<int>(c) + 1);
    const int col = columns[static_cast<size_t>(Uniform(random, 0, static_cast<int>(columns.size()) - 1))];
    const ot::Field& f = fields[static_cast<size_t>(col) - 1];
    const auto [begin, end] = FieldRange(f, length);
    const size_t at = offset + begin;
    ExpectedDifference d{row, RowLabel(file, row), col, std::string(f.Title), {}, {}};
    if (f.Kind == ot::FieldKind::Text) {
      d.a = FieldText(plain, at, end - begin);
      // Drawn again until it differs from the old text, so each listed text change is a real one.
      do {
        d.b = Letters(random, static_cast<size_t>(Uniform(random, 0, static_cast<int>(end - begin))));
      } while (d.b == d.a);
      // For the message file, the length column, taken to be the column just before the text, is
      // listed too whenever the length changes.
      PutText(plain, at, end - begin, d.b);
      // A message shows its text's length beside it (the column before it), which follows.
      if (file.size == 0 && d.a.size() != d.b.size())
        expected.push_back({row, d.record, col - 1, std::string(fields[static_cast<size_t>(col) - 2].Title),
                            std::to_string(d.a.size()), std::to_string(d.b.size())});
    } else {
      d.a = NumberText(plain, at, f);
      const size_t byte = at + static_cast<size_t>(Uniform(random, 0, f.Width - 1));
      // XOR with 1 to 255 always changes one byte inside the field, so the number read back always
      // differs.
      plain[byte] = static_cast<char>(plain[byte] ^ Uniform(random, 1, 255));
      d.b = NumberText(plain, at, f);
    }
    expected.push_back(std::move(d));
  }

  // The bytes outside the records, each run keyed by the row before it (0: none, -1: the
  // end of the file follows).
  std::map<int, std::pair<size_t, size_t>> regions;
  // A gap before record i is keyed by i, which as a row number is the row before the gap: key 0 is
  // the header, and key 3 lies after row 3.
  size_t end = 0;
  for (size_t i = 0; i < image.records.size(); ++i) {
    const auto [offset, length] = image.records[i];
    if (offset > end) regions[static_cast<int>(i)] = {end, offset - end};
    end = offset + length;
  }
  if (end < plain.size()) regions[-1] = {end, plain.size() - end};

  auto change = [&](size_t at) {
    const char old = plain[at];
    // A nonzero XOR, so the byte always changes; the old and new bytes come back as hex for the
    // expected difference.
    plain[at] = static_cast<char>(old ^ Uniform(random, 1, 255));
    return std::make_pair(Hex(static_cast<unsigned char>(old)),
                          Hex(static_cast<unsigned char>(plain[at])));
  };
  // One change in three lands outside the records, or every change once the rows are used up; each
  // region is erased after its change, so no region is changed twice.
  for (int n = 0; n < bytes; ++n) {
    // Outside the records, or in a record, each place once.
    if (!regions.empty() && (Uniform(random, 0, 2) == 0 || nextRow == rows.end())) {
      auto region = regions.begin();
      std::advance(region, Uniform(random, 0, static_cast<int>(regions.size()) - 1));
      const auto [start, size] = region->second;
      // size is at least 1, since only gaps with offset > end became regions; at is counted from
      // the region's start.
      const size_t at = static_cast<size_t>(Uniform(random, 0, static_cast<int>(size) - 1));
      const std::string record = region->first == 0    ? "header"
                                 : region->first == -1 ? "trailer"
                                                       : "after record " + RowLabel(file, region->first);
      auto [a, b] = change(start + at);
      // Row 0 and column 0 mark a byte outside the records.
      expected.push_back({0, record, 0, "byte " + std::to_string(at), a, b});
      regions.erase(region);
      continue;
    }
    while (nextRow != rows.end()) {
      const int row = *nextRow++;
      const auto [offset, length] = image.records[static_cast<size_t>(row) - 1];
      const std::vector<size_t> hidden = HiddenBytes(plain, offset, length, fields);
      // A record whose columns cover every byte has nothing hidden and gives up its row without a
      // change.
      if (hidden.empty()) continue;
      const size_t at = hidden[static_cast<size_t>(Uniform(random, 0, static_cast<int>(hidden.size()) - 1))];
      auto [a, b] = change(offset + at);
      expected.push_back({row, RowLabel(file, row), 0, "byte " + std::to_string(at), a, b});
      break;
    }
  }
  // Sorted by ExpectedDifference's own ordering, so the result does not depend on the order in
  // which the changes were drawn.
  std::sort(expected.begin(), expected.end());
  return expected;
}

}  // namespace ottest
