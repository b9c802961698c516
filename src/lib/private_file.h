#pragma once

#include <filesystem>
#include <string_view>

namespace qm {

// Creates `dir` with every missing parent; the folders it creates are the user's alone (0700).
// Answers errno, or 0.
int make_private_dirs(const std::filesystem::path& dir);

// Replaces the file at `path` with `text` so that a crash or a full disk never leaves it
// empty or half written: the text goes to `path` + ".tmp" (created afresh, 0600, O_EXCL),
// is flushed to the disk, and only then moved over the file, which is thereby 0600 too.
// A failed write removes the temporary file; a failed move keeps it. Answers errno, or 0;
// on any failure the file keeps its previous content.
int replace_file_privately(const std::filesystem::path& path, std::string_view text);

}  // namespace qm
