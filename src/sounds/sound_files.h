#pragma once

// The sound folder tree (Documents/Quillmere/sounds/<MUD folder>/<sound name>) and the
// reading of it. Nothing here creates, changes or deletes anything.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/os_error.h"
#include "lib/reply.h"

namespace qm {

inline constexpr std::size_t kMaxSoundListing = 5000;

// The user's Documents folder, looked up again on every call; empty when unknown.
using DocumentsFolder = std::function<std::filesystem::path()>;

// A path, or the error text that stands in its place.
struct PathResult {
  std::filesystem::path path;
  std::string error;
};

struct BytesResult {
  Bytes bytes;
  std::optional<std::string> error;
};

struct ListResult {
  std::vector<std::string> names;
  std::optional<std::string> error;
};

PathResult sounds_dir(const DocumentsFolder& documents);

// The sound's file, once the folder and then the name pass their rules.
PathResult sound_path(const std::filesystem::path& sounds, std::string_view folder, std::string_view name);

// The whole file; zero bytes when it or a folder on its way does not exist.
BytesResult read_sound_file(const std::filesystem::path& path);

// The MUD folder's sound names, relative with "/", at most kMaxSoundListing, sorted by
// their UTF-8 bytes. Links to folders are not walked, so a link cannot lead the walk
// round in a loop or out over the disk.
ListResult list_sounds(const std::filesystem::path& sounds, std::string_view folder);

// The bytes the folder's listings give for everything in it that is not a folder; links
// are counted as themselves and not followed; what cannot be read counts nothing.
std::uint64_t folder_size(const std::filesystem::path& folder);

}  // namespace qm
