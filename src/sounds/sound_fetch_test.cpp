/*
 * Runs fetch_sound against a local HTTPS server with canned answers. The tests compare the bytes
 * or the error text, then look at what is left in the MUD folder, and some also count the requests
 * the server saw, to show that a refusal came before the network. The signature table at the end
 * calls looks_like_audio directly and needs no server.
 */
#include "sounds/sound_fetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "net/test_https_server.h"
#include "sounds/test_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::CannedAnswer;

// Opens with a signature that looks_like_audio accepts; the zero bytes after it would expose a
// body cut off at a NUL.
const Bytes kOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};

// `size` must be at least the 8 bytes of kOgg, which are copied over the start without a check.
Bytes audio_of_size(std::size_t size) {
  Bytes body(size, 0x55);
  std::copy(kOgg.begin(), kOgg.end(), body.begin());
  return body;
}

// Makes a sparse file of exactly `size` bytes.
void sparse_file(const fs::path& file, std::uint64_t size) {
  fs::create_directories(file.parent_path());
  test::put_file(file, "");
  // Growing the empty file sets its reported size without writing data, and the reported size is
  // what folder_size adds up.
  fs::resize_file(file, size);
}

class SoundFetchTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so the CA's file already has its path here.
  void SetUp() override { setenv("SSL_CERT_FILE", ca.cert_file().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  fs::path mud() const { return home.path() / "sounds" / "Dovetide"; }

  BytesResult fetch(const std::string& target, const std::string& name = "rain.ogg") {
    // The MUD host has to be this same address, since IP addresses must match exactly.
    return fetch_sound(server.url(target), "127.0.0.1", mud() / name, mud());
  }

  // Every file under the MUD folder, temporary ones included.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    // With an error code, a MUD folder that doesn't exist gives an empty list instead of an
    // exception, which the failure tests need because their folder may not have been made.
    std::error_code error;
    for (fs::recursive_directory_iterator it(mud(), error), end; !error && it != end; it.increment(error))
      if (!it->is_directory()) out.push_back(fs::relative(it->path(), mud()).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempFolder home;
  test::TestCa ca;
  // Needs `ca` built first, so it stays below it.
  test::HttpsTestServer server{ca};
};

TEST_F(SoundFetchTest, ASoundIsSavedAndAnswered) {
  server.answer("/sounds/weather/rain.ogg", {.body = kOgg});
  // The file's place comes from the name argument, not from the address, whose path has an extra
  // sounds/ in front.
  const BytesResult result = fetch("/sounds/weather/rain.ogg", "weather/rain.ogg");
  // The message is evaluated when the expectation fails, so the optional is dereferenced just when
  // it holds an error.
  EXPECT_FALSE(result.error.has_value()) << *result.error;
  EXPECT_EQ(result.bytes, kOgg);
  EXPECT_EQ(files(), std::vector<std::string>{"weather/rain.ogg"});
  std::ifstream saved(mud() / "weather" / "rain.ogg", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(saved), {}), kOgg);
}

TEST_F(SoundFetchTest, ANameWithBlanksDownloads) {
  // The request goes out with %20 for each blank, while the saved file keeps the blanks of its
  // name.
  server.answer("/rain%20on%20the%20roof.ogg", {.body = kOgg});
  const BytesResult result = fetch("/rain on the roof.ogg", "rain on the roof.ogg");
  EXPECT_FALSE(result.error.has_value()) << *result.error;
  EXPECT_EQ(files(), std::vector<std::string>{"rain on the roof.ogg"});
}

TEST_F(SoundFetchTest, AnExistingSoundIsReplacedWhole) {
  test::put_file(mud() / "rain.ogg", "old sound that is longer than the new one");
  server.answer("/rain.ogg", {.body = kOgg});
  EXPECT_EQ(fetch("/rain.ogg").bytes, kOgg);
  // The old text has 41 bytes and the new sound 8, so the size shows that no tail of the old one
  // remains.
  EXPECT_EQ(fs::file_size(mud() / "rain.ogg"), kOgg.size());
}

TEST_F(SoundFetchTest, FailuresGiveTheirTextsAndLeaveNothing) {
  struct Case {
    const char* target;
    CannedAnswer answer;
    std::string error;
  };
  const std::string over = "the sound is over 50 MB";
  // A 404 or 500 comes back as a failed download, while redirects, which are not followed, and 204
  // and 299 are named by their status. The two big bodies begin like Ogg and are one byte over the
  // limit, so size alone can refuse them, with or without a declared length.
  const Case cases[] = {
      {"/missing.ogg", {.status = 404}, "download failed (http status: 404)"},
      {"/broken.ogg", {.status = 500}, "download failed (http status: 500)"},
      {"/moved.ogg", {.status = 301, .headers = {"Location: /rain.ogg"}}, "the server answered 301 Moved Permanently"},
      {"/found.ogg", {.status = 302, .headers = {"Location: /rain.ogg"}}, "the server answered 302 Found"},
      {"/nothing.ogg", {.status = 204, .declare_length = false}, "the server answered 204 No Content"},
      {"/odd.ogg", {.status = 299}, "the server answered 299 <unknown status code>"},
      {"/page.ogg", {.body = {'<', 'h', 't', 'm', 'l', '>'}}, "what came back isn't an audio file"},
      {"/empty.ogg", {}, "what came back isn't an audio file"},
      {"/big.ogg", {.body = audio_of_size(kMaxSoundBytes + 1)}, over},
      {"/big-undeclared.ogg", {.body = audio_of_size(kMaxSoundBytes + 1), .declare_length = false}, over},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    server.answer(c.target, c.answer);
    EXPECT_EQ(fetch(c.target).error, c.error);
    // Checked after every row, so a leftover is pinned on the answer that caused it.
    EXPECT_TRUE(files().empty());
  }
}

TEST_F(SoundFetchTest, FiftyMegabytesExactlyAreAccepted) {
  const Bytes body = audio_of_size(kMaxSoundBytes);
  server.answer("/declared.ogg", {.body = body});
  server.answer("/undeclared.ogg", {.body = body, .declare_length = false});
  EXPECT_EQ(fetch("/declared.ogg", "a.ogg").bytes.size(), kMaxSoundBytes);
  EXPECT_EQ(fetch("/undeclared.ogg", "b.ogg").bytes.size(), kMaxSoundBytes);
  EXPECT_EQ(fs::file_size(mud() / "b.ogg"), kMaxSoundBytes);
}

TEST_F(SoundFetchTest, AFolderOfExactlyOneGigabyteStillDownloads) {
  // The sparse file is 10 bytes short of the limit and ten.ogg supplies those 10, so the folder
  // stands exactly at the limit and the download goes ahead.
  sparse_file(mud() / "old" / "huge.ogg", kMaxSoundFolderBytes - 10);
  test::put_file(mud() / "ten.ogg", "0123456789");
  server.answer("/rain.ogg", {.body = kOgg});
  EXPECT_FALSE(fetch("/rain.ogg").error.has_value());

  // Taking the new sound away returns the folder to the limit; the eleventh byte in ten.ogg then
  // puts it one over.
  fs::remove(mud() / "rain.ogg");
  test::put_file(mud() / "ten.ogg", "0123456789!");
  EXPECT_EQ(fetch("/rain.ogg").error, "this MUD's sound folder is over 1 GB, so nothing more is downloaded");
  EXPECT_FALSE(fs::exists(mud() / "rain.ogg"));
  // Just the first fetch reached the server; the second was refused beforehand.
  EXPECT_EQ(server.targets().size(), 1u);
}

TEST_F(SoundFetchTest, AddressChecksComeBeforeAnyRequest) {
  const std::string port = std::to_string(test::closed_port());
  EXPECT_EQ(fetch_sound("https://127.0.0.1\\@evil.example/x.ogg", "127.0.0.1", mud() / "x.ogg", mud()).error,
            "the sound's web address has no usable host");
  EXPECT_EQ(fetch_sound("https://localhost/x.ogg", "127.0.0.1", mud() / "x.ogg", mud()).error,
            "localhost isn't part of 127.0.0.1, so the sound wasn't downloaded");
  EXPECT_EQ(fetch_sound(server.url("/x.ogg"), "localhost", mud() / "x.ogg", mud()).error,
            "127.0.0.1 isn't part of localhost, so the sound wasn't downloaded");
  EXPECT_TRUE(server.targets().empty());
  // This address passes every check, so the failure comes from the connection itself.
  const BytesResult refused = fetch_sound("https://127.0.0.1:" + port + "/x.ogg", "127.0.0.1", mud() / "x.ogg", mud());
  ASSERT_TRUE(refused.error.has_value());
  // The rest of the text comes from the network layer, so just the beginning is compared.
  EXPECT_TRUE(refused.error->starts_with("download failed (")) << *refused.error;
}

TEST_F(SoundFetchTest, ASaveThatFailsRemovesItsTemporaryFile) {
  // A folder that bears the sound's name and isn't empty lets the download succeed but blocks the
  // final move. files() leaves folders out, so anything it listed afterwards would be a leftover
  // temporary file.
  fs::create_directories(mud() / "rain.ogg" / "in-the-way");
  server.answer("/rain.ogg", {.body = kOgg});
  const BytesResult result = fetch("/rain.ogg");
  EXPECT_EQ(result.error, "Is a directory (os error 21)");
  EXPECT_TRUE(result.bytes.empty());
  EXPECT_TRUE(files().empty());

  // A file where a sub-folder should be.
  test::put_file(mud() / "weather", "not a folder");
  server.answer("/w.ogg", {.body = kOgg});
  EXPECT_EQ(fetch("/w.ogg", "weather/w.ogg").error, "Not a directory (os error 20)");
}

TEST(LooksLikeAudio, Signatures) {
  // Strings with NULs are given their length, as they would otherwise end at the first one. "ftyp"
  // is a literal of its own because its f would be read as another hex digit of \x20.
  const std::pair<std::string, bool> cases[] = {
      {"OggS", true},
      {"Ogg", false},
      {"ID3", true},
      {"ID", false},
      {"fLaC", true},
      {"fLa", false},
      {std::string("RIFF\0\0\0\0WAVE", 12), true},
      {std::string("RIFF\0\0\0\0WAV", 11), false},
      {std::string("RIFF\0\0\0\0AVI ", 12), false},
      {std::string("\0\0\0\x20"
                   "ftyp",
                   8),
       true},
      {std::string("\0\0\0\x20"
                   "fty",
                   7),
       false},
      {"\xff\xfb", true},
      {"\xff\xe0", true},
      {"\xff\xdf", false},
      {"\xff", false},
      {"", false},
      {"<!DOCTYPE html>", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(looks_like_audio(Bytes(text.begin(), text.end())), expected) << text;
}

}  // namespace
}  // namespace qm
