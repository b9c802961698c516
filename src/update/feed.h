#pragma once

#include <string>
#include <string_view>

#include "lib/reply.h"
#include "update/outcome.h"

namespace qm {

// The feed's entry for this platform: the Debian package for 64-bit PCs.
inline constexpr const char* kFeedPlatform = "linux-x86_64-deb";
inline constexpr const char* kFeedFile = "latest.json";
inline constexpr std::size_t kFeedLimit = 65'536;

struct FeedEntry {
  std::string version;
  std::string notes;
  std::string url;
  std::string signature;
};

// Reads "latest.json"; the package must come from under `base_url`.
Outcome<FeedEntry> parse_feed(const Bytes& bytes, std::string_view base_url);

}  // namespace qm
