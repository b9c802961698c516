#include "lib/app_info.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

// Unicode's White_Space property.
bool is_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 character at `i`, advancing it; invalid input reads as a non-space.
std::uint32_t next_char(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += extra + 1;
  return c;
}

// True when the key text is empty once surrounding white space is removed.
bool blank_key(std::string_view key) {
  for (std::size_t i = 0; i < key.size();)
    if (!is_space(next_char(key, i))) return false;
  return true;
}

}  // namespace

std::string app_info_json(std::string_view flavour, std::string_view version, std::string_view update_key) {
  nlohmann::ordered_json info;
  info["flavour"] = flavour;
  info["version"] = version;
  info["updates"] = !blank_key(update_key);
  return info.dump();
}

}  // namespace qm
