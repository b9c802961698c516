/*
 * Decides whether a sound address may be fetched for a given MUD host, giving back the parsed URL
 * or an error text. The scheme and the user name are checked on the raw text first; then the
 * parsed host and the MUD's host are normalised alike and compared.
 */
#include "sounds/sound_address.h"

namespace qm {
namespace {

constexpr std::string_view kScheme = "https://";

bool host_matches(const std::string& host, const std::string& mud) {
  if (is_ip_literal(host) || is_ip_literal(mud)) return host == mud;
  if (host == mud) return true;
  // The added dot keeps the match on a label boundary: "cdn.mud.org" belongs to "mud.org",
  // "notmud.org" doesn't.
  if (host.size() > mud.size() && host.ends_with("." + mud)) return true;
  return host.find('.') != std::string::npos && mud.size() > host.size() && mud.ends_with("." + host);
}

}  // namespace

std::string normal_host(std::string_view host) {
  while (host.ends_with('.')) host.remove_suffix(1);
  std::string out(host);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_ip_literal(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;
  // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole host is the last label.
  const std::string_view last = host.substr(host.rfind('.') + 1);
  if (last.empty()) return false;
  // Matches lower case only, so pass the host through normal_host first.
  if (last.starts_with("0x")) return true;
  return last.find_first_not_of("0123456789") == std::string_view::npos;
}

SoundAddress check_sound_address(std::string_view address, std::string_view mud_host) {
  constexpr const char* kNoHost = "the sound's web address has no usable host";
  if (!address.starts_with(kScheme)) return {std::nullopt, "sound downloads must use https://"};
  const std::string_view rest = address.substr(kScheme.size());
  // Looks only at the part before the path, so an "@" in a file name is allowed.
  if (rest.substr(0, rest.find_first_of("/?#\\")).find('@') != std::string_view::npos)
    return {std::nullopt, "sound addresses can't contain a user name"};
  // The one reading of the address: backslashes, control characters and blanks before
  // the path are refused here, so no other parser can find another host in it.
  auto url = net::HttpsUrl::parse(address);
  if (!url) return {std::nullopt, kNoHost};
  if (url->has_credentials()) return {std::nullopt, "sound addresses can't contain a user name"};
  const std::string host = normal_host(url->host());
  if (host.empty()) return {std::nullopt, kNoHost};
  for (const char c : host)
    if (static_cast<unsigned char>(c) >= 0x80) return {std::nullopt, kNoHost};
  const std::string mud = normal_host(mud_host);
  if (!host_matches(host, mud))
    return {std::nullopt, host + " isn't part of " + mud + ", so the sound wasn't downloaded"};
  return {std::move(url), {}};
}

}  // namespace qm
