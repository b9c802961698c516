#include "platform/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace qm::platform {
namespace {

std::filesystem::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::filesystem::path(h) : std::filesystem::path("/");
}

std::filesystem::path config_home() {
  const char* c = std::getenv("XDG_CONFIG_HOME");
  if (c && *c == '/') return c;
  return home() / ".config";
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, with $HOME expanded; empty when absent.
std::filesystem::path documents_from_user_dirs() {
  std::ifstream in(config_home() / "user-dirs.dirs");
  std::string line;
  static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(in, line)) {
    if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value.starts_with("$HOME")) return home() / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    if (value.starts_with('/')) return value;
  }
  return {};
}

}  // namespace

std::filesystem::path app_data_dir(std::string_view app_identifier) { return config_home() / app_identifier; }

std::filesystem::path cache_dir() {
  const char* c = std::getenv("XDG_CACHE_HOME");
  if (c && *c == '/') return c;
  return home() / ".cache";
}

std::filesystem::path documents_dir() {
  const auto from_file = documents_from_user_dirs();
  return from_file.empty() ? home() / "Documents" : from_file;
}

}  // namespace qm::platform
