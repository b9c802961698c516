/*
 * Exercises loading and saving of documents on real files. Most tests plant bytes or save a value,
 * call load_document or save_document on the same path, and then compare the file, its neighbours
 * ending in .tmp and .bad, and the permissions. Failures are provoked through the file system
 * itself: a directory where a file belongs, a sticky folder, a full disk. An empty optional from a
 * save means success, so EXPECT_FALSE around one expects the save to work.
 */
#include "profiles/document_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "lib/small_disk_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and removes it afterwards. SetUp only names app_data and doc
// without creating them, so the first save has to make the folders; tests that plant a file go
// through write, which makes them itself.
class Documents : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "qm-documents-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    root = name;
    app_data = root / "config" / "org.example.Test";
    doc = app_data / "profiles.json";
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
  }

  fs::path root, app_data, doc;
};

TEST_F(Documents, AFreshFolderLoadsNullAndTheFirstSaveCreatesIt) {
  EXPECT_EQ(load_document(doc).value(), nullptr);
  EXPECT_FALSE(load_document(doc).error);
  // Loading must leave no trace, not even the folder.
  EXPECT_FALSE(fs::exists(app_data));
  EXPECT_FALSE(save_document(doc, nullptr));
  EXPECT_EQ(read(doc), "{\n  \"data\": null\n}");
  EXPECT_FALSE(fs::exists(doc.string() + ".tmp"));
  // A saved null and a missing document load alike, so the check for a .bad file is what shows
  // that the saved one was accepted.
  EXPECT_EQ(load_document(doc).value(), nullptr);
  EXPECT_FALSE(fs::exists(doc.string() + kBadSuffix));
}

