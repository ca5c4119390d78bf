// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/cp936.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace ot {
namespace {

// An iconv descriptor for one direction. Opening one costs several times more than
// converting a short cell, so each thread keeps one per direction.
class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Descriptor() { iconv_close(cd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // The descriptor in its initial shift state.
  iconv_t Reset() const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

iconv_t ToCp936() {
  thread_local const Descriptor d("CP936", "UTF-8");
  return d.Reset();
}

iconv_t FromCp936() {
  thread_local const Descriptor d("UTF-8", "CP936");
  return d.Reset();
}

// One conversion with glibc's iconv. On an invalid or unconvertible sequence it
// either fails (lossy == false) or emits U+FFFD for one input byte and goes on.
std::optional<std::string> Convert(iconv_t (*descriptor)(), std::string_view in, bool lossy) {
  // ASCII is the same in both code pages; most cells are numbers.
  if (IsAscii(in)) return std::string(in);
  iconv_t cd = descriptor();
  std::string out;
  out.resize(in.size() * 2 + 8);
  char* inp = const_cast<char*>(in.data());
  size_t inleft = in.size();
  size_t used = 0;
  bool ok = true;
  while (inleft > 0) {
    char* outp = out.data() + used;
    size_t outleft = out.size() - used;
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    used = out.size() - outleft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 8);
      continue;
    }
    // EILSEQ or EINVAL (a truncated sequence at the end).
    if (!lossy) {
      ok = false;
      break;
    }
    out.resize(used);
    out += "\xEF\xBF\xBD";
    used = out.size();
    out.resize(used + inleft * 2 + 8);
    ++inp;
    --inleft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (!ok) return std::nullopt;
  out.resize(used);
  return out;
}

// Whether `one` is a whole UTF-8 sequence of `length` bytes: a lead byte, then continuation
// bytes.
bool WellFormed(std::string_view one, size_t length) {
  if (one.size() != length || length < 2 || static_cast<unsigned char>(one[0]) > 0xF4) return false;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(one[i]) & 0xC0) != 0x80) return false;
  return true;
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::optional<std::string> TryUtf8ToCp936(std::string_view utf8) {
  return Convert(ToCp936, utf8, false);
}

bool AppendUtf8AsCp936(std::string_view utf8, std::string& out) {
  const size_t at = out.size();
  if (IsAscii(utf8)) {
    out.append(utf8);
    return true;
  }
  // A character takes no more bytes in code page 936 than in UTF-8, so the room of the text
  // itself holds it; a caller that reserved it sees no reallocation.
  out.resize(at + utf8.size());
  iconv_t cd = ToCp936();
  char* inp = const_cast<char*>(utf8.data());
  size_t inleft = utf8.size();
  char* outp = out.data() + at;
  size_t outleft = utf8.size();
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
    const bool noRoom = errno == E2BIG;  // not expected; converted the ordinary way then
    out.resize(at);
    if (!noRoom) return false;
    auto converted = TryUtf8ToCp936(utf8);
    if (!converted) return false;
    out += *converted;
    return true;
  }
  out.resize(at + utf8.size() - outleft);
  return true;
}

std::optional<std::string> TryCp936ToUtf8(std::string_view cp936) {
  return Convert(FromCp936, cp936, false);
}

std::string Cp936ToUtf8Lossy(std::string_view cp936) {
  return *Convert(FromCp936, cp936, true);
}

Cp936Measure MeasureCp936(std::string_view utf8) {
  Cp936Measure m;
  size_t index = 0;
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {  // ASCII: one byte in both
      ++m.Bytes;
      ++at;
      ++index;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view one = utf8.substr(at, length);
    // One character at a time: iconv says which one it lacks, and texts of a field are short.
    const auto converted = one.size() == length ? TryUtf8ToCp936(one) : std::nullopt;
    if (converted) {
      m.Bytes += converted->size();
      at += length;
    } else {
      m.Unencodable.push_back(index);
      // A malformed sequence counts one byte as a character, so that the next can be read.
      at += WellFormed(one, length) ? length : 1;
    }
    ++index;
  }
  return m;
}

std::string Cp936(std::string_view utf8) {
  // The program's own texts are few and converted again with every editor state: keep them.
  static std::mutex mutex;
  static std::unordered_map<std::string, std::string> converted;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = converted.find(std::string(utf8));
  if (it != converted.end()) return it->second;
  auto r = TryUtf8ToCp936(utf8);
  if (!r) throw std::logic_error("text not representable in code page 936");
  return converted.emplace(std::string(utf8), std::move(*r)).first->second;
}

}  // namespace ot
