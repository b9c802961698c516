#pragma once

#include <filesystem>
#include <string>

namespace qm {

// A path as the player is shown it: the home folder written "~" when the path lies inside it
// (never for a home of "/" alone, nor past a ".." step), else the path's own text unchanged.
std::string shown_path(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace qm
