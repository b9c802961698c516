#pragma once

#include <cstdint>
#include <string>

#include "assets/asset_table.h"
#include "lib/permissions.h"

namespace qm {

// The one window the application opens.
struct WindowDefinition {
  std::string label;
  std::string title;
  std::string page;
  int width;
  int height;
  int min_width;
  int min_height;
  std::uint32_t background_rgb;  // shown until the page paints
};

// The fixed configuration the window shell runs the application with.
struct AppContext {
  std::string product_name;
  std::string app_identifier;
  std::string version;
  WindowDefinition window;
  std::string csp;
  Permissions permissions;
  const AssetTable* assets;
};

// Built once from the build's constants, before the application runs.
AppContext generate_context(const AssetTable& assets);

// The content security policy of the page, before script hashes are added.
std::string page_csp();

}  // namespace qm
