#pragma once

// A fresh folder under the system's temp folder for one test, removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace qm::test {

class TempFolder {
 public:
  TempFolder() {
    std::string base = (std::filesystem::temp_directory_path() / "qm-sounds-XXXXXX").string();
    if (!::mkdtemp(base.data())) throw std::runtime_error("no temp folder");
    path_ = base;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `text` to `file`, making the folders on its way.
inline void put_file(const std::filesystem::path& file, const std::string& text = "OggS") {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace qm::test
