// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/intconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/errors.h"
#include "support/support.h"

namespace {

TEST(StrToInt, AcceptedTexts) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {" 7", 7},
      {"   42", 42},
      {"+5", 5},
      {"-1", -1},
      {"00", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FF", 255},
      {"$ff", 255},
      {"0xff", 255},
      {"0XFF", 255},
      {"0x0", 0},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"-$10", -16},
      {" -0x10", -16},
      {"256", 256},
      {"300", 300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ot::StrToInt(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(ot::TryStrToInt(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(StrToInt, RejectedTextsRaiseTheConversionError) {
  const char* cases[] = {
      "",         " ",         "7 ",        "abc",         "1a",          "-",
      "+",        "$",         "0x",        "$G",          "0xZ",         "2147483648",
      "-2147483649", "99999999999", "$100000000", "1 2",     "--1",         "+-1",
      "1.0",      "\t7",       "7\n",       "0x 1",        "$ 1",
  };
  for (const char* text : cases) {
    EXPECT_EQ(ot::TryStrToInt(text), std::nullopt) << "'" << text << "'";
    try {
      ot::StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ot::ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
      EXPECT_EQ(e.CellText, text);
    }
  }
}

// Decimals of every length, with and without a minus, and each with one byte next to the
// digits ('/', ':', a blank, a byte of a Chinese character) at every place: read as
// std::from_chars reads them, and refused outside the 32-bit range.
TEST(StrToInt, DecimalsOfEveryLengthAgreeWithFromChars) {
  uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (size_t length = 1; length <= 12; ++length) {
    for (int trial = 0; trial < 200; ++trial) {
      std::string digits;
      for (size_t i = 0; i < length; ++i) digits += static_cast<char>('0' + next() % 10);
      for (const std::string& text : {digits, "-" + digits}) {
        int64_t expected = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(end, text.data() + text.size());
        const bool fits = ec == std::errc() && expected >= INT32_MIN && expected <= INT32_MAX;
        EXPECT_EQ(ot::TryStrToInt(text), fits ? std::optional<int32_t>(static_cast<int32_t>(expected)) : std::nullopt)
            << text;
        const std::string odd = "/: \xB0";
        std::string spoilt = text;
        const size_t at = text.size() - 1 - next() % length;
        spoilt[at] = odd[next() % odd.size()];
        if (spoilt == " " + text.substr(1)) continue;  // a leading blank is allowed
        EXPECT_EQ(ot::TryStrToInt(spoilt), std::nullopt) << spoilt;
      }
    }
  }
}

TEST(StrToInt, MessageShowsTheCellTextDecoded) {
  // Cells hold code page 936 bytes; the message is for the user and in UTF-8.
  const std::string cell = ottest::Gbk("一");
  try {
    ot::StrToInt(cell);
    ADD_FAILURE();
  } catch (const ot::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'一' is not a valid integer value");
    EXPECT_EQ(e.CellText, cell);
  }
}

// A number as Open writes it is told in or out of a range by its digits; anything else is
// left to the parser (nullopt). Checked against the value read digit by digit, over the ends of
// every kind of field and texts around them.
TEST(DecimalBounds, TellsWrittenNumbersInOrOutOfTheRangeAndLeavesTheRestToTheParser) {
  const std::pair<int64_t, int64_t> ranges[] = {
      {0, 255}, {-128, 127}, {0, 65535}, {-32768, 32767}, {0, 4294967295}, {-2147483648, 2147483647}, {0, 0}};
  const std::string written[] = {"0",   "1",    "9",      "10",    "99",         "100",         "127",
                                 "128", "255",  "256",    "-1",    "-127",       "-128",        "-129",
                                 "999", "-999", "32767",  "32768", "-32768",     "-32769",      "65535",
                                 "65536", "2147483647", "2147483648", "-2147483648", "-2147483649",
                                 "4294967295", "4294967296", "99999999999999999999"};
  for (const auto& [min, max] : ranges) {
    const ot::DecimalBounds bounds(min, max);
    for (const std::string& text : written) {
      __int128 value = 0;
      const bool negative = text[0] == '-';
      for (char c : text.substr(negative ? 1 : 0)) value = value * 10 + (c - '0');
      if (negative) value = -value;
      EXPECT_EQ(bounds.Contains(text), value >= min && value <= max) << text << " in [" << min << ", " << max << "]";
    }
    for (const char* text : {"", "-", "-0", "00", "007", "+5", " 5", "5 ", "0x10", "$FF", "1a", "--1", "1-"})
      EXPECT_EQ(bounds.Contains(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
