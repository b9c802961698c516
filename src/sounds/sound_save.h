#pragma once

// Saves a downloaded sound inside its MUD's folder. Reading may follow links the player made,
// but a download never writes outside the folder: no link is followed from the MUD folder down.

#include <filesystem>
#include <optional>
#include <string>

#include "lib/reply.h"

namespace qm {

// Writes `bytes` to `name` (relative, sub-folders included) under `mud_folder` through a
// temporary file beside it, moved over the sound in one step; the folders it makes are the
// user's alone. Answers the error text, and leaves no temporary file behind.
std::optional<std::string> save_sound(const std::filesystem::path& mud_folder, const std::filesystem::path& name,
                                      const Bytes& bytes);

}  // namespace qm
