// SPDX-License-Identifier: GPL-3.0-or-later
// The version header that CMake generates from the project's version: the form the window
// caption and ot-table --version show.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "frame/version.h"

namespace {

TEST(Version, CaptionShowsTheProjectVersionWithTwoDigitParts) {
  const std::string version(ot::kVersion);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(version, parts, std::regex(R"(V(\d+)\.(\d\d)\.(\d\d)\.(\d\d))")))
      << version;
  // Read as numbers, the parts are the project's version (V0.66.01.18 is 0.66.1.18).
  std::string numbers;
  for (size_t i = 1; i < parts.size(); ++i)
    numbers += (i > 1 ? "." : "") + std::to_string(std::stoi(parts[i]));
  EXPECT_EQ(numbers, OT_PROJECT_VERSION);
  EXPECT_EQ(std::string(ot::kWindowCaption), "Orvel Tarn Client Tools  " + version);
}

}  // namespace
