/*
 * Runs the desktop lookups against a temporary user-dirs.dirs file and a changed HOME, then
 * compares the folders in the app_info JSON with those handed to the commands. Each case sets the
 * environment and rewrites the file before it looks anything up.
 */
#include "app/host_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/app_paths.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The shown text with "~" put back, for comparing with the folder the commands use.
fs::path expanded(const std::string& shown, const fs::path& home) {
  // Home "/home/player" and "~/Papers" give "/home/player/Papers". A home that ends in "/" gives a
  // double slash, which lexically_normal removes in the comparisons below.
  return shown.starts_with('~') ? fs::path(home.string() + shown.substr(1)) : fs::path(shown);
}

TEST(HostFolders, AppInfoNamesTheFoldersTheCommandsUse) {
  const auto config = fs::temp_directory_path() / "qm-host-folders-test";
  fs::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Case {
    const char* home;  // null: HOME unset
    const char* user_dirs;
    nlohmann::json sounds;
    nlohmann::json logs;
  };
  // The second case ends HOME in a slash, which must not show in the result. "/home/playerx/docs"
  // merely begins with the same letters as the home folder, so it has to stay unshortened.
  for (const Case& c : {
           Case{"/home/player", "", "~/Documents/Quillmere/sounds", "~/Documents/Quillmere/logs"},
           Case{"/home/player/", "", "~/Documents/Quillmere/sounds", "~/Documents/Quillmere/logs"},
           Case{"/home/player", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "~/Papers/Quillmere/sounds",
                "~/Papers/Quillmere/logs"},
           Case{"/home/spieler", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "~/Dokumente/Quillmere/sounds",
                "~/Dokumente/Quillmere/logs"},
           Case{"/home/player", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/Quillmere/sounds",
                "/srv/docs/Quillmere/logs"},
           Case{"/home/player", "XDG_DOCUMENTS_DIR=\"/home/playerx/docs\"\n", "/home/playerx/docs/Quillmere/sounds",
                "/home/playerx/docs/Quillmere/logs"},
           Case{nullptr, "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/Quillmere/sounds", "/srv/docs/Quillmere/logs"},
           Case{nullptr, "", nullptr, nullptr},
       }) {
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup reads it.
    std::ofstream(config / "user-dirs.dirs") << c.user_dirs;
    const HostFolders folders = desktop_folders();
    const auto info =
        nlohmann::json::parse(app_info_json("website", "1.2.3", "", shown_folders(folders, platform::home_dir())));
    EXPECT_EQ(info["sounds"], c.sounds) << c.user_dirs << " with HOME " << (c.home ? c.home : "unset");
    EXPECT_EQ(info["logs"], c.logs) << c.user_dirs << " with HOME " << (c.home ? c.home : "unset");
    // With neither HOME nor a configured folder both values are null, and no path is left to
    // compare.
    if (!info["sounds"].is_string()) continue;
    const fs::path home = c.home ? c.home : "";
    EXPECT_EQ(expanded(info["sounds"], home).lexically_normal(), sounds_dir(folders.documents).path.lexically_normal());
    EXPECT_EQ(expanded(info["logs"], home).lexically_normal(), folders.logs().lexically_normal());
  }
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
}

}  // namespace
}  // namespace qm
