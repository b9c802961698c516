/*
 * Exercises appending and pruning on a real temporary folder, including links, pipes, directories
 * in the way and a write cut short by a size limit. Entries that are hard to produce on disk, such
 * as unreadable ones or failed removals, come from a scripted listing passed to prune_listed. The
 * expected error texts carry Linux error numbers.
 */
#include "logs/log_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "logs/log_names.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Each test gets its own base folder, removed afterwards. The logs folder below it is only named,
// not made, so tests that need it beforehand create it themselves.
class LogFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "qm-logs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    base_ = base;
    logs_ = base_ / "Documents" / "Quillmere" / "logs";
  }
  void TearDown() override { fs::remove_all(base_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // Needs logs_ to exist: a stream that cannot open its file would fail without a word.
  void touch(const std::string& name) { std::ofstream(logs_ / name) << "old"; }

  fs::path base_;
  fs::path logs_;
};

TEST_F(LogFolderTest, AppendsCreateTheFoldersAndKeepEveryByteInOrder) {
  EXPECT_EQ(append_to_log(logs_, "game 2024-03-31.txt", "a\r\n"), std::nullopt);
  EXPECT_EQ(append_to_log(logs_, "game 2024-03-31.txt", "b\r\n"), std::nullopt);
  EXPECT_EQ(read(logs_ / "game 2024-03-31.txt"), "a\r\nb\r\n");
  EXPECT_EQ(fs::status(logs_ / "game 2024-03-31.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The folders it made are the user's alone too.
  for (const fs::path& folder : {logs_, logs_.parent_path()})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  // An empty append still opens the file but writes nothing, and that is no error.
  EXPECT_EQ(append_to_log(logs_, "game 2024-03-31.txt", ""), std::nullopt);
  EXPECT_EQ(read(logs_ / "game 2024-03-31.txt"), "a\r\nb\r\n");
}

TEST_F(LogFolderTest, ALinkUnderALogNameIsNotFollowed) {
  fs::create_directories(logs_);
  const fs::path outside = base_ / "secret.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, logs_ / "game 2024-03-31.txt");
  EXPECT_EQ(append_to_log(logs_, "game 2024-03-31.txt", "planted\r\n"),
            "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(read(outside), "keep");
  // A dangling link counts too: following it with O_CREAT would create the target.
  fs::create_symlink(base_ / "nowhere.txt", logs_ / "dangling.txt");
  EXPECT_EQ(append_to_log(logs_, "dangling.txt", "x"), "Too many levels of symbolic links (os error 40)");
  EXPECT_FALSE(fs::exists(base_ / "nowhere.txt"));
}

TEST_F(LogFolderTest, FolderAndOpenFailuresGiveTheSystemText) {
  fs::create_directories(base_ / "Documents");
  std::ofstream(base_ / "Documents" / "Quillmere") << "a file in the way";
  // The file "Quillmere" stands where a folder is needed, so making the folders fails before any
  // open.
  EXPECT_EQ(append_to_log(logs_, "game.txt", "x"), "Not a directory (os error 20)");
  // Here the folder is fine, but the log name itself belongs to a directory, which cannot be
  // opened for writing.
  fs::create_directories(base_ / "other" / "game.txt");
  EXPECT_EQ(append_to_log(base_ / "other", "game.txt", "x"), "Is a directory (os error 21)");
}

TEST_F(LogFolderTest, AWriteCutShortKeepsWhatWasWritten) {
  // By default this signal ends the process; ignored, it lets write fail with EFBIG instead.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered, so the old one can be put back. That happens before the
  // checks, since the limit holds for every file this process writes.
  rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto error = append_to_log(logs_, "game.txt", "abcdefgh");
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The first write takes 4 of the 8 bytes; the second, for the rest, meets the limit.
  EXPECT_EQ(error, "File too large (os error 27)");
  EXPECT_EQ(read(logs_ / "game.txt"), "abcd");
}

TEST_F(LogFolderTest, PruningRemovesOnlyPlainFilesDatedBeforeTheCutoff) {
  fs::create_directories(logs_ / "old 2020-01-01.txt");
  for (const char* name : {"x 2024-02-29.txt", "x 2024-03-01.html", "x 2024-13-01.txt", "x2024-01-01.txt", ".txt",
                           " 2024-01-01.txt", "x 2024-02-30.txt", "x 2024-03-31.txt", "notes 2020-01-01.TXT"})
    touch(name);
  // The link's own name is dated long before the cutoff, so only its kind keeps it. The pipe tests
  // the same for an entry of another kind.
  const fs::path outside = base_ / "kept 2000-01-01.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, logs_ / "link 2000-01-01.txt");
  ASSERT_EQ(::mkfifo((logs_ / "pipe 2000-01-01.txt").c_str(), 0600), 0);

  // The cutoff is 2024-03-01. " 2024-01-01.txt" goes as well, because a stem may be nothing but
  // the blank and the date.
  EXPECT_EQ(prune_logs(logs_, days_from_civil(2024, 3, 31), 30), 2u);  // x 2024-02-29 and the 11-byte stem
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(logs_)) left.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".txt", "link 2000-01-01.txt", "notes 2020-01-01.TXT", "old 2020-01-01.txt",
                                            "pipe 2000-01-01.txt", "x 2024-02-30.txt", "x 2024-03-01.html",
                                            "x 2024-03-31.txt", "x 2024-13-01.txt", "x2024-01-01.txt"}));
  EXPECT_TRUE(fs::exists(outside));
  // 2024-02-30 counts as 2024-03-01: on the cutoff, so it stays until a day later.
  EXPECT_EQ(prune_logs(logs_, days_from_civil(2024, 4, 1), 30), 2u);
  // With the cutoff at 2024-03-02, both names that count as 2024-03-01 are now older.
  EXPECT_FALSE(fs::exists(logs_ / "x 2024-02-30.txt"));
  EXPECT_FALSE(fs::exists(logs_ / "x 2024-03-01.html"));
}

