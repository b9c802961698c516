#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qm::test_support {

// A tiny tmpfs of its own for tests of a full disk; needs the right to mount (root in CI).
class SmallDisk {
 public:
  SmallDisk() {
    std::string name = (std::filesystem::temp_directory_path() / "qm-small-disk-XXXXXX").string();
    if (!::mkdtemp(name.data())) return;
    root_ = name;
    if (::mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0)
      mounted_ = true;
    else
      why_not_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount(root_.c_str());
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& root() const { return root_; }

  // Takes every free byte, so the next write on this disk fails with ENOSPC.
  void fill() const {
    std::ofstream filler(root_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }

 private:
  std::filesystem::path root_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace qm::test_support

// Skips the test when this process may not mount a tmpfs.
#define QM_NEED_SMALL_DISK(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << (disk).why_not()
