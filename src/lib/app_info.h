#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The folders the page names to the player, as shown paths; none when the host cannot find one.
struct AppFolders {
  std::optional<std::string> sounds;
  std::optional<std::string> logs;
};

// The compact JSON text of `app_info`: {"flavour":…,"version":…,"updates":…,"sounds":…,"logs":…}, keys
// in that order; an unknown folder is null.
std::string app_info_json(std::string_view flavour, std::string_view version, std::string_view update_key,
                          const AppFolders& folders);

}  // namespace qm
