#pragma once

// Where the sound and log commands keep their files, and the same folders as `app_info` names them,
// so the page's texts name exactly the folders the files go to.

#include <filesystem>

#include "lib/app_info.h"
#include "logs/log_commands.h"
#include "sounds/sound_files.h"

namespace qm {

struct HostFolders {
  // The sounds folder lies inside it (`sounds_dir`).
  DocumentsFolder documents;
  LogsFolder logs;
};

// The desktop's folders, from the user's XDG Documents folder, looked up again on every call.
HostFolders desktop_folders();

// The sounds and logs folders with `home` written "~"; none when a folder cannot be found.
AppFolders shown_folders(const HostFolders& folders, const std::filesystem::path& home);

}  // namespace qm
