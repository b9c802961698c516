#include "sounds/sound_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/os_error.h"
#include "sounds/sound_names.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadChunk = 1 << 20;

bool is_real_folder(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::directory;
}

bool leads_to_folder(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.status(error).type() == fs::file_type::directory;
}

}  // namespace

PathResult sounds_dir(const DocumentsFolder& documents) {
  const fs::path folder = documents();
  if (folder.empty()) return {{}, kUnknownPath};
  return {folder / "Quillmere" / "sounds", {}};
}

PathResult sound_path(const fs::path& sounds, std::string_view folder, std::string_view name) {
  if (!is_sound_folder(folder)) return {{}, "not a valid sound folder: " + std::string(folder)};
  if (!is_sound_name(name)) return {{}, "not a valid sound name: " + std::string(name)};
  return {sounds / fs::path(std::string(folder)) / fs::path(std::string(name)), {}};
}

BytesResult read_sound_file(const fs::path& path) {
  // Not blocking: a named pipe where a sound should be must not hold a thread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return {{}, os_error_text(errno)};
  }
  BytesResult result;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) result.bytes.reserve(static_cast<std::size_t>(info.st_size));
  for (;;) {
    const std::size_t at = result.bytes.size();
    result.bytes.resize(at + kReadChunk);
    const ssize_t n = ::read(fd, result.bytes.data() + at, kReadChunk);
    if (n < 0 && errno == EINTR) {
      result.bytes.resize(at);
      continue;
    }
    if (n < 0) result.error = os_error_text(errno);
    result.bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n <= 0) break;
  }
  ::close(fd);
  if (result.error) result.bytes = {};
  return result;
}

ListResult list_sounds(const fs::path& sounds, std::string_view folder) {
  if (!is_sound_folder(folder)) return {{}, "not a valid sound folder: " + std::string(folder)};
  const fs::path root = sounds / fs::path(std::string(folder));
  const std::string prefix = root.native() + "/";
  ListResult result;
  std::vector<fs::path> stack{root};
  while (!stack.empty() && result.names.size() < kMaxSoundListing) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    std::error_code error;
    fs::directory_iterator entries(current, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      if (is_real_folder(entry)) {
        stack.push_back(entry.path());
      } else if (!leads_to_folder(entry)) {
        std::string name = entry.path().native().substr(prefix.size());
        if (is_sound_name(name)) result.names.push_back(std::move(name));
        if (result.names.size() == kMaxSoundListing) break;
      }
    }
  }
  std::sort(result.names.begin(), result.names.end());
  return result;
}

std::uint64_t folder_size(const fs::path& folder) {
  std::uint64_t total = 0;
  std::vector<fs::path> stack{folder};
  while (!stack.empty()) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    std::error_code error;
    fs::directory_iterator entries(current, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      struct stat info {};
      if (is_real_folder(entry)) {
        stack.push_back(entry.path());
      } else if (::lstat(entry.path().c_str(), &info) == 0) {
        total += static_cast<std::uint64_t>(info.st_size);
      }
    }
  }
  return total;
}

}  // namespace qm
