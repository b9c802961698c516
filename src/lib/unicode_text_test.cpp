/*
 * Runs the trimming, UTF-8 checking and NUL replacing functions over tables of inputs, naming the
 * failing case.
 */
#include "lib/unicode_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"  key\t\n", "key"},     {"\u3000\u00a0k e y\u2028", "k e y"}, {" \t\r\n\u0085", ""}, {"", ""},
      {"\xff ", "\xff"},         // a byte that is not UTF-8 is text
      {"\u200b x", "\u200b x"},  // a zero-width space is no white space
  };
  for (const auto& c : cases) EXPECT_EQ(trim_space(c.text), c.want) << c.text;
}

TEST(ValidUtf8, RefusesMalformedSequences) {
  for (const char* good : {"", "plain", "é€𝄞", "\u00a0"}) EXPECT_TRUE(valid_utf8(good)) << good;
  // A lone 0xFF, a lead without its continuation, overlong forms of "/" in two and three bytes,
  // U+D800, U+110000 and a character cut short.
  for (const char* bad :
       {"\xff", "\xc3\x28", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_FALSE(valid_utf8(bad)) << bad;
}

TEST(WithoutNul, KeepsTheWholeTextPastANul) {
  using namespace std::string_literals;
  // The fields are std::string and the NUL cases carry the s suffix, since a C string would end at
  // the first NUL.
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"not a valid log file name: a\0b.txt"s, "not a valid log file name: a\uFFFDb.txt"},
      {"\0\0"s, "\uFFFD\uFFFD"},
      {"plain é", "plain é"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_nul(c.text), c.want) << c.want;
}

}  // namespace
}  // namespace qm
