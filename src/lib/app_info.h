#pragma once

#include <string>
#include <string_view>

namespace qm {

// The compact JSON text of `app_info`: {"flavour":…,"version":…,"updates":…}, keys in that order.
std::string app_info_json(std::string_view flavour, std::string_view version, std::string_view update_key);

}  // namespace qm