TEST_F(LogFolderTest, PruningAMissingFolderOrWithHugeDaysRemovesNothing) {
  EXPECT_EQ(prune_logs(logs_, days_from_civil(2024, 3, 31), 30), 0u);
  fs::create_directories(logs_);
  touch("x 1970-01-01.txt");
  touch("x 1900-01-01.txt");
  // The cutoff is 19,813 - 4,294,967,295, far below 1900-01-01, which is day -25,567. A
  // subtraction in 32 bits would wrap to a small positive day and remove the 1900 file.
  EXPECT_EQ(prune_logs(logs_, days_from_civil(2024, 3, 31), 4'294'967'295u), 0u);
  EXPECT_TRUE(fs::exists(logs_ / "x 1900-01-01.txt"));
  // Cutoff 0 - 1 = -1: the 1900 file lies before it, while 1970-01-01 is day 0 and stays.
  EXPECT_EQ(prune_logs(logs_, 0, 1), 1u);  // before 1970 the cutoff is negative
  EXPECT_TRUE(fs::exists(logs_ / "x 1970-01-01.txt"));
}

// A listing that plays entries the disk cannot give on demand: unreadable ones and failed removals.
class ScriptedListing final : public FolderListing {
 public:
  explicit ScriptedListing(std::vector<FolderEntry> entries) : entries_(std::move(entries)) {}
  std::optional<FolderEntry> next() override {
    if (at_ == entries_.size()) return std::nullopt;
    return entries_[at_++];
  }
  bool remove(const std::string& name) override {
    // Noted before the answer, so refused removals appear in `asked` too.
    asked.push_back(name);
    return name.find("locked") == std::string::npos;
  }
  std::vector<std::string> asked;

 private:
  std::vector<FolderEntry> entries_;
  std::size_t at_ = 0;
};

TEST(PruneListed, AnUnreadableOrUndeletableEntryNeverStopsTheWalk) {
  ScriptedListing listing({{"a 2000-01-01.txt", EntryKind::Unreadable},
                           {"b 2000-01-01.txt", EntryKind::File},
                           {"locked 2000-01-01.txt", EntryKind::File},
                           {"c 2000-01-01.html", EntryKind::Other},
                           {"d 2000-01-01.html", EntryKind::File}});
  // Only "b" and "d" count: "locked" is asked for but refused, and the two entries that are not
  // plain files are not asked for at all.
  EXPECT_EQ(prune_listed(listing, days_from_civil(2024, 1, 1)), 2u);
  EXPECT_EQ(listing.asked,
            (std::vector<std::string>{"b 2000-01-01.txt", "locked 2000-01-01.txt", "d 2000-01-01.html"}));
}

}  // namespace
}  // namespace qm
