#include <curl/curl.h>

#include <algorithm>

#include "net/http_agent.h"

namespace qm::net {
namespace {

constexpr std::string_view kScheme = "https://";

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What a path or query may hold as it stands (RFC 3986's pchar, "/" and "?").
bool stays_in_path(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
}

// Sound names may hold blanks and any script's letters; libcurl refuses such an address
// unless they are encoded. An existing "%XX" is kept, so an encoded address is not encoded twice.
std::string encode_path(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    const bool escape = c == '%' && i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2]);
    if (escape || (c != '%' && stays_in_path(c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xf];
    }
  }
  return out;
}

// The host as the text itself names it: after any user name, before any port.
std::string_view written_host(std::string_view authority) {
  authority = authority.substr(authority.rfind('@') + 1);
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return std::nullopt;
  std::string text = value ? value : "";
  curl_free(value);
  return text;
}

}  // namespace

void HttpsUrl::Free::operator()(CURLU* url) const { curl_url_cleanup(url); }

HttpsUrl::HttpsUrl(CURLU* url) : url_(url) {}

std::optional<HttpsUrl> HttpsUrl::parse(std::string_view text) {
  if (!text.starts_with(kScheme)) return std::nullopt;
  for (const char c : text)
    if (c == '\\' || is_control(static_cast<unsigned char>(c))) return std::nullopt;
  const std::size_t authority_end = std::min(text.find_first_of("/?#", kScheme.size()), text.size());
  const std::string_view authority = text.substr(kScheme.size(), authority_end - kScheme.size());
  for (const char c : authority)
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  const std::string_view rest = text.substr(authority_end);
  const std::string address = std::string(text.substr(0, authority_end)) + encode_path(rest.substr(0, rest.find('#')));

  HttpsUrl url(curl_url());
  if (!url.url_ || curl_url_set(url.handle(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  const auto scheme = part(url.handle(), CURLUPART_SCHEME);
  const auto host = part(url.handle(), CURLUPART_HOST);
  // A zone would be connected to but is not part of the host that callers check.
  if (scheme != "https" || !host || host->empty() || part(url.handle(), CURLUPART_ZONEID)) return std::nullopt;
  // libcurl fills in or rewrites some hosts ("https:///x", "127.1"): callers check the
  // host the text shows, so the two must be the same.
  if (!same_ignoring_case(*host, written_host(authority))) return std::nullopt;
  url.host_ = *host;
  url.has_credentials_ = part(url.handle(), CURLUPART_USER) || part(url.handle(), CURLUPART_PASSWORD);
  return url;
}

std::string HttpsUrl::text() const { return part(handle(), CURLUPART_URL).value_or(""); }

}  // namespace qm::net
