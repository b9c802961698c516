#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

// Whether the link opener takes this address: http, https, mailto and tel only.
bool openable_url(std::string_view url);

// Opens the address in the system's handler; false when it is not openable or no handler took it.
bool open_url(const std::string& url);

}  // namespace qm::platform
