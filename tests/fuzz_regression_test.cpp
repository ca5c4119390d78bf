// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzz targets' seeds and every input they once failed on (fuzz/regressions).
#include <gtest/gtest.h>

#include <filesystem>

#include "checks.h"
#include "support/support.h"

namespace {

using Check = void (*)(const uint8_t*, size_t);

// Feeds every seed of the target to check, then every file in the target's regressions directory;
// check raises any failure itself, so Replay only supplies the bytes.
void Replay(const std::string& target, Check check) {
  for (const std::string& seed : otfuzz::Seeds(target))
    check(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  // std::filesystem::directory_iterator throws when the directory cannot be opened, so each target
  // needs its regressions directory, even an empty one.
  const std::filesystem::path dir = std::filesystem::path(OT_FUZZ_REGRESSIONS) / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // README describes the directory and is not an input.
    if (entry.path().filename() == "README") continue;
    // Each failure raised inside check then names the input file.
    SCOPED_TRACE(entry.path().string());
    const std::string input = ottest::ReadFile(entry.path().string());
    check(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

TEST(FuzzRegressions, OpenThenSave) { Replay("open", otfuzz::CheckOpenThenSave); }
TEST(FuzzRegressions, WholeTableOpenThenSave) {
  Replay("wholetable", otfuzz::CheckWholeTableOpenThenSave);
}
TEST(FuzzRegressions, GridText) { Replay("gridtext", otfuzz::CheckGridText); }
TEST(FuzzRegressions, IntegerConversion) { Replay("intconv", otfuzz::CheckIntegerConversion); }

}  // namespace
