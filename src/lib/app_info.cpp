#include "lib/app_info.h"

#include <nlohmann/json.hpp>

#include "lib/unicode_text.h"

namespace qm {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string app_info_json(std::string_view flavour, std::string_view version, std::string_view update_key,
                          const AppFolders& folders) {
  nlohmann::ordered_json info;
  info["flavour"] = flavour;
  info["version"] = version;
  info["updates"] = !trim_space(update_key).empty();
  info["sounds"] = text_or_null(folders.sounds);
  info["logs"] = text_or_null(folders.logs);
  // A folder name need not be UTF-8; app_info never fails, so such bytes are shown as U+FFFD.
  return info.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace qm
