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

// Walks the folder depth first, a folder's sub-folders after the folder itself, the last
// found first, without following links to folders; `visit` sees every entry that is not a
// real folder and ends the walk by answering false. What cannot be listed is skipped.
void walk_folder(const fs::path& root, const std::function<bool(const fs::directory_entry&)>& visit) {
  std::vector<fs::path> stack{root};
  while (!stack.empty()) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    std::error_code error;
    fs::directory_iterator entries(current, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
      if (is_real_folder(*entries)) {
        stack.push_back(entries->path());
      } else if (!visit(*entries)) {
        return;
      }
    }
  }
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
  // One byte more than the file holds, so the read that finds its end needs no more room.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    result.bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  for (;;) {
    const std::size_t at = result.bytes.size();
    const std::size_t room = std::max(result.bytes.capacity() - at, kReadChunk);
    result.bytes.resize(at + room);
    const ssize_t n = ::read(fd, result.bytes.data() + at, room);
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
  walk_folder(root, [&](const fs::directory_entry& entry) {
    if (leads_to_folder(entry)) return true;
    std::string name = entry.path().native().substr(prefix.size());
    if (is_sound_name(name)) result.names.push_back(std::move(name));
    return result.names.size() < kMaxSoundListing;
  });
  std::sort(result.names.begin(), result.names.end());
  return result;
}

std::uint64_t folder_size(const fs::path& folder) {
  std::uint64_t total = 0;
  walk_folder(folder, [&](const fs::directory_entry& entry) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
    return true;
  });
  return total;
}

}  // namespace qm
