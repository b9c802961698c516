#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// The page's suggested name reduced to one plain file name: its last path part, without
// control characters; "download" when nothing usable is left.
std::string plain_download_name(std::string_view suggested);

// The n-th choice of a name: "a.json", "a (2).json", "a (3).json"...; the number goes before
// the last extension (a name that only starts with "." has none).
std::string numbered_name(std::string_view name, int n);

// What the page saves (an export of the player's automation) is theirs alone to read.
inline constexpr mode_t kSavedFileMode = 0600;

struct ReservedFile {
  std::filesystem::path path;  // empty on failure
  int error = 0;               // errno of the last attempt on failure
};

// Creates an empty file for a download in `dir` under the first free choice of `name`, so
// that nothing already there is ever replaced, even by a download saved at the same moment.
ReservedFile reserve_download_file(const std::filesystem::path& dir, std::string_view name);

}  // namespace qm
