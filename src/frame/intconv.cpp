// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/intconv.h"

#include "frame/cp936.h"
#include "frame/errors.h"

namespace ot {

std::string ConversionMessage(std::string_view cellText) {
  // Appended in place: GCC 12 warns (-Wrestrict, falsely) when a literal is prepended to a
  // temporary string with operator+.
  std::string message = "'";
  message += Cp936ToUtf8Lossy(cellText);
  message += "' is not a valid integer value";
  return message;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return std::nullopt;
  uint64_t value = 0;
  if (hex) {
    for (; i < n; ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(d);
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    uint32_t v = static_cast<uint32_t>(value);
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
  }
  if (n - i <= 9) {
    // Nine digits cannot overflow: read without a test per digit, then refuse a non-digit
    // once (most cells are short numbers; the loop then has no branch to mispredict).
    uint32_t v = 0;
    bool bad = false;
    for (; i < n; ++i) {
      const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) - '0';
      bad |= d > 9;
      v = v * 10 + d;
    }
    if (bad) return std::nullopt;
    return static_cast<int32_t>(negative ? 0u - v : v);
  }
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  for (; i < n; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  if (negative) return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
  return static_cast<int32_t>(value);
}

int32_t StrToInt(std::string_view text) {
  const std::optional<int32_t> value = TryStrToInt(text);
  if (!value) throw ConversionError(ConversionMessage(text), std::string(text));
  return *value;
}

namespace {

// Whether TEXT is a decimal as Open writes one: digits, '-' before a negative, no leading
// zero ("0" itself, not "-0").
bool WrittenDecimal(std::string_view text) {
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits) return false;
  if (text[digits] == '0' && text.size() != 1) return false;
  for (size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// <0, 0, >0 as a is less than, equal to or greater than b, both written decimals.
int CompareDecimals(std::string_view a, std::string_view b) {
  const bool negA = a[0] == '-', negB = b[0] == '-';
  if (negA != negB) return negA ? -1 : 1;
  // Of two magnitudes the longer is the larger; of equal length, the first digit that differs.
  int magnitude = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : a.compare(b);
  return negA ? -magnitude : magnitude;
}

}  // namespace

DecimalBounds::DecimalBounds(int64_t min, int64_t max) : min_(std::to_string(min)), max_(std::to_string(max)) {}

std::optional<bool> DecimalBounds::Contains(std::string_view text) const {
  if (!WrittenDecimal(text)) return std::nullopt;
  return CompareDecimals(min_, text) <= 0 && CompareDecimals(text, max_) <= 0;
}

}  // namespace ot
