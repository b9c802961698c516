#pragma once

#include <filesystem>
#include <string_view>

namespace qm::platform {

// The home folder ($HOME); empty when it is not set.
std::filesystem::path home_dir();

// The application's data folder: the XDG config home ($XDG_CONFIG_HOME, else
// ~/.config) joined with the application identifier; empty when neither is known (no HOME).
// Read again on every call.
std::filesystem::path app_data_dir(std::string_view app_identifier);

// The user's cache folder: $XDG_CACHE_HOME, else ~/.cache. Read again on every call.
std::filesystem::path cache_dir();

// The user's Documents folder (XDG_DOCUMENTS_DIR of the user-dirs file, else ~/Documents); empty
// when neither names one (no HOME).
std::filesystem::path documents_dir();

// The user's Download folder (XDG_DOWNLOAD_DIR of the user-dirs file, else ~/Downloads); empty
// when neither names one (no HOME).
std::filesystem::path downloads_dir();

}  // namespace qm::platform
