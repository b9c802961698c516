/*
 * Checks how sound paths are built and how sounds are read, listed and measured, using real files,
 * links and a named pipe in a temporary home folder. The fixture works out the paths but creates
 * none of them, so a test that puts no file there sees a missing folder. Several expectations rest
 * on what the system reports for an entry, such as a link's own size.
 */
#include "sounds/sound_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "sounds/test_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::put_file;

class SoundFilesTest : public ::testing::Test {
 protected:
  fs::path sounds() const { return home.path() / "Documents" / "Quillmere" / "sounds"; }
  fs::path mud() const { return sounds() / "Dovetide"; }
  // For folders that should be accepted: an error fails the test here. Tests of refusals call
  // list_sounds themselves.
  std::vector<std::string> list(const std::string& folder = "Dovetide") {
    ListResult result = list_sounds(sounds(), folder);
    EXPECT_FALSE(result.error.has_value()) << *result.error;
    return result.names;
  }

  test::TempFolder home;
};

TEST_F(SoundFilesTest, TheFolderTreeIsNeverCreated) {
  const PathResult dir = sounds_dir([&] { return home.path() / "Documents"; });
  EXPECT_EQ(dir.path, sounds());
  EXPECT_EQ(dir.error, "");
  EXPECT_EQ(sounds_dir([] { return fs::path(); }).error, "unknown path");
  EXPECT_FALSE(fs::exists(home.path() / "Documents"));
}

TEST_F(SoundFilesTest, SoundPathsCheckTheFolderFirst) {
  EXPECT_EQ(sound_path(sounds(), "Dovetide", "weather/rain.ogg").path, mud() / "weather" / "rain.ogg");
  // Both parts are invalid, and the folder's error is the one reported.
  EXPECT_EQ(sound_path(sounds(), "a/b", "../x").error, "not a valid sound folder: a/b");
  EXPECT_EQ(sound_path(sounds(), "Dovetide", "../x.ogg").error, "not a valid sound name: ../x.ogg");
  EXPECT_EQ(sound_path(sounds(), "", "x.ogg").error, "not a valid sound folder: ");
}

TEST_F(SoundFilesTest, ReadingAMissingSoundGivesNoBytes) {
  put_file(mud() / "weather" / "rain.ogg", "OggS rain");
  const BytesResult found = read_sound_file(mud() / "weather" / "rain.ogg");
  EXPECT_EQ(std::string(found.bytes.begin(), found.bytes.end()), "OggS rain");
  EXPECT_FALSE(found.error.has_value());

  // The file, its sub-folder and the whole MUD folder are missing in turn; opening reports "no
  // such file" for each, which counts as no bytes and no error.
  for (const fs::path& missing :
       {mud() / "weather" / "snow.ogg", mud() / "nowhere" / "snow.ogg", sounds() / "OtherMud" / "snow.ogg"}) {
    const BytesResult none = read_sound_file(missing);
    EXPECT_TRUE(none.bytes.empty()) << missing;
    EXPECT_FALSE(none.error.has_value()) << missing;
  }
  // A folder can be opened for reading, so the error comes from the first read, not from the open.
  const BytesResult folder = read_sound_file(mud() / "weather");
  EXPECT_EQ(folder.error, "Is a directory (os error 21)");
  // A file in the place of a folder is a different error from a missing path and is not treated as
  // an absent sound.
  const BytesResult through_file = read_sound_file(mud() / "weather" / "rain.ogg" / "x.ogg");
  EXPECT_EQ(through_file.error, "Not a directory (os error 20)");
}

TEST_F(SoundFilesTest, ReadingANamedPipeDoesNotHang) {
  fs::create_directories(mud());
  ASSERT_EQ(::mkfifo((mud() / "pipe.ogg").c_str(), 0600), 0);
  // With no writer, a non-blocking open returns at once and the first read finds the end, so the
  // result is empty.
  const BytesResult result = read_sound_file(mud() / "pipe.ogg");
  EXPECT_TRUE(result.bytes.empty());
}

