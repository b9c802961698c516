/*
 * Fills the updater's settings from build constants, which environment variables may replace in a
 * test build.
 */
#include "update/build_settings.h"

#include <cstdlib>
#include <sstream>

#include "lib/build_info.h"

namespace qm {
namespace {

std::string setting(const char* built_in, const char* test_variable) {
  // Only an unset variable gives null, so one set to an empty string still replaces the built-in
  // value.
  if (build::kTestBuild)
    if (const char* value = std::getenv(test_variable)) return value;
  return built_in;
}

// Splits at whitespace and knows no quoting, so an argument cannot contain a space; empty text
// gives an empty list.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

UpdateSettings update_settings_of_build(std::filesystem::path root) {
  return {
      .running_version = build::kVersion,
      .base_url = setting(build::kUpdateBaseUrl, "QM_TEST_UPDATE_BASE_URL"),
      .public_key = setting(build::kUpdatePublicKey, "QM_TEST_UPDATE_PUBLIC_KEY"),
      .installer = words_of(setting(build::kUpdateInstaller, "QM_TEST_UPDATE_INSTALLER")),
      .root = std::move(root),
  };
}

}  // namespace qm
