/*
 * Keeps update packages on disk in folders that belong to the user alone. prepare_update_root must
 * succeed before free_update_dir can make a folder for write_new_file to fill. Later runs find
 * packages again by folder prefix and file name, and read_own_file checks owner and permissions
 * before returning the bytes. Nothing here takes a lock, so callers must keep removal and use of
 * the same folder apart.
 */
#include "update/update_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/os_error.h"
#include "update/version.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string save_error(const std::string& cause) { return "couldn't save the update (" + cause + ")"; }
std::string read_error(const std::string& cause) { return "couldn't read the update (" + cause + ")"; }

// A folder of the user's own, closed to everyone else.
std::optional<std::string> make_private_dir(const fs::path& dir) {
  // A name already taken is no failure yet; the checks below decide whether what stands there will
  // do.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return save_error(os_error_text(errno));
  struct stat info;
  // lstat looks at a link itself, so a link to a folder fails the S_ISDIR test.
  if (lstat(dir.c_str(), &info) != 0) return save_error(os_error_text(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return save_error("the update folder isn't the user's own");
  if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return save_error(os_error_text(errno));
  return std::nullopt;
}

std::string random_hex16() {
  unsigned char value[8];
  randombytes_buf(value, sizeof value);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : value) {
    // The high half goes first: byte 0xA3 becomes "a3", and 8 bytes make 16 digits.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// The download and install folders under `root`, gathered before any is removed.
std::vector<fs::path> update_folders(const fs::path& root) {
  std::vector<fs::path> folders;
  std::error_code error;
  // A root that can't be opened yields an empty list, so callers then remove nothing.
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kDownloadPrefix) || name.starts_with(kInstallPrefix)) folders.push_back(entry.path());
  }
  return folders;
}

// The version a saved package's file name holds, or nothing for any other name.
std::optional<std::string> package_version(const std::string& file) {
  // The size test refuses a name with no version between the two parts.
  // "quillmere_0.9.22_amd64.deb" has 26 characters; less 10 at each end, 6 are left from position
  // 10, "0.9.22".
  if (!file.starts_with(kPackageStart) || !file.ends_with(kPackageEnd) ||
      file.size() <= kPackageStart.size() + kPackageEnd.size())
    return std::nullopt;
  return file.substr(kPackageStart.size(), file.size() - kPackageStart.size() - kPackageEnd.size());
}

}  // namespace

std::string package_name(std::string_view version) {
  return std::string(kPackageStart) + safe_version(version) + std::string(kPackageEnd);
}

std::optional<std::string> prepare_update_root(const fs::path& root) {
  std::error_code error;
  // Makes only what lies above the two private folders, with default permissions. Those two follow
  // one level at a time, the outer first, because mkdir needs its parent.
  fs::create_directories(root.parent_path().parent_path(), error);
  if (error) return save_error(os_error_text(error));
  if (auto failed = make_private_dir(root.parent_path())) return failed;
  return make_private_dir(root);
}

Outcome<fs::path> free_update_dir(const fs::path& root, std::string_view prefix) {
  // Must come before random_hex16 draws bytes. A library already set up answers 1, so only a
  // negative result is a failure.
  if (sodium_init() < 0) return UpdateError{"no random source"};
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    const fs::path dir = root / (std::string(prefix) + random_hex16());
    // mkdir fails on a taken name, so success proves the folder is new. A clash draws another
    // name, up to 8 times; other errors end the search at once.
    if (mkdir(dir.c_str(), 0700) == 0) return dir;
    if (errno != EEXIST) return UpdateError{os_error_text(errno)};
  }
  return UpdateError{"no free folder"};
}

std::optional<std::string> write_new_file(const fs::path& path, const Bytes& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return os_error_text(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // The cause is taken before close, which may change errno. A write of 0 bytes sets no errno,
      // so EIO stands in.
      const int cause = wrote < 0 ? errno : EIO;
      close(fd);
      return os_error_text(cause);
    }
    // write may take fewer bytes than asked; the next round goes on from here.
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(fd) != 0) return os_error_text(errno);
  return std::nullopt;
}

Outcome<Bytes> read_own_file(const fs::path& path, std::size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return UpdateError{read_error(os_error_text(errno))};
  struct stat info;
  // Asks about the opened descriptor, not the path, so the file checked is the file read even if
  // the path is replaced meanwhile.
  if (fstat(fd, &info) != 0) {
    const int cause = errno;
    close(fd);
    return UpdateError{read_error(os_error_text(cause))};
  }
  // Only write rights for others matter: 0644 passes, while 0620 and 0602 are refused.
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    close(fd);
    return UpdateError{read_error("the file isn't the user's own, or others may change it")};
  }
  Bytes bytes;
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit + 1));
  unsigned char buffer[1 << 16];
  // Goes on at exactly `limit` bytes to learn whether more follow. With a limit of 3, a 3-byte
  // file ends on an empty read and passes; a fourth byte would end the loop above the limit and be
  // refused below.
  while (bytes.size() <= limit) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int cause = errno;
      close(fd);
      return UpdateError{read_error(os_error_text(cause))};
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  if (bytes.size() > limit) return UpdateError{read_error("the file is bigger than an update should be")};
  return bytes;
}

std::vector<fs::path> saved_packages(const fs::path& root, std::string_view version) {
  std::vector<fs::path> found;
  std::error_code error;
  const std::string name = package_name(version);
  for (const auto& entry : fs::directory_iterator(root, error)) {
    if (!entry.path().filename().string().starts_with(kDownloadPrefix)) continue;
    const fs::path file = entry.path() / name;
    // symlink_status doesn't follow a link, so a link named like the package is left out, as is a
    // folder without that file.
    if (fs::is_regular_file(fs::symlink_status(file, error))) found.push_back(file);
  }
  return found;
}

// With the default empty `keep`, no folder matches it and all downloads go.
void remove_downloads(const fs::path& root, const fs::path& keep) {
  std::error_code error;
  for (const auto& folder : update_folders(root))
    if (folder != keep && folder.filename().string().starts_with(kDownloadPrefix)) fs::remove_all(folder, error);
}

void prune_update_folders(const fs::path& root, std::string_view running_version) {
  std::error_code error;
  for (const auto& folder : update_folders(root)) {
    // Only a download folder can become pending, and one newer package is enough. Install copies,
    // empty folders and folders with unknown names stay false and are removed.
    bool pending = false;
    if (folder.filename().string().starts_with(kDownloadPrefix))
      for (const auto& file : fs::directory_iterator(folder, error))
        if (const auto version = package_version(file.path().filename().string()))
          pending = pending || is_newer(*version, running_version);
    if (!pending) fs::remove_all(folder, error);
  }
}

}  // namespace qm
