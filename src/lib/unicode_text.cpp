#include "lib/unicode_text.h"

#include <cstdint>

namespace qm {
namespace {

// Unicode's White_Space property.
bool is_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one well-formed UTF-8 character at `i`; answers its length, or 0 when the bytes there are not one.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& c) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || i + length > s.size()) return 0;
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = 0;  // just past the last character that is not space
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t c = 0;
    const std::size_t length = decode(text, i, c);
    // A byte that is not well-formed UTF-8 counts as text, never as space.
    const bool space = length != 0 && is_space(c);
    const std::size_t step = length == 0 ? 1 : length;
    if (!space) {
      if (end == 0) start = i;
      end = i + step;
    }
    i += step;
  }
  return end == 0 ? text.substr(text.size()) : text.substr(start, end - start);
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t c = 0;
    const std::size_t length = decode(text, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string without_nul(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\0')
      out += "\uFFFD";
    else
      out += c;
  }
  return out;
}

}  // namespace qm
