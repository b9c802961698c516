#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// A release's number; pre-release and build parts are not part of it.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const Version&) const = default;
};

// Reads "v1.2.3-rc1" as (1, 2, 3); a missing or unreadable piece counts as 0.
Version parse_version(std::string_view text);

// True when version `a` is strictly greater than version `b`.
bool is_newer(std::string_view a, std::string_view b);

// The version with every character but ASCII letters, digits and "." removed, for file names.
std::string safe_version(std::string_view version);

}  // namespace qm
