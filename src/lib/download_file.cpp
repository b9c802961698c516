/*
 * Turns a suggested download name into a plain one and claims a free file in the folder by
 * creating it empty. Numbered choices are tried in turn until one can be created.
 */
#include "lib/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qm {
namespace {

// Enough for any folder a player keeps; past it the folder is taken as unwritable.
constexpr int kMostChoices = 10000;

}  // namespace

std::string plain_download_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string numbered_name(std::string_view name, int n) {
  if (n <= 1) return std::string(name);
  const auto dot = name.find_last_of('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

ReservedFile reserve_download_file(const std::filesystem::path& dir, std::string_view name) {
  const std::string plain = plain_download_name(name);
  int error = 0;
  for (int n = 1; n <= kMostChoices; ++n) {
    const auto path = dir / numbered_name(plain, n);
    // O_EXCL makes the check and the creation one step, so two downloads cannot claim the same
    // name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kSavedFileMode);
    if (fd >= 0) {
      ::close(fd);
      return {path, 0};
    }
    error = errno;
    // Only a taken name is worth another number; a missing folder, for example, fails the same way
    // for each.
    if (error != EEXIST) break;
  }
  return {{}, error};
}

}  // namespace qm
