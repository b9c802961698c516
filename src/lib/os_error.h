#pragma once

#include <string>
#include <system_error>

namespace qm {

// A user folder (Documents, the app's data) that the system does not name.
inline constexpr const char* kUnknownPath = "unknown path";

// An operating-system failure as the page is shown it: "No such file or directory (os error 2)".
inline std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

inline std::string os_error_text(int errno_value) {
  return os_error_text(std::error_code(errno_value, std::system_category()));
}

}  // namespace qm
