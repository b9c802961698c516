#include "lib/shown_path.h"

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// The path's elements without the empty one a trailing "/" gives.
std::vector<std::filesystem::path> elements(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string shown_path(const std::filesystem::path& path, const std::filesystem::path& home) {
  if (!home.is_absolute()) return path.string();
  const auto home_parts = elements(home);
  const auto parts = elements(path);
  // The root alone is no home: every path would start with "~".
  if (home_parts.size() < 2 || parts.size() < home_parts.size() ||
      !std::equal(home_parts.begin(), home_parts.end(), parts.begin()))
    return path.string();
  std::string shown = "~";
  for (auto part = parts.begin() + static_cast<std::ptrdiff_t>(home_parts.size()); part != parts.end(); ++part) {
    // "~/../x" is true but no longer reads as inside the home folder.
    if (*part == "..") return path.string();
    shown += '/';
    shown += part->string();
  }
  return shown;
}

}  // namespace qm