TEST_F(SoundFilesTest, ListingsHoldValidSoundNamesInByteOrder) {
  // Every part of the relative name counts: com1/x.ogg and "bad dir!/inner.ogg" end in good file
  // names but are left out for their folders.
  for (const char* name :
       {"rain.ogg", "Zap.MP3", "weather/storm/thunder.wav", "weather/wind.flac", "a b.opus", "a/b.ogg", "notes.txt",
        "noext", ".hidden.ogg", "bad!name.ogg", "nul.ogg", "com1/x.ogg", "bad dir!/inner.ogg", "雨.oga"})
    put_file(mud() / name);
  fs::create_directories(mud() / "empty");
  // Capital Z (0x5A) sorts before a (0x61), the blank (0x20) in "a b.opus" before the slash (0x2F)
  // in "a/b.ogg", and 雨, which begins with 0xE9, comes last.
  EXPECT_EQ(list(), (std::vector<std::string>{"Zap.MP3", "a b.opus", "a/b.ogg", "rain.ogg", "weather/storm/thunder.wav",
                                              "weather/wind.flac", "雨.oga"}));
}

TEST_F(SoundFilesTest, AMissingFolderListsEmptyAndABadOneIsRefused) {
  EXPECT_TRUE(list("Nowhere").empty());
  EXPECT_EQ(list_sounds(sounds(), "..").error, "not a valid sound folder: ..");
  EXPECT_EQ(list_sounds(sounds(), "a/b").error, "not a valid sound folder: a/b");
}

TEST_F(SoundFilesTest, SixThousandSoundsListExactlyFiveThousand) {
  for (int i = 0; i < 6000; ++i) put_file(mud() / ("s" + std::to_string(i) + ".ogg"));
  // The walk stops at the 5000th valid name and sorting follows, so which names are kept depends
  // on the order the directory gives them. That is why the count is tested and not the names.
  EXPECT_EQ(list().size(), kMaxSoundListing);
  fs::remove_all(mud());
  // Spreads the sounds over d0 to d6, at most 858 in each, so the limit must hold across the whole
  // walk and not folder by folder.
  for (int i = 0; i < 6000; ++i) put_file(mud() / ("d" + std::to_string(i % 7)) / ("s" + std::to_string(i) + ".ogg"));
  const auto names = list();
  EXPECT_EQ(names.size(), kMaxSoundListing);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(SoundFilesTest, LinksToFoldersAreNotWalked) {
  put_file(mud() / "real" / "rain.ogg");
  put_file(home.path() / "elsewhere" / "secret.ogg");
  fs::create_directory_symlink(mud(), mud() / "real" / "loop");
  // The link has a valid sound name but leads to a folder, so it is neither listed nor entered.
  fs::create_directory_symlink(mud() / "real", mud() / "again.ogg");
  fs::create_directory_symlink("/", mud() / "root");
  fs::create_directory_symlink(home.path() / "elsewhere", mud() / "elsewhere");
  fs::create_symlink(mud() / "real" / "rain.ogg", mud() / "linked.ogg");
  // Its target doesn't exist, so it doesn't lead to a folder and is listed by its name like a
  // file.
  fs::create_symlink(mud() / "gone.ogg", mud() / "dangling.ogg");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(list(), (std::vector<std::string>{"dangling.ogg", "linked.ogg", "real/rain.ogg"}));
  // Following the link to the root of the disk could take far longer, so the time limit catches a
  // walk that strays.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(SoundFilesTest, FolderSizesCountWhatTheListingsSay) {
  EXPECT_EQ(folder_size(mud()), 0u);
  put_file(mud() / "a.ogg", "12345");
  put_file(mud() / "deep" / "er" / "b.ogg", "123");
  put_file(mud() / "notes.txt", "12");
  put_file(home.path() / "big.ogg", std::string(1000, 'x'));
  fs::create_symlink(home.path() / "big.ogg", mud() / "link.ogg");
  fs::create_directory_symlink(home.path(), mud() / "home");
  // A link's own size is the length of the path it holds, so the two links add those lengths and
  // not the 1000 bytes of big.ogg.
  const std::uint64_t link_sizes = (home.path() / "big.ogg").native().size() + home.path().native().size();
  // The 10 is 5 + 3 + 2: notes.txt counts as well, although it is not a valid sound name.
  EXPECT_EQ(folder_size(mud()), 10u + link_sizes);
}

}  // namespace
}  // namespace qm
