#pragma once

// The Unicode character classes of the sound-name rules, from tables generated at
// build time (tools/unicode_classes), and UTF-8 decoding into code points.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::unicode {

struct CodeRange {
  char32_t first, last;
};

// Alphabetic, or of general category Nd, Nl or No.
extern const CodeRange kLetterOrNumber[];
extern const std::size_t kLetterOrNumberCount;
// The White_Space property.
extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpaceCount;

bool is_letter_or_number(char32_t c);
bool is_white_space(char32_t c);

// The scalar values of well-formed UTF-8; nothing for any ill-formed sequence.
std::optional<std::u32string> decode_utf8(std::string_view text);

}  // namespace qm::unicode
