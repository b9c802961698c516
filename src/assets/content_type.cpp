/*
 * Picks a content type from the leading bytes of a file and falls back to its extension when they
 * tell nothing. SVG goes by extension alone, and whatever stays unknown counts as HTML.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <cctype>

namespace qm {
namespace {

bool starts_with(std::span<const std::uint8_t> body, std::string_view magic) {
  return body.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), body.begin(),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// Skips leading white space and compares in lower case, so "\n<!DOCTYPE html>" is recognised too.
bool looks_like_html(std::span<const std::uint8_t> body) {
  std::size_t i = 0;
  while (i < body.size() && std::isspace(body[i])) ++i;
  std::string head;
  // "<!doctype html" is 14 characters long, so no more than that is copied, however large the file
  // is.
  for (; i < body.size() && head.size() < 14; ++i) head.push_back(static_cast<char>(std::tolower(body[i])));
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

// By magic numbers; empty when the bytes are not recognised.
std::string sniff(std::span<const std::uint8_t> body) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the leading NUL. As a plain C string this pattern would be empty and match
  // every file.
  if (starts_with(body, "\0asm"sv)) return "application/wasm";
  if (starts_with(body, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(body, "wOF2"sv) || starts_with(body, "wOFF"sv)) return "application/font-woff";
  if (looks_like_html(body)) return "text/html";
  return {};
}

std::string by_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  // Without a dot the extension is empty and the last line answers text/html, as for "/about".
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  if (ext == "html") return "text/html";
  if (ext == "js") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  return "text/html";
}

}  // namespace

std::string content_type(std::string_view path, std::span<const std::uint8_t> body) {
  // An SVG may open with an HTML doctype, which the sniffing would report as text/html.
  if (path.ends_with(".svg")) return by_extension(path);
  std::string sniffed = sniff(body);
  return sniffed.empty() ? by_extension(path) : sniffed;
}

}  // namespace qm
