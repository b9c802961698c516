/*
 * Pins down, by tables of examples, how version texts are read, compared and reduced to characters
 * for file names.
 */
#include "update/version.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ParseVersion, ReadsThreeNumbersAndIgnoresTheRest) {
  // 18446744073709551615 is the largest 64-bit value and is still read exactly; a number too long
  // for that makes its own piece 0 and leaves the others alone.
  const struct {
    const char* text;
    Version want;
  } cases[] = {
      {"0.9.21", {0, 9, 21}},
      {"v0.10.0", {0, 10, 0}},
      {"vv2.0", {2, 0, 0}},
      {"V1.0.0", {0, 0, 0}},  // only a lower-case "v" is removed
      {"2.x.5", {2, 0, 5}},
      {"  3.1\t\n", {3, 1, 0}},
      {"1", {1, 0, 0}},
      {"0.9.21.1-x", {0, 9, 21}},
      {"1.0.0-rc1", {1, 0, 0}},
      {"1.2+7", {1, 2, 7}},
      {"1.123456789012345678901.3", {1, 0, 3}},  // 21 digits do not fit
      {"18446744073709551615.0.1", {18446744073709551615ull, 0, 1}},
      {"1.-2.3", {1, 0, 2}},
      {"", {0, 0, 0}},
      {"1.2.3 ", {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.want) << c.text;
}

TEST(IsNewer, ComparesMajorThenMinorThenPatch) {
  // "0.9.3" against "0.9.21" shows that pieces compare as numbers, 3 < 21, where a comparison of
  // text would say the opposite.
  const struct {
    const char* a;
    const char* b;
    bool newer;
  } cases[] = {
      {"0.9.22", "0.9.21", true},    {"v0.10.0", "0.9.21", true},     {"1", "0.9.21", true},
      {"0.9.21", "0.9.21", false},   {"0.9.21.1-x", "0.9.21", false}, {"0.9.3", "0.9.21", false},
      {"1.0.0-rc1", "1.0.0", false}, {"1.0.0", "1.0.0-rc1", false},   {"0.9.20", "0.9.21", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer(c.a, c.b), c.newer) << c.a << " > " << c.b;
}

TEST(SafeVersion, KeepsLettersDigitsAndDots) {
  EXPECT_EQ(safe_version("1.2.3-beta+7"), "1.2.3beta7");
  // The slashes and the blank go but the dots stay, so the result can't lead into another folder.
  EXPECT_EQ(safe_version("../../etc/x y"), "....etcxy");
  // In UTF-8 "é" is two bytes, both outside the ASCII ranges, so both are dropped.
  EXPECT_EQ(safe_version("é1"), "1");
}

}  // namespace
}  // namespace qm
