/*
 * Puts together the application's fixed configuration from the build constants, one window
 * definition, the page's security policy and the standard permissions.
 */
#include "lib/context.h"

#include <utility>
#include <vector>

#include "lib/build_info.h"

namespace qm {

std::string page_csp() {
  static const std::vector<std::pair<const char*, const char*>> kDirectives = {
      {"default-src", "'self'"},
      {"base-uri", "'none'"},
      {"connect-src", "'self' ipc: ws: wss:"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"frame-src", "'none'"},
      {"img-src", "'self' data: blob:"},
      {"media-src", "'self' blob:"},
      {"object-src", "'none'"},
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"worker-src", "'self' blob:"},
  };
  std::string csp;
  for (const auto& [directive, sources] : kDirectives) {
    // The separator goes before every directive but the first, giving `default-src 'self';
    // base-uri 'none'; ...` with none at the end.
    if (!csp.empty()) csp += "; ";
    csp += std::string(directive) + " " + sources;
  }
  return csp;
}

AppContext generate_context(const AssetTable& assets) {
  // Only the address of `assets` is kept, so the table must outlive the context.
  return AppContext{
      build::kProductName,
      build::kAppIdentifier,
      build::kVersion,
      WindowDefinition{"main", build::kProductName, "index.html", 1100, 760, 520, 360, 0x0f1115},
      page_csp(),
      Permissions::standard(),
      &assets,
  };
}

}  // namespace qm
