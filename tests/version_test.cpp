// SPDX-License-Identifier: GPL-3.0-or-later
// The version header that CMake generates from the project's version: the one spelling that
// ot-table --version and the package show, and the window caption, which shows it after a V.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "frame/version.h"

namespace {

TEST(Version, OneSpellingWithTwoDigitPartsShownByTheCaptionAfterAV) {
  const std::string version(ot::kVersion);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(version, parts, std::regex(R"((\d+)\.(\d\d)\.(\d\d)\.(\d\d))")))
      << version;
  // Read as numbers, the parts are the project's version (0.66.01.18 is 0.66.1.18).
  std::string numbers;
  for (size_t i = 1; i < parts.size(); ++i)
    numbers += (i > 1 ? "." : "") + std::to_string(std::stoi(parts[i]));
  EXPECT_EQ(numbers, OT_PROJECT_VERSION);
  EXPECT_EQ(std::string(ot::kWindowCaption), "Orvel Tarn Client Tools  V" + version);
}

}  // namespace
