/*
 * Answers web view requests from the built-in page table. The address is reduced to a key, the key
 * is tried as a file, as a page name and as a folder, and the start page is the last resort. The
 * file found is decompressed before its type is determined, and the type and path then decide
 * which policy header it carries.
 */
#include "assets/serve.h"

#include "assets/brotli.h"
#include "assets/content_type.h"

namespace qm {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hexadecimal; otherwise the "%" is kept as it stands, as in
    // "%zz" or a closing "%4".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // "%5F" gives 5 * 16 + 15 = 95, which is "_".
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Invalid UTF-8 sequences become U+FFFD.
std::string valid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The high bits of the first byte give the length of the sequence: 110 for two bytes, 1110 for
    // three, 11110 for four. Anything else that is not ASCII, such as a stray continuation byte,
    // gives 0 and is refused.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= bytes.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (ok && len > 1) {
      // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for two, three or
      // four bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
      std::uint32_t cp = c & (0xFF >> (len + 1));
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      // The smallest code point that needs each length. C0 AF would decode to 0x2F, below 0x80,
      // and is refused as overlong; surrogates and values above 0x10FFFF are refused as well.
      static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      // Moves on by one byte only, so valid text right after a bad byte is kept. A cut-off E2 82
      // gives two replacements.
      ++i;
    }
  }
  return out;
}

// `csp` with the table's script hashes added to its script-src directive.
std::string csp_for_html(const AssetTable& table, std::string_view csp) {
  std::string out(csp);
  std::string hashes;
  for (std::size_t i = 0; i < table.hash_count; ++i) hashes += " " + std::string(table.script_hashes[i]);
  static constexpr std::string_view kDirective = "script-src ";
  const auto at = out.find(kDirective);
  if (at == std::string::npos) return out;
  const auto end = out.find(';', at);
  // The hashes go in before the ";" that closes the directive, or at the end of the text if it is
  // the last one. Each brings its own leading space.
  out.insert(end == std::string::npos ? out.size() : end, hashes);
  return out;
}

}  // namespace

std::string request_key(std::string_view uri, std::string_view origin) {
  // Cuts at whichever of "?" and "#" comes first; with neither, find_first_of gives npos and the
  // whole address stays.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path = uri.starts_with(origin) ? uri.substr(origin.size()) : std::string_view{};
  // Happens before decoding, so a trailing "%2F" is not removed.
  if (path.ends_with('/')) path.remove_suffix(1);
  const std::string decoded = valid_utf8(percent_decode(path));
  if (decoded.empty()) return "/index.html";
  return "/" + (decoded.starts_with('/') ? decoded.substr(1) : decoded);
}

AssetResponse serve_asset(const AssetTable& table, std::string_view uri, std::string_view origin,
                          std::string_view csp) {
  const std::string key = request_key(uri, origin);
  const PageAsset* asset = nullptr;
  // For "/guide" this tries "/guide", "/guide.html", "/guide/index.html" and "/index.html", and
  // the first hit wins. A 404 is therefore possible only when the table has no start page.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
    if ((asset = table.find(candidate))) break;

  AssetResponse response;
  if (!asset) {
    const std::string text = "asset not found: " + key;
    response.status = 404;
    response.content_type = "text/plain";
    response.body.assign(text.begin(), text.end());
    return response;
  }
  // The table is verified when it is built, so a stream that does not decode here cannot occur.
  response.body = brotli_decompress({asset->data, asset->size}).value_or(std::vector<std::uint8_t>{});
  // Needs the decompressed bytes, as the sniffing would not recognise the Brotli stream. It gets
  // the key and not the path of the file found, so a start page served for "/settings" has no
  // extension to go by.
  response.content_type = content_type(key, response.body);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  // A worker runs under its own script's policy, not the page's: without one allowing
  // 'wasm-unsafe-eval' the Lua engine's creation hangs in the worker with no error.
  if (asset->path.ends_with(".html"))
    response.headers.emplace_back("Content-Security-Policy", csp_for_html(table, csp));
  else if (response.content_type == "text/javascript")
    response.headers.emplace_back("Content-Security-Policy", std::string(csp));
  return response;
}

}  // namespace qm
