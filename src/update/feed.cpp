#include "update/feed.h"

namespace qm {
namespace {

// A value of the wrong type counts as absent.
std::string text_at(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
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
  if (!entry.url.starts_with(base_url) || entry.url.find("..") != std::string::npos)
    return UpdateError{"the update comes from somewhere it shouldn't"};
  return entry;
}

}  // namespace qm
