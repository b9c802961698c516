/*
 * Appends text to log files and prunes old ones by the date in their names. Appending makes the
 * folder, opens the file and writes until all the text is taken or an error ends it. Pruning opens
 * the folder and passes it as a FolderListing to a loop that knows nothing of the disk, so the
 * same loop can run over a scripted listing.
 */
#include "logs/log_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/os_error.h"
#include "lib/private_file.h"
#include "logs/log_names.h"

namespace qm {
namespace {

constexpr mode_t kLogMode = 0600;

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

// Owns the open DIR and closes it when destroyed; a copy would close it twice.
class DirectoryListing final : public FolderListing {
 public:
  explicit DirectoryListing(DIR* dir) : dir_(dir) {}
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  ~DirectoryListing() override { ::closedir(dir_); }

  std::optional<FolderEntry> next() override {
    for (;;) {
      const dirent* entry = ::readdir(dir_);
      if (!entry) return std::nullopt;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // The name is copied because the dirent may be overwritten by the next readdir.
      return FolderEntry{std::string(name), kind_of(*entry)};
    }
  }

  // Works relative to the open folder, so it hits the folder being listed even if its path has
  // since changed. With flags 0 it removes no directory.
  bool remove(const std::string& name) override { return ::unlinkat(::dirfd(dir_), name.c_str(), 0) == 0; }

 private:
  EntryKind kind_of(const dirent& entry) const {
    switch (entry.d_type) {
      case DT_REG:
        return EntryKind::File;
      case DT_DIR:
        return EntryKind::Directory;
      case DT_LNK:
        return EntryKind::Link;
      case DT_UNKNOWN:
        break;
      default:
        return EntryKind::Other;
    }
    // Some file systems leave the type to a look of its own.
    struct stat info;
    if (::fstatat(::dirfd(dir_), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Unreadable;
    return kind_of_mode(info.st_mode);
  }

  DIR* dir_;
};

}  // namespace

std::filesystem::path logs_dir(const std::filesystem::path& documents) {
  if (documents.empty()) return {};
  return documents / "Quillmere" / "logs";
}

std::optional<std::string> append_to_log(const std::filesystem::path& folder, std::string_view name,
                                         std::string_view text) {
  if (const int failed = make_private_dirs(folder)) return os_error_text(failed);
  const std::filesystem::path path = folder / name;
  // O_NOFOLLOW makes a link in the last place fail with ELOOP, and O_APPEND puts each write at the
  // file's current end. The mode counts only when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kLogMode);
  if (fd < 0) return os_error_text(errno);
  std::optional<std::string> error;
  // One write may take less than asked: if 4 of "abcdefgh" go, the next round sends "efgh". Bytes
  // written before an error stay in the file.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = os_error_text(errno);
      break;
    }
    // Without this stop, a write that takes nothing would repeat forever.
    if (n == 0) {
      error = kShortWrite;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // A failing close can be the first word of lost data (a network folder).
  if (::close(fd) != 0 && !error) error = os_error_text(errno);
  return error;
}

std::uint32_t prune_listed(FolderListing& listing, std::int64_t cutoff) {
  std::uint32_t removed = 0;
  while (const auto entry = listing.next()) {
    if (entry->kind != EntryKind::File) continue;
    const auto day = log_name_day(entry->name);
    // A file dated on the cutoff day itself stays.
    if (!day || *day >= cutoff) continue;
    if (listing.remove(entry->name)) ++removed;
  }
  return removed;
}

std::uint32_t prune_logs(const std::filesystem::path& folder, std::int64_t today, std::uint32_t days) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  DirectoryListing listing(dir);
  // Widened to 64 bits first, so the largest `days` gives a far negative cutoff instead of
  // wrapping round.
  return prune_listed(listing, today - static_cast<std::int64_t>(days));
}

}  // namespace qm
