// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/hex_dump.h"

#include <algorithm>
#include <charconv>

namespace ot {

// Each pass of the loop writes one line of up to 16 bytes; the offset is the index of its first
// byte, so lines start at 0, 10, 20 and so on in hex.
std::string HexDump(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  constexpr size_t kPerLine = 16;
  std::string out;
  // 74 characters and a line break for each line with a 4-digit offset.
  out.reserve((bytes.size() + kPerLine - 1) / kPerLine * 75);
  for (size_t start = 0; start < bytes.size(); start += kPerLine) {
    if (start > 0) out += '\n';
    // Two hex digits per byte of size_t hold any offset, so to_chars cannot run out of room here;
    // it writes no terminator, hence the explicit digit count.
    char offset[2 * sizeof(size_t)];
    const auto end = std::to_chars(offset, offset + sizeof offset, start, 16).ptr;
    const size_t digits = static_cast<size_t>(end - offset);
    // Short offsets are zero-padded to 4 digits, so offset 0x30 comes out as "0030".
    if (digits < 4) out.append(4 - digits, '0');
    out.append(offset, digits);
    out += ' ';
    const size_t count = std::min(kPerLine, bytes.size() - start);
    // All 16 slots are walked even on a short last line, two blanks standing for each missing
    // byte, so the bars line up with those of full lines.
    for (size_t i = 0; i < kPerLine; ++i) {
      out += ' ';
      if (i == 8) out += ' ';
      if (i < count) {
        out += kDigits[bytes[start + i] >> 4];
        out += kDigits[bytes[start + i] & 0xF];
      } else {
        out += "  ";
      }
    }
    out += "  |";
    for (size_t i = 0; i < count; ++i) {
      const uint8_t b = bytes[start + i];
      out += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    }
    out += '|';
  }
  return out;
}

}  // namespace ot
