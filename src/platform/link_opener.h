#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {

// The address as the system's handler gets it, parsed once: http and https with a host,
// mailto and tel with a target, the scheme in any letter case; none for anything else,
// and for an address with a control character or a blank.
std::optional<std::string> openable_url(std::string_view url);

// Opens the address in the system's handler; answers why not when it is not openable or no handler took it.
std::optional<std::string> open_url(const std::string& url);

}  // namespace qm::platform
