#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// How the installer ended: nothing when it succeeded, else why it did not, in its own words
// when it said any (the last line it wrote to its error output).
using InstallerEnded = std::function<void(std::optional<std::string> failure)>;

// Starts `command` with the package's path as its last argument and answers at once: nothing
// when it started (then `ended` is called from another thread once it exits), else the cause.
std::optional<std::string> start_installer(const std::vector<std::string>& command,
                                           const std::filesystem::path& package, InstallerEnded ended);

}  // namespace qm
