#include "update/feed.h"

namespace qm {
namespace {

// A value of the wrong type counts as absent.
std::string text_at(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A percent-encoded dot or slash: a server that decodes an address before it resolves its dot
// segments takes "%2e%2e" for a step out of the update folder.
bool has_encoded_dot_or_slash(std::string_view address) {
  for (std::size_t at = address.find('%'); at != std::string_view::npos; at = address.find('%', at + 1)) {
    const std::string_view code = address.substr(at + 1, 2);
    if (code == "2e" || code == "2E" || code == "2f" || code == "2F") return true;
  }
  return false;
}

}  // namespace

Outcome<FeedEntry> parse_feed(const Bytes& bytes, std::string_view base_url) {
  // The parser refuses text that is not UTF-8 as well as broken JSON.
  const Json feed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (feed.is_discarded()) return UpdateError{"the update information is damaged"};
  const Json* platform = nullptr;
  if (feed.is_object() && feed.contains("platforms") && feed["platforms"].is_object() &&
      feed["platforms"].contains(kFeedPlatform))
    platform = &feed["platforms"][kFeedPlatform];
  FeedEntry entry{text_at(feed, "version"), text_at(feed, "notes"), platform ? text_at(*platform, "url") : "",
                  platform ? text_at(*platform, "signature") : ""};
  if (entry.version.empty() || entry.url.empty() || entry.signature.empty())
    return UpdateError{"the update information is incomplete"};
  if (!entry.url.starts_with(base_url) || entry.url.find("..") != std::string::npos ||
      has_encoded_dot_or_slash(entry.url))
    return UpdateError{"the update comes from somewhere it shouldn't"};
  return entry;
}

}  // namespace qm
