/*
 * Checks the update folder functions against a real file system, each test in its own scratch
 * folder. The tests cover permissions and links, new folders and files, the conditions for reading
 * a package, the clearing of old folders and the naming of packages. Several compare whole error
 * messages, so a change of wording, or of which function adds the "couldn't ..." part, breaks
 * them.
 */
#include "update/update_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "update/test_fixtures.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// Uses lstat so that a link would show its own mode; the mask drops the file type and keeps the
// permission bits.
mode_t mode_of(const fs::path& path) {
  struct stat info;
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

void write_plain(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

// Three bytes, so that limits of 3 and 2 fall on either side of the size check.
const Bytes kBytes{'d', 'e', 'b'};

TEST(UpdateFiles, TheUpdatesFolderIsTheUsersAlone) {
  ScratchDir scratch;
  // None of the three folders exists yet, so the first call has to make them all.
  const fs::path root = scratch.path / "cache" / "quillmere" / "updates";
  ASSERT_EQ(prepare_update_root(root), std::nullopt);
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_EQ(mode_of(root.parent_path()), 0700u);
  // A folder others may enter is closed again.
  chmod(root.c_str(), 0777);
  ASSERT_EQ(prepare_update_root(root), std::nullopt);
  EXPECT_EQ(mode_of(root), 0700u);
  // A link in its place is refused, not followed.
  fs::remove(root);
  fs::create_directory(scratch.path / "elsewhere");
  fs::create_directory_symlink(scratch.path / "elsewhere", root);
  // The link leads to a proper folder of the user's, so only the look at the link itself can cause
  // this refusal.
  EXPECT_EQ(prepare_update_root(root), "couldn't save the update (the update folder isn't the user's own)");
}

TEST(UpdateFiles, EachDownloadGetsANewPrivateFolder) {
  ScratchDir scratch;
  const auto first = free_update_dir(scratch.path, kDownloadPrefix);
  const auto second = free_update_dir(scratch.path, kDownloadPrefix);
  ASSERT_FALSE(failure(first));
  ASSERT_FALSE(failure(second));
  const fs::path a = std::get<fs::path>(first);
  EXPECT_NE(a, std::get<fs::path>(second));
  EXPECT_TRUE(std::regex_match(a.filename().string(), std::regex("quillmere-update-[0-9a-f]{16}")));
  EXPECT_EQ(mode_of(a), 0700u);
  EXPECT_TRUE(fs::is_empty(a));
  // With the parent missing, mkdir fails for a reason other than a taken name, so there is no
  // second attempt. The text is the bare cause, which callers wrap themselves.
  const auto missing = free_update_dir(scratch.path / "gone", kDownloadPrefix);
  ASSERT_TRUE(failure(missing));
  EXPECT_EQ(failure(missing)->text, "No such file or directory (os error 2)");
}

TEST(UpdateFiles, ANewFileIsNeverOneThatExistedOrALink) {
  ScratchDir scratch;
  const fs::path file = scratch.path / "quillmere_0.9.22_amd64.deb";
  ASSERT_EQ(write_new_file(file, kBytes), std::nullopt);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(write_new_file(file, kBytes), "File exists (os error 17)");
  // The link's target doesn't exist. An open that followed the link would create it, which the
  // last check rules out.
  const fs::path link = scratch.path / "link.deb";
  fs::create_symlink(scratch.path / "target.deb", link);
  EXPECT_EQ(write_new_file(link, kBytes), "File exists (os error 17)");
  EXPECT_FALSE(fs::exists(scratch.path / "target.deb"));
}

TEST(UpdateFiles, OnlyTheUsersOwnUnsharedFileIsRead) {
  ScratchDir scratch;
  const fs::path file = scratch.path / "p.deb";
  ASSERT_EQ(write_new_file(file, kBytes), std::nullopt);
  // A file of exactly the limit is still accepted.
  const auto read = read_own_file(file, 3);
  ASSERT_FALSE(failure(read));
  EXPECT_EQ(std::get<Bytes>(read), kBytes);

  const auto refused = [](const fs::path& path, std::size_t limit) {
    const auto r = read_own_file(path, limit);
    return failure(r) ? failure(r)->text : std::string("read");
  };
  EXPECT_EQ(refused(file, 2), "couldn't read the update (the file is bigger than an update should be)");
  EXPECT_EQ(refused(scratch.path / "none.deb", 10),
            "couldn't read the update (No such file or directory (os error 2))");
  // Write permission for the group alone is enough to refuse the file; 0602 below does the same
  // for others, and 0644 shows that reading by others is allowed.
  chmod(file.c_str(), 0620);
  EXPECT_EQ(refused(file, 10), "couldn't read the update (the file isn't the user's own, or others may change it)");
  chmod(file.c_str(), 0602);
  EXPECT_EQ(refused(file, 10), "couldn't read the update (the file isn't the user's own, or others may change it)");
  chmod(file.c_str(), 0644);
  EXPECT_EQ(refused(file, 10), "read");
  const fs::path link = scratch.path / "link.deb";
  fs::create_symlink(file, link);
  // This error comes from open with O_NOFOLLOW, before any check of owner or mode.
  EXPECT_EQ(refused(link, 10), "couldn't read the update (Too many levels of symbolic links (os error 40))");
  // A folder can be opened for reading, so it is the regular-file test that refuses it, with the
  // same message.
  EXPECT_EQ(refused(scratch.path, 10),
            "couldn't read the update (the file isn't the user's own, or others may change it)");
}

TEST(UpdateFiles, StartUpKeepsOnlyPackagesNewerThanThisVersion) {
  ScratchDir scratch;
  // An empty `file` leaves the folder empty.
  const auto folder = [&](const char* name, const char* file) {
    fs::create_directory(scratch.path / name);
    if (*file) write_plain(scratch.path / name / file, "x");
    return scratch.path / name;
  };
  const fs::path newer = folder("quillmere-update-00000000000000a1", "quillmere_0.9.22_amd64.deb");
  const fs::path same = folder("quillmere-update-00000000000000a2", "quillmere_0.9.21_amd64.deb");
  // Versions must compare by number: 3 is below 21, though as text "0.9.3" would sort after
  // "0.9.21" and be kept.
  const fs::path older = folder("quillmere-update-00000000000000a3", "quillmere_0.9.3_amd64.deb");
  const fs::path empty = folder("quillmere-update-00000000000000a4", "");
  // Holds a newer version and still has to go, because install copies are not kept across runs.
  const fs::path copy = folder("quillmere-install-00000000000000a5", "quillmere_0.9.22_amd64.deb");
  // Has an old package inside but neither prefix, so both kinds of removal must leave it alone.
  const fs::path other = folder("something-else", "quillmere_0.9.3_amd64.deb");
  prune_update_folders(scratch.path, "0.9.21");
  EXPECT_TRUE(fs::exists(newer));
  for (const auto& gone : {same, older, empty, copy}) EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists(other));

  EXPECT_EQ(saved_packages(scratch.path, "0.9.22"), std::vector<fs::path>{newer / "quillmere_0.9.22_amd64.deb"});
  EXPECT_TRUE(saved_packages(scratch.path, "0.9.23").empty());
  // Made after the pruning, to show that remove_downloads spares install folders where
  // prune_update_folders does not.
  const fs::path in_use = folder("quillmere-install-00000000000000a6", "quillmere_0.9.22_amd64.deb");
  remove_downloads(scratch.path);
  EXPECT_FALSE(fs::exists(newer));
  EXPECT_TRUE(fs::exists(in_use));
  EXPECT_TRUE(fs::exists(other));
}

TEST(UpdateFiles, PackageNamesHoldTheSafeVersion) {
  EXPECT_EQ(package_name("0.9.22"), "quillmere_0.9.22_amd64.deb");
  // The hyphen and the plus sign are dropped, not replaced.
  EXPECT_EQ(package_name("1.2.3-beta+7"), "quillmere_1.2.3beta7_amd64.deb");
  // Without its slashes the version can't lead out of the folder; the four dots left over are just
  // part of a name.
  EXPECT_EQ(package_name("../../x"), "quillmere_....x_amd64.deb");
}

}  // namespace
}  // namespace qm
