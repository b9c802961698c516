/*
 * Finds the user's folders from environment variables and the user-dirs.dirs file. An empty path
 * means "unknown" throughout: the helpers return it, and their callers try the next source or pass
 * it on. The Documents and Downloads folders come from the file first, then from a fixed name
 * under the home folder.
 */
#include "platform/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace qm::platform {
namespace {

// The home folder; empty when HOME is not set.
std::filesystem::path known_home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::filesystem::path(h) : std::filesystem::path();
}

std::filesystem::path home() {
  const auto h = known_home();
  // The root stands in for an unknown home, so cache_dir gives "/.cache" and not a path relative
  // to the working folder.
  return h.empty() ? std::filesystem::path("/") : h;
}

// $XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
std::filesystem::path config_home() {
  const char* c = std::getenv("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG base directory specification asks.
  if (c && *c == '/') return c;
  const auto h = known_home();
  return h.empty() ? h : h / ".config";
}

// The value of a folder's key (XDG_DOCUMENTS_DIR, ...) in user-dirs.dirs, with $HOME expanded;
// empty when absent.
std::filesystem::path from_user_dirs(std::string_view name) {
  const auto config = config_home();
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = std::string(name) + "=\"";
  while (std::getline(in, line)) {
    if (!line.starts_with(key) || !line.ends_with('"')) continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME")) {
      const auto h = known_home();
      // For "$HOME/Music" the cut is at 6, leaving "Music"; with the slash kept, the join would
      // see an absolute path and drop the home folder.
      return h.empty() ? h : h / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    }
    if (value.starts_with('/')) return value;
  }
  return {};
}

}  // namespace

std::filesystem::path home_dir() { return known_home(); }

std::filesystem::path app_data_dir(std::string_view app_identifier) {
  const auto config = config_home();
  // Joining onto an empty path would give a relative folder, so the empty one is returned as it
  // is.
  return config.empty() ? config : config / app_identifier;
}

std::filesystem::path cache_dir() {
  const char* c = std::getenv("XDG_CACHE_HOME");
  if (c && *c == '/') return c;
  return home() / ".cache";
}

std::filesystem::path documents_dir() {
  const auto from_file = from_user_dirs("XDG_DOCUMENTS_DIR");
  if (!from_file.empty()) return from_file;
  const auto h = known_home();
  return h.empty() ? h : h / "Documents";
}

std::filesystem::path downloads_dir() {
  const auto from_file = from_user_dirs("XDG_DOWNLOAD_DIR");
  if (!from_file.empty()) return from_file;
  const auto h = known_home();
  return h.empty() ? h : h / "Downloads";
}

}  // namespace qm::platform
