// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/schema.h"

namespace ot {

// Worked examples: an Unsigned width of 2 gives 16 bits and {0, 65535}. A Signed width of 1 gives
// {-128, 127}. A Text field gives byte lengths from 0 to Width. None and Absent fall through to
// {0, 0}.
ValueRange RangeOf(const Field& field) {
  const int bits = 8 * field.Width;
  switch (field.Kind) {
    case FieldKind::Unsigned:
      return {0, (int64_t{1} << bits) - 1};
    case FieldKind::Signed:
      return {-(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1};
    case FieldKind::Text:
      return {0, field.Width};
    case FieldKind::None:
    case FieldKind::Absent:
      break;
  }
  return {};
}

std::string KindName(const Field& field) {
  switch (field.Kind) {
    case FieldKind::Unsigned:
    case FieldKind::Signed: {
      // Appended, not prepended: GCC 12 warns falsely (-Wrestrict) on "u" + std::to_string(n).
      std::string name = field.Kind == FieldKind::Unsigned ? "u" : "i";
      // The name is built from the kind and the width in bits, so an Unsigned field of width 2
      // gives "u16".
      return name += std::to_string(8 * field.Width);
    }
    case FieldKind::Text:
      return "text";
    case FieldKind::None:
    case FieldKind::Absent:
      break;
  }
  return "none";
}

int64_t StoredValue(const Field& field, int32_t value) {
  const int bits = 8 * field.Width;
  // Text, None and Absent fields, and widths outside one to four bytes, return the value
  // unchanged.
  if (!field.IsNumber() || bits <= 0 || bits > 32) return value;
  const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : (uint64_t{1} << bits) - 1;
  const uint64_t low = static_cast<uint64_t>(static_cast<uint32_t>(value)) & mask;
  // An Unsigned field keeps only the low bytes: width 1 and value 300 gives 300 & 255 = 44.
  if (field.Kind == FieldKind::Unsigned) return static_cast<int64_t>(low);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  // This sign-extends the low bits. For Signed width 1 and value 200: low is 200, sign is 128, and
  // (200 ^ 128) - 128 = 72 - 128 = -56.
  return static_cast<int64_t>(low ^ sign) - static_cast<int64_t>(sign);
}

}  // namespace ot