TEST_F(Documents, WritesTwoSpaceIndentWithKeysInByteOrder) {
  // Byte order puts "Z" (0x5A) before "a" (0x61) and "é" (first byte 0xC3) last. Empty containers
  // stay on one line, the control character stays escaped and the exponent gains its plus sign.
  const Json value =
      Json::parse(R"({"b": 1, "a": {"d": [], "c": {}}, "é": "ünï\u0001", "Z": 0.1, "z": [1, -2.5e300]})");
  ASSERT_FALSE(save_document(doc, value));
  EXPECT_EQ(read(doc),
            "{\n"
            "  \"data\": {\n"
            "    \"Z\": 0.1,\n"
            "    \"a\": {\n"
            "      \"c\": {},\n"
            "      \"d\": []\n"
            "    },\n"
            "    \"b\": 1,\n"
            "    \"z\": [\n"
            "      1,\n"
            "      -2.5e+300\n"
            "    ],\n"
            "    \"é\": \"ünï\\u0001\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(load_document(doc).value(), value);
}

struct LoadCase {
  const char* name;
  std::string bytes;
  Json value;
  bool moved_aside;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadCases : public Documents, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, LoadsTheDataOrNullAndKeepsWhatIsNoDocument) {
  const LoadCase& c = GetParam();
  write(doc, c.bytes);
  // An older copy with other bytes than any case shows whether the load touched it: it has to give
  // way to a damaged document and stay when the document is readable.
  write(doc.string() + kBadSuffix, "an older unreadable copy");
  const Loaded loaded = load_document(doc);
  EXPECT_FALSE(loaded.error) << *loaded.error;
  EXPECT_EQ(loaded.value(), c.value);
  if (c.moved_aside) {
    EXPECT_FALSE(fs::exists(doc));
    EXPECT_EQ(read(doc.string() + kBadSuffix), c.bytes);
  } else {
    // A readable document is not rewritten, even when its layout is not the one this program
    // writes.
    EXPECT_EQ(read(doc), c.bytes);
    EXPECT_EQ(read(doc.string() + kBadSuffix), "an older unreadable copy");
  }
}

// The OwnLayout cases aim at the shortcut in in_own_layout. With another member after the value,
// the text still has the right head and tail, but what lies between them, 1 followed by a comma
// and "x": 2, is no JSON value, so the slower way has to find data as 1. Json{1} is the array [1],
// not the number.
INSTANTIATE_TEST_SUITE_P(
    Documents, LoadCases,
    testing::Values(LoadCase{"DataFive", R"({"data": 5, "x": 1})", 5, false},
                    LoadCase{"DataNull", R"({"data": null})", nullptr, false},
                    LoadCase{"RepeatedKeyKeepsTheLast", R"({"data": 1, "data": 2})", 2, false},
                    LoadCase{"Empty", "", nullptr, true}, LoadCase{"Null", "null", nullptr, true},
                    LoadCase{"Array", "[1, 2]", nullptr, true}, LoadCase{"Text", R"("text")", nullptr, true},
                    LoadCase{"NoData", R"({"x": 1})", nullptr, true}, LoadCase{"NotJson", "profiles", nullptr, true},
                    LoadCase{"CutShort", R"({"data": [1,)", nullptr, true},
                    LoadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"data\": 1}", nullptr, true},
                    LoadCase{"BadUtf8", "{\"data\": \"\xFF\"}", nullptr, true},
                    // In the layout this program writes, and what only looks like it.
                    LoadCase{"OwnLayout", "{\n  \"data\": [\n    1\n  ]\n}", Json{1}, false},
                    LoadCase{"OwnLayoutCutShort", "{\n  \"data\": [\n    1\n}", nullptr, true},
                    LoadCase{"OwnLayoutBadUtf8", "{\n  \"data\": \"\xFF\"\n}", nullptr, true},
                    LoadCase{"OwnLayoutThenAnotherMember", "{\n  \"data\": 1,\n  \"x\": 2\n}", 1, false},
                    LoadCase{"OwnLayoutRepeatedKey", "{\n  \"data\": 1,\n  \"data\": 2\n}", 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Documents, AnUnreadableDocumentIsRefusedAndLeftInPlace) {
  // A directory can be opened for reading, and only the read fails. load_document answers that
  // error before it gets to move_aside, which could have renamed the directory.
  fs::create_directories(doc / "inside");
  const Loaded loaded = load_document(doc);
  EXPECT_EQ(loaded.error, "Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(doc / "inside"));
  EXPECT_FALSE(fs::exists(doc.string() + kBadSuffix));
}

TEST_F(Documents, TheSizeLimitCountsTheWholeText) {
  // An empty string as value leaves the 14 bytes of the envelope and two quotes, 16 in all. So the
  // longest string has 67,108,848 characters, and one more has to be refused.
  const std::size_t envelope = document_text("").size();
  ASSERT_FALSE(save_document(doc, "previous"));
  const std::string longest(kDocumentLimit - envelope, 'x');
  EXPECT_EQ(save_document(doc, longest + "x"), kTooLarge);
  EXPECT_EQ(load_document(doc).value(), "previous");
  EXPECT_FALSE(fs::exists(doc.string() + ".tmp"));
  EXPECT_FALSE(save_document(doc, longest));
  EXPECT_EQ(fs::file_size(doc), kDocumentLimit);
}

TEST_F(Documents, AFailedWriteOfTheTemporaryFileKeepsTheDocument) {
  ASSERT_FALSE(save_document(doc, "previous"));
  // A directory holds the temporary name, so the save fails before it gets to replace the
  // document.
  fs::create_directories(doc.string() + ".tmp");
  EXPECT_EQ(save_document(doc, "next"), "Is a directory (os error 21)");
  EXPECT_EQ(load_document(doc).value(), "previous");
}

// Needs root, because the document has to belong to one user while another tries to save over it.
// The outer folders are opened for passing through only, since they were made for their owner
// alone.
TEST_F(Documents, AFailedMoveKeepsTheDocumentAndTheNextSaveReplacesBoth) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
  ASSERT_FALSE(save_document(doc, "previous"));
  // In a sticky folder another user may create the temporary file but not replace our document.
  for (const fs::path& folder : {root, app_data.parent_path()})
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // Anyone may now create files here, but the sticky bit lets only the owner of a file or of the
  // folder rename over it or remove it. The temporary file can thus be written and only the move
  // fails.
  fs::permissions(app_data, fs::perms::all | fs::perms::sticky_bit);
  // The block runs in a child process, so this one keeps its root rights. The group has to change
  // first, as the right to change it is gone after setuid. Exit code 2 marks a failed switch,
  // which fails the test.
  EXPECT_EXIT(
      {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
        const auto error = save_document(doc, "next");
        std::fprintf(stderr, "%s", error.value_or("saved").c_str());
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^Operation not permitted \\(os error 1\\)$");
  EXPECT_EQ(load_document(doc).value(), "previous");
  // The new text was written whole before the move failed, and the file stays behind under the
  // other user's name. The next save has to cope with it.
  EXPECT_EQ(read(doc.string() + ".tmp"), document_text("next"));
  EXPECT_FALSE(save_document(doc, "last"));
  EXPECT_EQ(load_document(doc).value(), "last");
  EXPECT_FALSE(fs::exists(doc.string() + ".tmp"));
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST_F(Documents, OnlyTheUserCanReadTheFolderAndTheDocuments) {
  ASSERT_FALSE(save_document(doc, "first"));
  EXPECT_EQ(mode_of(app_data), fs::perms::owner_all);
  EXPECT_EQ(mode_of(app_data.parent_path()), fs::perms::owner_all);
  EXPECT_EQ(mode_of(doc), fs::perms::owner_read | fs::perms::owner_write);

  // A document of an older version, readable by all, becomes the user's own at its next save.
  const fs::path history = app_data / "history.json";
  // write makes the file with ordinary permissions, and the next statement opens it to all
  // readers. Since a save moves a new file into place, the old mode does not survive.
  write(history, document_text("typed"));
  fs::permissions(history,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_FALSE(save_document(history, "typed again"));
  EXPECT_EQ(mode_of(history), fs::perms::owner_read | fs::perms::owner_write);

  // A temporary file left behind, even one pointing elsewhere, is replaced, never written through.
  const fs::path elsewhere = root / "elsewhere";
  write(elsewhere, "not ours to change");
  // Opening this name for writing as it stands would follow the link and overwrite elsewhere.
  fs::create_symlink(elsewhere, doc.string() + ".tmp");
  ASSERT_FALSE(save_document(doc, "second"));
  EXPECT_EQ(read(elsewhere), "not ours to change");
  EXPECT_EQ(load_document(doc).value(), "second");
  EXPECT_EQ(mode_of(doc), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Documents, AFullDiskKeepsTheDocumentWhole) {
  test_support::SmallDisk disk;
  QM_NEED_SMALL_DISK(disk);
  const fs::path small = disk.root() / "app" / "profiles.json";
  ASSERT_FALSE(save_document(small, {{"profiles", {"kept"}}}));
  disk.fill();
  // The new value needs 8192 bytes and more, which the filled disk cannot give. The document is
  // replaced only after a complete write, so the old one stays whole.
  EXPECT_EQ(save_document(small, {{"profiles", std::string(8192, 'n')}}), "No space left on device (os error 28)");
  EXPECT_EQ(load_document(small).value(), (Json{{"profiles", {"kept"}}}));
  EXPECT_FALSE(fs::exists(small.string() + ".tmp"));
}

TEST_F(Documents, KeepsTheThreeNewestDamagedCopies) {
  // Lists the copies from newest to oldest, with "-" for none. The fourth name lies past
  // kKeptCopies and must never appear.
  const auto kept = [&] {
    std::vector<std::string> copies;
    for (const char* suffix : {".bad", ".bad.1", ".bad.2", ".bad.3"}) {
      const fs::path copy = doc.string() + suffix;
      copies.push_back(fs::exists(copy) ? read(copy) : "-");
    }
    return copies;
  };
  struct Step {
    const char* damaged;
    std::vector<std::string> after;
  };
  // For "four", move_aside first renames .bad.1 ("two") over .bad.2, which drops "one", then .bad
  // ("three") to .bad.1, and last the document to .bad. Going from the oldest up keeps a copy from
  // being overwritten before it has moved.
  for (const Step& step : {
           Step{"one", {"one", "-", "-", "-"}},
           Step{"two", {"two", "one", "-", "-"}},
           // The same damage again (the page saved nothing in between): the older copies stay.
           Step{"two", {"two", "one", "-", "-"}},
           Step{"three", {"three", "two", "one", "-"}},
           Step{"four", {"four", "three", "two", "-"}},
       }) {
    write(doc, step.damaged);
    const Loaded loaded = load_document(doc);
    EXPECT_FALSE(loaded.error);
    EXPECT_TRUE(loaded.moved_aside) << step.damaged;
    EXPECT_FALSE(fs::exists(doc)) << step.damaged;
    EXPECT_EQ(kept(), step.after) << step.damaged;
  }
}

TEST_F(Documents, OverlappingSavesLeaveOneWholeValue) {
  constexpr int kRounds = 20;
  // Values of about a megabyte keep both saves busy long enough to overlap. They differ in kind
  // and content, so a mixture of the two would equal neither.
  const Json first = std::string(1 << 20, 'a');
  const Json second = Json::array({std::string(1 << 19, 'b'), std::string(1 << 19, 'c')});
  for (int round = 0; round < kRounds; ++round) {
    std::thread a([&] { EXPECT_FALSE(save_document(doc, first)); });
    std::thread b([&] { EXPECT_FALSE(save_document(doc, second)); });
    a.join();
    b.join();
    // Which save comes last is left open; only a whole value of one of them is required.
    const Json loaded = load_document(doc).value();
    ASSERT_TRUE(loaded == first || loaded == second) << "round " << round;
  }
}

}  // namespace
}  // namespace qm
