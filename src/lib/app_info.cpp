#include "lib/app_info.h"

#include <nlohmann/json.hpp>

#include "lib/unicode_text.h"

namespace qm {

std::string app_info_json(std::string_view flavour, std::string_view version, std::string_view update_key) {
  nlohmann::ordered_json info;
  info["flavour"] = flavour;
  info["version"] = version;
  info["updates"] = !trim_space(update_key).empty();
  return info.dump();
}

}  // namespace qm
