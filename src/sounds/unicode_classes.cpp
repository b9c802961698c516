/*
 * Looks up single code points in tables of ranges, and turns UTF-8 into code points, refusing the
 * whole text at the first bad sequence. The two halves share no state.
 */
#include "sounds/unicode_classes.h"

#include <algorithm>

namespace qm::unicode {
namespace {

// The last range that starts at or before `c` is the only one that can hold it, so the tables must
// be sorted and free of overlaps.
bool in_ranges(const CodeRange* ranges, std::size_t count, char32_t c) {
  const CodeRange* end = ranges + count;
  const CodeRange* at = std::upper_bound(ranges, end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return at != ranges && (at - 1)->last >= c;
}

}  // namespace

bool is_letter_or_number(char32_t c) { return in_ranges(kLetterOrNumber, kLetterOrNumberCount, c); }

bool is_white_space(char32_t c) { return in_ranges(kWhiteSpace, kWhiteSpaceCount, c); }

std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t c;
    char32_t least;
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // "é" is C3 A9: the lead leaves 3, then (3 << 6) | 0x29 gives 0xE9.
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Tested before the loop reads ahead, so a sequence cut off by the end of the text fails.
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not scalar values.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    out += c;
    i += length;
  }
  return out;
}

}  // namespace qm::unicode
