/*
 * Runs tables of sample names through the three name checks, and sample code points and byte
 * strings through the Unicode helpers beneath them. Each table row pairs an input with the
 * expected answer. The loops use EXPECT rather than ASSERT, so one wrong row doesn't hide the rows
 * after it, and a failure prints its input.
 */
#include "sounds/sound_names.h"

#include <gtest/gtest.h>

#include <string>

#include "sounds/unicode_classes.h"

namespace qm {
namespace {

struct NameCase {
  std::string text;
  bool valid;
};

// Repeats whole pieces, not bytes: "é" 80 times is 80 scalar values but 160 bytes, so the length
// limits are also tried on multi-byte text.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Near misses sit beside the refused device names: "com" has no digit, "com10" has two, and U+2074
// is a superscript outside the accepted set. " .ogg" passes because its stem trims to nothing,
// which is no device.
TEST(SoundNames, PlainNameParts) {
  const NameCase cases[] = {
      {"rain.ogg", true},       {"", false},     {".hidden", false}, {"trailing.", false},  {"trailing ", false},
      {"con", false},           {"CON", false},  {"Con.txt", false}, {"nul.tar.gz", false}, {"aux  .ogg", false},
      {"aux\u3000.ogg", false}, {"prn", false},  {"com1", false},    {"LPT9.ogg", false},   {"com\u00b9", false},
      {"lpt\u00b3.mp3", false}, {"com10", true}, {"com", true},      {"lpt\u2074", true},   {"console.ogg", true},
      {"nully", true},          {" .ogg", true}, {"a b", true},      {"x\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_name_part(c.text), c.valid) << '"' << c.text << '"';
}

// Brackets and apostrophes are refused here, though a sound name may hold them. The length limit
// is tried at 80, which passes, and at 81, which doesn't.
TEST(SoundNames, Folders) {
  const NameCase cases[] = {
      {"Dovetide", true},
      {"My MUD v2.0", true},
      {"Wolf_Den-3", true},
      {"Große Welt", true},
      {"北京", true},
      {repeat("a", kMaxSoundFolderLength), true},
      {repeat("a", kMaxSoundFolderLength + 1), false},
      {repeat("é", kMaxSoundFolderLength), true},
      {repeat("é", kMaxSoundFolderLength + 1), false},
      {"", false},
      {"a/b", false},
      {"a\\b", false},
      {"ends.", false},
      {"ends ", false},
      {"aux", false},
      {".mud", false},
      {"mud!", false},
      {"mud's", false},
      {"mud(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_sound_folder(c.text), c.valid) << '"' << c.text << '"';
}

TEST(SoundNames, SoundNames) {
  // The limit covers the extension too: 196 letters and the 4 characters of ".ogg" make 200 and
  // pass, while 197 letters make 201 and fail.
  const std::string ext = ".ogg";
  const NameCase cases[] = {
      {"rain.ogg", true},
      {"weather/storm/thunder.mp3", true},
      {"Bob's (loud) song.flac", true},
      {"RAIN.OGG", true},
      {"Rain.Opus", true},
      {"雨の音.wav", true},
      {"two..dots.oga", true},
      {"a.m4a", true},
      {"a.aac", true},
      {"½.ogg", true},  // a number (No)
      {repeat("a", kMaxSoundNameLength - ext.size()) + ext, true},
      {repeat("a", kMaxSoundNameLength - ext.size() + 1) + ext, false},
      {repeat("雨", kMaxSoundNameLength - ext.size()) + ext, true},
      {repeat("雨", kMaxSoundNameLength - ext.size() + 1) + ext, false},
      {"", false},
      {"rain", false},
      {"rain.ogg ", false},
      {"rain.ogg.", false},
      {".rain.ogg", false},
      {"dir/.rain.ogg", false},
      {"a//b.ogg", false},
      {"/a.ogg", false},
      {"a.ogg/", false},
      {"../a.ogg", false},
      {"a/../b.ogg", false},
      {"./a.ogg", false},
      {"a\\b.ogg", false},
      {"c:a.ogg", false},
      {"rain.txt", false},
      {"rain.ogg.txt", false},
      {"rain!.ogg", false},
      {"rain?.ogg", false},
      {"rain\t.ogg", false},
      {"nul.ogg", false},
      {"sub/NUL.mp3", false},
      {"com1/a.ogg", false},
      {"x\xc3.ogg", false},
      {"\xed\xa0\x80.ogg", false},  // an encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(is_sound_name(c.text), c.valid) << '"' << c.text << '"';
}

// U+0345 is a combining mark but counts as a letter, since the class follows Alphabetic; U+20000
// tries a code point beyond 16 bits.
TEST(UnicodeClasses, LettersNumbersAndWhiteSpace) {
  const std::pair<char32_t, bool> letters[] = {
      {U'a', true},          {U'Z', true},       {U'0', true},       {U'9', true},      {U'é', true},
      {U'ß', true},          {U'雨', true},      {U'٣', true},       {U'Ⅻ', true},      {U'²', true},
      {U'½', true},          {U'\u0345', true},  {U' ', false},      {U'_', false},     {U'-', false},
      {U'.', false},         {U'!', false},      {U'\u00A0', false}, {U'\u2074', true}, {U'\U0001F600', false},
      {U'\U00020000', true}, {U'\u0000', false},
  };
  for (const auto& [c, expected] : letters)
    EXPECT_EQ(unicode::is_letter_or_number(c), expected) << std::hex << static_cast<unsigned>(c);
  // U+200B, the zero width space, lacks the White_Space property despite its name.
  const std::pair<char32_t, bool> spaces[] = {
      {U' ', true},      {U'\t', true}, {U'\u00A0', true},  {U'\u3000', true},
      {U'\u2028', true}, {U'a', false}, {U'\u200B', false},
  };
  for (const auto& [c, expected] : spaces)
    EXPECT_EQ(unicode::is_white_space(c), expected) << std::hex << static_cast<unsigned>(c);
}

TEST(UnicodeClasses, DecodesOnlyWellFormedUtf8) {
  // One character of each encoded length, from one byte to four.
  EXPECT_EQ(unicode::decode_utf8("a\xc3\xa9\xe9\x9b\xa8\xf0\x9f\x98\x80"), std::u32string(U"aé雨😀"));
  // In turn: a lone continuation byte, a pair cut short, two overlong forms of "/", a surrogate, a
  // value past the end (0x110000) and a byte that never occurs in UTF-8.
  for (const char* bad : {"\x80", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"})
    EXPECT_FALSE(unicode::decode_utf8(bad).has_value()) << bad;
}

}  // namespace
}  // namespace qm
