/*
 * Checks how suggested names are cleaned and numbered, then reserves real files in a temporary
 * folder. The folder tests cover names already taken, file permissions, a suggested path that
 * points outside, and a folder that does not exist.
 */
#include "lib/download_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* suggested;
  const char* plain;
};

TEST(DownloadFile, SuggestedNamesBecomePlainFileNames) {
  const NameCase cases[] = {
      {"quillmere-every-mud.json", "quillmere-every-mud.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b.json", "b.json"},
      {"bad\nname\t.json", "badname.json"},
      {"..", "download"},
      {"dir/", "download"},
      {"", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_download_name(c.suggested), c.plain) << c.suggested;
}

TEST(DownloadFile, LaterChoicesNumberTheNameBeforeItsExtension) {
  EXPECT_EQ(numbered_name("a.json", 1), "a.json");
  EXPECT_EQ(numbered_name("a.json", 2), "a (2).json");
  EXPECT_EQ(numbered_name("a.tar.gz", 3), "a.tar (3).gz");
  EXPECT_EQ(numbered_name("notes", 2), "notes (2)");
  EXPECT_EQ(numbered_name(".profile", 2), ".profile (2)");
}

// Gives each test an empty folder of its own and removes it afterwards.
class DownloadFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream name;
    // The test's name and the process id keep tests that run at the same time out of each other's
    // folder.
    name << "qm-downloads-" << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "-" << ::getpid();
    dir = fs::temp_directory_path() / name.str();
    // Clears what an interrupted run with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DownloadFolder, NeverReplacesAFileAlreadyThere) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the first reservation.
  std::ofstream(dir / "quillmere-every-mud.json") << "kept";
  const auto second = reserve_download_file(dir, "quillmere-every-mud.json");
  // The previous call left an empty file under number 2, so the same name now gets number 3.
  const auto third = reserve_download_file(dir, "quillmere-every-mud.json");
  EXPECT_EQ(second.path, dir / "quillmere-every-mud (2).json");
  EXPECT_EQ(third.path, dir / "quillmere-every-mud (3).json");
  // Only the user may read what the page saves.
  EXPECT_EQ(fs::status(second.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream first(dir / "quillmere-every-mud.json");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "kept");
}

TEST_F(DownloadFolder, ASuggestedPathStaysInTheFolder) {
  // Only the last path part is used, so `../` is dropped and the file lands in `dir` itself.
  const auto reserved = reserve_download_file(dir, "../escape.json");
  EXPECT_EQ(reserved.path, dir / "escape.json");
}

TEST_F(DownloadFolder, AMissingFolderIsAnError) {
  const auto reserved = reserve_download_file(dir / "missing", "a.json");
  EXPECT_TRUE(reserved.path.empty());
  EXPECT_EQ(reserved.error, ENOENT);
}

}  // namespace
}  // namespace qm
