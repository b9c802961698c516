/*
 * Decides whether a page's call may run. A grant is an operation name with optional address
 * prefixes, and anything without a grant is refused. `standard` builds the application's table
 * from the host commands and three shell operations, and `allows` checks a call against it. The
 * two text functions at the end word the refusals.
 */
#include "lib/permissions.h"

#include <algorithm>
#include <cctype>

#include "lib/commands.h"

namespace qm {
namespace {

// The length is tested first, so the comparison cannot run past the end of a short text. The casts
// matter because `tolower` is undefined for negative values.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// A raw control character, blank or line break would reach the system's handler as it stands.
bool has_control_or_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where `char` is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7f) return true;
    // U+0080 to U+009F and U+00A0 (no-break space) in UTF-8.
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0xa0) return true;
  }
  return false;
}

}  // namespace

Permissions::Permissions(std::string window, std::vector<Grant> grants)
    : window_(std::move(window)), grants_(std::move(grants)) {}

Permissions Permissions::standard() {
  std::vector<Grant> grants;
  // Only the names are wanted here, so the commands are made with empty bodies.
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
  // A grant without prefixes leaves the arguments unchecked, so the command has to check its own.
  if (grant->url_prefixes.empty()) return true;
  const auto url = args.is_object() ? args.find("url") : args.end();
  if (url == args.end() || !url->is_string()) return false;
  const std::string& text = url->get_ref<const std::string&>();
  if (has_control_or_blank(text)) return false;
  // Only the start of the address is compared; what follows the prefix is limited by the character
  // check alone.
  return std::any_of(grant->url_prefixes.begin(), grant->url_prefixes.end(),
                     [&](const std::string& prefix) { return starts_with_ignoring_case(text, prefix); });
}

std::string not_allowed_text(std::string_view operation) {
  return "command " + std::string(operation) + " not allowed";
}

std::string not_found_text(std::string_view operation) { return "command " + std::string(operation) + " not found"; }

}  // namespace qm
