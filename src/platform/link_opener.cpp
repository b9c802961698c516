#include "platform/link_opener.h"

#include <gio/gio.h>

#include <array>
#include <cctype>

namespace qm::platform {

bool openable_url(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http://", "https://", "mailto:", "tel:"};
  for (const auto scheme : kSchemes) {
    if (url.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
    if (same) return url.size() > scheme.size();
  }
  return false;
}

bool open_url(const std::string& url) {
  if (!openable_url(url)) return false;
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace qm::platform
