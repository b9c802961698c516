/*
 * Turns version texts into three numbers that compare in order, and into text fit for a file name.
 * No input is an error: a piece that can't be read counts as 0.
 */
#include "update/version.h"

#include <charconv>

#include "lib/unicode_text.h"

namespace qm {
namespace {

std::uint64_t piece_value(std::string_view piece) {
  std::uint64_t value = 0;
  if (piece.empty()) return 0;
  for (const char c : piece)
    if (c < '0' || c > '9') return 0;
  // Digits alone can still overflow 64 bits; from_chars then reports an error and the piece counts
  // as 0.
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  return error == std::errc() && end == piece.data() + piece.size() ? value : 0;
}

bool is_separator(char c) { return c == '.' || c == '+' || c == '-'; }

}  // namespace

Version parse_version(std::string_view text) {
  text = trim_space(text);
  while (text.starts_with('v')) text.remove_prefix(1);
  std::uint64_t parts[3] = {0, 0, 0};
  std::size_t index = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is closed too. Neighbouring separators
  // enclose an empty piece: "1.-2.3" gives 1, 0, 2.
  for (std::size_t i = 0; i <= text.size() && index < 3; ++i) {
    if (i < text.size() && !is_separator(text[i])) continue;
    parts[index++] = piece_value(text.substr(start, i - start));
    start = i + 1;
  }
  return {parts[0], parts[1], parts[2]};
}

bool is_newer(std::string_view a, std::string_view b) { return parse_version(a) > parse_version(b); }

std::string safe_version(std::string_view version) {
  std::string safe;
  for (const char c : version)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') safe += c;
  return safe;
}

}  // namespace qm
