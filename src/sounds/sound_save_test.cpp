/*
 * Saves a small sound into a fresh home folder for each test, then inspects the disk: contents,
 * modes, links and leftovers. Tree supplies the paths, text_of reads files back, and entries shows
 * what a save left behind. The link tests add a folder outside the sound tree and check that it
 * stays untouched.
 */
#include "sounds/sound_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "sounds/test_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The zero bytes would expose a step that treated the sound as a C string.
const Bytes kOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};

// A file that can't be opened reads as an empty string, so a missing sound shows up as a mismatch.
std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const fs::path& path) {
  struct stat info;
  // lstat reports on a link itself, not its target; the mask below drops the file type and keeps
  // the permission bits.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Every entry under `folder`, links as links.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code error;
  // The iterator lists directory links without entering them, its default. A missing folder gives
  // an empty list.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    out.push_back(fs::relative(it->path(), folder).string());
  // Directory order is unspecified, so the lists are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

// Only the home folder exists at first; the other paths are mere names until a test or save_sound
// makes them.
struct Tree {
  test::TempFolder home;
  fs::path sounds() const { return home.path() / "Documents" / "Quillmere" / "sounds"; }
  fs::path mud() const { return sounds() / "Dovetide"; }
  fs::path outside() const { return home.path() / "outside"; }
};

TEST(SaveSound, NewFoldersAndTheSoundAreTheUsersAlone) {
  Tree tree;
  ASSERT_EQ(save_sound(tree.mud(), "weather/storm/rain.ogg", kOgg), std::nullopt);
  EXPECT_EQ(text_of(tree.mud() / "weather" / "storm" / "rain.ogg"), std::string(kOgg.begin(), kOgg.end()));
  for (const fs::path& folder : {tree.sounds().parent_path(), tree.sounds(), tree.mud(), tree.mud() / "weather",
                                 tree.mud() / "weather" / "storm"})
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  EXPECT_EQ(mode_of(tree.mud() / "weather" / "storm" / "rain.ogg"), 0600u);
  EXPECT_EQ(entries(tree.mud()), (std::vector<std::string>{"weather", "weather/storm", "weather/storm/rain.ogg"}));
}

TEST(SaveSound, NeverWritesThroughALinkedFolder) {
  struct Case {
    const char* what;
    fs::path link;  // made a link to the outside folder
    fs::path name;
    fs::path refused;  // the folder named in the refusal
  };
  Tree tree;
  for (const Case& c : {
           Case{"a folder in the MUD folder", "linkdir", "linkdir/new.ogg", "linkdir"},
           Case{"a folder deeper down", "weather/linkdir", "weather/linkdir/new.ogg", "weather/linkdir"},
           Case{"the MUD folder itself", "", "new.ogg", ""},
       }) {
    // This removes the home folder too, and the next line makes it anew, so no case sees the links
    // of the one before.
    fs::remove_all(tree.home.path());
    fs::create_directories(tree.outside());
    // An empty path stands for the MUD folder itself.
    const fs::path link = c.link.empty() ? tree.mud() : tree.mud() / c.link;
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(tree.outside(), link);
    const fs::path refused = c.refused.empty() ? tree.mud() : tree.mud() / c.refused;
    EXPECT_EQ(save_sound(tree.mud(), c.name, kOgg),
              "the sound folder " + refused.string() + " is a link, so the sound wasn't saved")
        << c.what;
    EXPECT_TRUE(fs::is_empty(tree.outside())) << c.what;
  }
}

// The final rename replaces the directory entry, so the link goes and its target keeps its bytes.
TEST(SaveSound, ASoundThatIsALinkIsReplacedNotWrittenThrough) {
  Tree tree;
  fs::create_directories(tree.outside());
  test::put_file(tree.outside() / "kept.ogg", "not ours to change");
  fs::create_directories(tree.mud());
  fs::create_symlink(tree.outside() / "kept.ogg", tree.mud() / "rain.ogg");
  ASSERT_EQ(save_sound(tree.mud(), "rain.ogg", kOgg), std::nullopt);
  EXPECT_EQ(text_of(tree.outside() / "kept.ogg"), "not ours to change");
  EXPECT_FALSE(fs::is_symlink(tree.mud() / "rain.ogg"));
  EXPECT_EQ(text_of(tree.mud() / "rain.ogg"), std::string(kOgg.begin(), kOgg.end()));
}

TEST(SaveSound, AFailedMoveLeavesNoTemporaryFile) {
  Tree tree;
  // A non-empty folder under the sound's name lets the write succeed and makes only the final move
  // fail, which puts the cleanup after it to the test.
  fs::create_directories(tree.mud() / "rain.ogg" / "inside");
  EXPECT_EQ(save_sound(tree.mud(), "rain.ogg", kOgg), "Is a directory (os error 21)");
  EXPECT_EQ(entries(tree.mud()), (std::vector<std::string>{"rain.ogg", "rain.ogg/inside"}));
}

}  // namespace
}  // namespace qm
