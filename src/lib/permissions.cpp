#include "lib/permissions.h"

#include <algorithm>

#include "lib/commands.h"

namespace qm {

Permissions::Permissions(std::string window, std::vector<Grant> grants)
    : window_(std::move(window)), grants_(std::move(grants)) {}

Permissions Permissions::standard() {
  std::vector<Grant> grants;
  for (const Command& command : host_commands({})) grants.push_back({command.name, {}});
  grants.push_back({std::string(kDestroyWindow), {}});
  grants.push_back({std::string(kSetZoom), {}});
  grants.push_back({std::string(kOpenUrl), {"mailto:", "tel:", "http://", "https://"}});
  return Permissions("main", std::move(grants));
}

bool Permissions::allows(std::string_view window, bool own_page, std::string_view operation, const Json& args) const {
  if (window != window_ || !own_page) return false;
  const auto grant =
      std::find_if(grants_.begin(), grants_.end(), [&](const Grant& g) { return g.operation == operation; });
  if (grant == grants_.end()) return false;
  if (grant->url_prefixes.empty()) return true;
  const auto url = args.is_object() ? args.find("url") : args.end();
  if (url == args.end() || !url->is_string()) return false;
  const std::string& text = url->get_ref<const std::string&>();
  return std::any_of(grant->url_prefixes.begin(), grant->url_prefixes.end(),
                     [&](const std::string& prefix) { return text.starts_with(prefix); });
}

std::string not_allowed_text(std::string_view operation) {
  return "command " + std::string(operation) + " not allowed";
}

std::string not_found_text(std::string_view operation) { return "command " + std::string(operation) + " not found"; }

}  // namespace qm
