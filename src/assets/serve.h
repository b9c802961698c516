#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace qm {

// The page's key for a request address: the path without query and fragment,
// one trailing "/" removed, percent-decoded, "/index.html" for an empty path.
// An address of another origin counts as the empty path.
std::string request_key(std::string_view uri, std::string_view origin);

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers one request of the web view from the table: the file, else the page
// router's start page; HTML carries the content security policy with the script hashes.
AssetResponse serve_asset(const AssetTable& table, std::string_view uri, std::string_view origin, std::string_view csp);

}  // namespace qm
