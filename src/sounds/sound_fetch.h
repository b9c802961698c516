#pragma once

// Downloads one sound into its MUD's folder and answers its bytes.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "sounds/sound_files.h"

namespace qm {

inline constexpr std::uint64_t kMaxSoundFolderBytes = 1'073'741'824;
inline constexpr std::size_t kMaxSoundBytes = 52'428'800;
inline constexpr long kSoundTimeoutSeconds = 60;

// Every check in its order, then the download, then the file saved through a temporary
// file beside it that is moved over the sound; on any failure nothing is left behind.
BytesResult fetch_sound(std::string_view address, std::string_view mud_host, const std::filesystem::path& file,
                        const std::filesystem::path& mud_folder);

// Whether the body begins like an Ogg, MP3, FLAC, WAVE or MP4 audio file.
bool looks_like_audio(const Bytes& bytes);

}  // namespace qm
