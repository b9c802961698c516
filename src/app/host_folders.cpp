/*
 * Wraps the platform lookups in callables, so a folder is resolved only when a command asks for
 * it, and turns the results into display text, where a failed lookup leaves its field unset.
 */
#include "app/host_folders.h"

#include "lib/shown_path.h"
#include "logs/log_files.h"
#include "platform/app_paths.h"

namespace qm {

HostFolders desktop_folders() {
  return {
      .documents = [] { return platform::documents_dir(); },
      .logs = [] { return logs_dir(platform::documents_dir()); },
  };
}

AppFolders shown_folders(const HostFolders& folders, const std::filesystem::path& home) {
  AppFolders shown;
  const PathResult sounds = sounds_dir(folders.documents);
  if (sounds.error.empty()) shown.sounds = shown_path(sounds.path, home);
  const std::filesystem::path logs = folders.logs();
  if (!logs.empty()) shown.logs = shown_path(logs, home);
  return shown;
}

}  // namespace qm
