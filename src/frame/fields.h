// SPDX-License-Identifier: GPL-3.0-or-later
// Field access inside a record: little-endian numbers of one, two or four bytes and
// fixed-width text fields, never reading or writing outside the field.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/grid.h"

namespace ot {

inline uint8_t GetU8(const uint8_t* p) { return p[0]; }
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

// Stores the low bytes of a value (two's complement), width 1, 2 or 4.
inline void PutLow(uint8_t* p, int width, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The unsigned value of a field of width 1, 2 or 4.
inline uint32_t GetUnsigned(const uint8_t* p, int width) {
  return width == 1 ? GetU8(p) : width == 2 ? GetU16(p) : GetU32(p);
}

// Sets a grid cell to the decimal text of a number, without a temporary string; formatting
// in the value's own type keeps the common unsigned byte and word fields cheap.
template <typename Integer>
inline void AssignDecimal(CellRef cell, Integer value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  cell = std::string_view(buf, static_cast<size_t>(r.ptr - buf));
}

// Sets a grid cell to the decimal text of a little-endian number of `width` bytes (1, 2 or
// 4), read as signed or unsigned.
inline void AssignNumberField(CellRef cell, const uint8_t* p, int width, bool isSigned) {
  if (width == 1) {
    if (isSigned)
      AssignDecimal(cell, static_cast<int8_t>(GetU8(p)));
    else
      AssignDecimal(cell, GetU8(p));
  } else if (width == 2) {
    if (isSigned)
      AssignDecimal(cell, static_cast<int16_t>(GetU16(p)));
    else
      AssignDecimal(cell, GetU16(p));
  } else if (isSigned) {
    AssignDecimal(cell, GetI32(p));
  } else {
    AssignDecimal(cell, GetU32(p));
  }
}

// A text field: its bytes up to the first NUL, or the whole field when it holds none.
inline std::string_view ReadTextField(const uint8_t* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : width;
  return {reinterpret_cast<const char*>(field), n};
}

// The bytes a text occupies in a field of the given width: all of it when it fits, else the
// longest start that ends on a whole code page 936 character (a lead byte 0x81 to 0xFE takes
// the byte after it), so that a cut never leaves a lone lead byte that decodes to nothing.
inline size_t CutTextLength(std::string_view text, size_t width) {
  if (text.size() <= width) return text.size();
  size_t n = 0;
  while (n < width) {
    const auto lead = static_cast<uint8_t>(text[n]);
    const size_t step = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    if (n + step > width) break;
    n += step;
  }
  return n;
}

// The text field rule: a shorter text is written from the field's first byte and followed
// by one NUL, the rest of the field keeps its bytes; a text as long as the field is written
// without a terminator; a longer one is cut by CutTextLength and then written by the same
// rule (a cut one byte short of the field ends in its NUL).
inline void WriteTextField(uint8_t* field, size_t width, std::string_view text) {
  const size_t n = CutTextLength(text, width);
  if (n) std::memcpy(field, text.data(), n);
  if (n < width) field[n] = 0;
}

}  // namespace ot
