#include "sounds/sound_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "lib/os_error.h"
#include "lib/private_file.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kSoundMode = 0600;
// Random temporary names that all exist mean something else is wrong.
constexpr int kTemporaryAttempts = 8;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Why the folder `name` in `parent` (shown as `folder`) could not be opened, `error` the cause.
std::string folder_error(int parent, const fs::path& name, const fs::path& folder, int error) {
  struct stat info;
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return "the sound folder " + folder.string() + " is a link, so the sound wasn't saved";
  return os_error_text(error);
}

// Makes (when missing) and opens the folder `name` inside `parent` without following a link.
int open_folder_in(int parent, const fs::path& name) {
  if (::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) return -1;
  return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::string> write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error_text(errno);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// A hidden name of its own, which the listing never shows.
std::string temporary_name() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".qm-%016llx.part", static_cast<unsigned long long>(random()));
  return name;
}

}  // namespace

std::optional<std::string> save_sound(const fs::path& mud_folder, const fs::path& name, const Bytes& bytes) {
  if (const int failed = make_private_dirs(mud_folder.parent_path())) return os_error_text(failed);
  Fd folder(open_folder_in(AT_FDCWD, mud_folder));
  if (folder.get() < 0) return folder_error(AT_FDCWD, mud_folder, mud_folder, errno);
  fs::path reached = mud_folder;
  for (const fs::path& part : name.parent_path()) {
    reached /= part;
    const int next = open_folder_in(folder.get(), part);
    if (next < 0) return folder_error(folder.get(), part, reached, errno);
    folder.reset(next);
  }

  std::string temporary;
  Fd file;
  for (int attempt = 0; attempt < kTemporaryAttempts && file.get() < 0; ++attempt) {
    temporary = temporary_name();
    file.reset(
        ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSoundMode));
    if (file.get() < 0 && errno != EEXIST) return os_error_text(errno);
  }
  if (file.get() < 0) return os_error_text(EEXIST);
  std::optional<std::string> error = write_all(file.get(), bytes);
  // A failing close can be the first word of lost data (a network folder).
  if (::close(file.release()) != 0 && !error) error = os_error_text(errno);
  // The move replaces whatever has the sound's name, a link included, never what a link points to.
  if (!error && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.filename().c_str()) != 0)
    error = os_error_text(errno);
  if (error) ::unlinkat(folder.get(), temporary.c_str(), 0);
  return error;
}

}  // namespace qm
