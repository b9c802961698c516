#pragma once

// The test key pairs and the signatures made with them (tests/fixtures/update-signing/make.sh).

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lib/reply.h"

namespace qm::test {

inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::string(QM_UPDATE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline Bytes fixture_bytes(const std::string& name) {
  const std::string text = fixture_text(name);
  return Bytes(text.begin(), text.end());
}

inline std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The test build's key and a signature file, as the build and the feed carry them.
inline std::string test_key() { return base64(fixture_text("test.pub")); }
inline std::string signature_of(const std::string& file) { return base64(fixture_text(file)); }

}  // namespace qm::test

#include <stdlib.h>

#include <filesystem>

namespace qm::test {

// A fresh folder for one test, removed with it.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "qm-update-test-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

}  // namespace qm::test
