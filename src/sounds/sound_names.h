#pragma once

// The rules every sound folder name and sound name from the page must pass before the
// host touches a file. Lengths count Unicode scalar values; texts are UTF-8.

#include <cstddef>
#include <string_view>

namespace qm {

inline constexpr std::size_t kMaxSoundFolderLength = 80;
inline constexpr std::size_t kMaxSoundNameLength = 200;

// One file or folder name that every file system we run on can hold: not empty, no
// leading ".", no trailing blank or ".", no reserved device name ("con", "com1", ...)
// as its stem in any letter case.
bool is_plain_name_part(std::string_view part);

// A MUD's folder under the sounds folder: one plain part of letters, numbers, " ", ".", "_", "-".
bool is_sound_folder(std::string_view folder);

// A sound inside a MUD's folder, "/" between sub-folders, ending in a sound extension.
bool is_sound_name(std::string_view name);

}  // namespace qm
