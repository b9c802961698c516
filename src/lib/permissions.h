#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/reply.h"

namespace qm {

// The page operations of the shell itself, beside the host commands.
inline constexpr std::string_view kDestroyWindow = "shell:window.destroy";
inline constexpr std::string_view kSetZoom = "shell:webview.set_zoom";
inline constexpr std::string_view kOpenUrl = "shell:opener.open_url";

// Which operations a page may call: only the window "main", only while it shows
// the application's own pages, and only the granted operations.
class Permissions {
 public:
  struct Grant {
    std::string operation;
    // For an operation with an address argument: the allowed address prefixes, in any
    // letter case; an address with a control character or a blank is never allowed.
    std::vector<std::string> url_prefixes;
  };

  Permissions(std::string window, std::vector<Grant> grants);

  // The grants of this application: the 19 host commands, destroying its own
  // window, the web view's zoom, and opening mailto:, tel:, http:// and https:// addresses.
  static Permissions standard();

  bool allows(std::string_view window, bool own_page, std::string_view operation, const Json& args) const;

 private:
  std::string window_;
  std::vector<Grant> grants_;
};

// The shell's rejection of an operation it does not permit.
std::string not_allowed_text(std::string_view operation);
// The shell's rejection of a permitted name that no handler knows.
std::string not_found_text(std::string_view operation);

}  // namespace qm
