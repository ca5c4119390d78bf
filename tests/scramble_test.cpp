// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/scramble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/support.h"

namespace {

using ot::ScrambleRecords;

constexpr uint8_t K0 = 0x3A, K1 = 0x95, K2 = 0x6E;

// The key byte that each position of a zero range receives.
std::vector<uint8_t> KeyOfZeros(int32_t count, int32_t length) {
  std::vector<uint8_t> b(static_cast<size_t>(count), 0);
  ScrambleRecords(b.data(), b.data(), count, length);
  return b;
}

TEST(ScrambleRecords, KeyRestartsAtEveryRecordBoundary) {
  struct Case {
    int32_t length;
    int32_t position;
    uint8_t key;
  } cases[] = {
      // Record length 80 (the move-request range): positions 0..3 take K0 K1 K2 K0, position
      // 79 takes K1, position 80 starts again with K0.
      {80, 0, K0}, {80, 1, K1}, {80, 2, K2}, {80, 3, K0}, {80, 79, K1}, {80, 80, K0},
      // Record length 20: positions 18, 19, 20 take K0, K1, K0.
      {20, 18, K0}, {20, 19, K1}, {20, 20, K0},
      // Record lengths 3 and 9 simply repeat the key.
      {3, 3, K0}, {3, 4, K1}, {3, 5, K2}, {9, 9, K0}, {9, 10, K1}, {9, 17, K2},
      // 1024: record 1 starts again at K0 although 1024 mod 3 = 1.
      {1024, 1023, K0}, {1024, 1024, K0}, {1024, 1025, K1},
  };
  for (const auto& c : cases) {
    auto key = KeyOfZeros(c.position + 1, c.length);
    EXPECT_EQ(key[static_cast<size_t>(c.position)], c.key)
        << "record length " << c.length << ", position " << c.position;
  }
}

TEST(ScrambleRecords, TrailingBytesTakeTheKeyAsANewRecord) {
  // 52 * 256 + 4: the check value of the skill table is scrambled as bytes 0..3 of a record.
  auto key = KeyOfZeros(13316, 52);
  EXPECT_EQ(key[13312], K0);
  EXPECT_EQ(key[13313], K1);
  EXPECT_EQ(key[13314], K2);
  EXPECT_EQ(key[13315], K0);
}

TEST(ScrambleRecords, MatchesTheDefinitionAndIsItsOwnInverse) {
  for (int32_t length : {1, 2, 3, 9, 20, 52, 60, 64, 76, 80, 84, 97, 300, 1024}) {
    const std::string plain = ottest::PatternBytes(5000, static_cast<uint32_t>(length));
    const std::string expected = ottest::Scramble(plain, 0, plain.size(), static_cast<size_t>(length));
    std::vector<uint8_t> buf(plain.begin(), plain.end());
    std::vector<uint8_t> dst(buf.size());
    ScrambleRecords(dst.data(), buf.data(), static_cast<int32_t>(buf.size()), length);
    EXPECT_EQ(std::string(dst.begin(), dst.end()), expected) << "record length " << length;
    ScrambleRecords(dst.data(), dst.data(), static_cast<int32_t>(dst.size()), length);
    EXPECT_EQ(std::string(dst.begin(), dst.end()), plain) << "record length " << length;
  }
}

// The scramble works in blocks aligned to the destination: every start of the destination
// against a block, short and long ranges, in place or not, gives the bytes of the definition.
TEST(ScrambleRecords, AnyAlignmentAndLengthOfTheRange) {
  for (int32_t length : {3, 84, 97, 400}) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{191}, size_t{256}, size_t{1000}}) {
      const std::string plain = ottest::PatternBytes(count, static_cast<uint32_t>(length + count));
      const std::string expected = ottest::Scramble(plain, 0, plain.size(), static_cast<size_t>(length));
      for (size_t offset = 0; offset < 64; ++offset) {
        std::vector<uint8_t> dst(offset + count + 64, 0xEE), src(offset + count + 64, 0xEE);
        std::copy(plain.begin(), plain.end(), src.begin() + static_cast<std::ptrdiff_t>(offset));
        ScrambleRecords(dst.data() + offset, src.data() + offset, static_cast<int32_t>(count), length);
        const std::string got(dst.begin() + static_cast<std::ptrdiff_t>(offset),
                              dst.begin() + static_cast<std::ptrdiff_t>(offset + count));
        ASSERT_EQ(got, expected) << "record length " << length << ", " << count << " bytes at " << offset;
        ASSERT_EQ(dst[offset + count], 0xEE) << "wrote past the range";
        if (offset > 0) {
          ASSERT_EQ(dst[offset - 1], 0xEE) << "wrote before the range";
        }
        ScrambleRecords(src.data() + offset, src.data() + offset, static_cast<int32_t>(count), length);
        ASSERT_EQ(std::string(src.begin() + static_cast<std::ptrdiff_t>(offset),
                              src.begin() + static_cast<std::ptrdiff_t>(offset + count)),
                  expected)
            << "in place: record length " << length << ", " << count << " bytes at " << offset;
      }
    }
  }
}

TEST(ScrambleRecords, CountOfZeroOrLessChangesNothing) {
  for (int32_t count : {0, -1, -1000}) {
    std::vector<uint8_t> b(8, 0x55);
    ScrambleRecords(b.data(), b.data(), count, 3);
    EXPECT_EQ(b, std::vector<uint8_t>(8, 0x55));
  }
}

}  // namespace
