/*
 * Runs an Updater through check, download and install against scripted server answers, a scratch
 * cache folder and small shell scripts that act as the installer. Outcomes are read from the
 * returned texts, the shared UpdateState, the list of requests and the files left on disk. The
 * calls build on each other: a download needs an offer, from check() or set_offer(), and an
 * install needs a finished download. The running version is 0.9.21 and the main fixture signature
 * names the 0.9.22 package, so an offer of 0.9.22 can be both newer and correctly signed.
 */
#include "update/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>

#include "update/test_fixtures.h"
#include "update/update_files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::fixture_bytes;
using test::ScratchDir;
using test::signature_of;
using test::test_key;

constexpr const char* kBase = "https://updates.example.org/quillmere/";
constexpr const char* kPackageUrl = "https://updates.example.org/quillmere/quillmere_0.9.22_amd64.deb";

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The update server below the HTTPS client: answers by address and counts what was asked.
struct FakeServer {
  std::map<std::string, Outcome<Bytes>> answers;
  // Each entry is the address, a space and the byte limit, so one string comparison checks both.
  std::vector<std::string> asked;

  // The returned function keeps a pointer to this server, so the server must stay in place for as
  // long as an updater may call it. Answers are looked up at call time, which lets a test change
  // them after the updater was built.
  Download download() {
    return [this](const std::string& address, std::size_t limit) -> Outcome<Bytes> {
      // Recorded before the lookup, so a request that ends in an error is listed too.
      asked.push_back(address + " " + std::to_string(limit));
      const auto found = answers.find(address);
      return found == answers.end() ? Outcome<Bytes>(UpdateError{"couldn't reach the update server (http status: 404)"})
                                    : found->second;
    };
  }

  // Sets both the manifest and the package, undoing any earlier answer at either address. The
  // signature and package address are the same for every version, so only an offer of 0.9.22
  // matches what was signed. Both arguments are pasted into the JSON unescaped and must hold no
  // quotes or backslashes.
  void offer(std::string_view version, std::string_view notes = "") {
    answers[std::string(kBase) + "latest.json"] =
        bytes_of(R"({"version": ")" + std::string(version) + R"(", "notes": ")" + std::string(notes) +
                 R"(", "platforms": {"linux-x86_64-deb": {"url": ")" + kPackageUrl + R"(", "signature": ")" +
                 signature_of("payload.minisig") + R"("}}})");
    answers[kPackageUrl] = fixture_bytes("payload.bin");
  }
};

// A stand-in installer: records its arguments and the bytes it was given, then exits with `code`.
fs::path installer_script(const fs::path& dir, int code) {
  const fs::path script = dir / ("installer-" + std::to_string(code) + ".sh");
  // The stream is a temporary, closed at the end of this statement, so the script is complete
  // before it can be run. It copies the package because the file it is given is expected to be
  // gone once it ends.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo \"$#\" > '" << (dir / "argc").string() << "'\n"
                        << "cp \"$1\" '" << (dir / "installed.deb").string() << "'\n"
                        << "echo \"$1\" > '" << (dir / "argument").string() << "'\n"
                        << (code ? "echo 'E: Could not get lock /var/lib/dpkg/lock-frontend' >&2\n" : "") << "exit "
                        << code << "\n";
  // A file written through a stream isn't executable, so the owner's execute right has to be
  // added.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// A test declares its updater after the rig, so the updater is destroyed first, while the server
// and folders it uses still exist.
struct Rig {
  ScratchDir scratch;
  FakeServer server;
  std::shared_ptr<UpdateState> state = std::make_shared<UpdateState>();

  fs::path root() const { return scratch.path / "cache" / "quillmere" / "updates"; }

  // Each updater takes the state held by the rig at that moment. Putting a new state in the rig
  // and calling this again acts as a later run of the program over the same folder.
  std::unique_ptr<Updater> updater(std::string key = test_key(), int installer_code = 0) {
    return std::make_unique<Updater>(
        UpdateSettings{
            "0.9.21", kBase, std::move(key), {installer_script(scratch.path, installer_code).string()}, root()},
        state, server.download());
  }
};

// Keeps the two ways to fail apart: a refusal comes back from install() at once and gets the
// prefix "not started: ", while a failure of the running installer arrives through the callback
// and is returned as it is. Nothing means the installer succeeded.
std::optional<std::string> install_and_wait(Updater& updater) {
  std::promise<std::optional<std::string>> ended;
  auto result = ended.get_future();
  if (auto refused = updater.install([&ended](std::optional<std::string> failure) { ended.set_value(failure); }))
    return "not started: " + *refused;
  if (result.wait_for(10s) != std::future_status::ready) return "the installer never ended";
  return result.get();
}

// The server has a newer version ready, so the empty answer and the empty request list show that a
// key of white space alone stops the check before it asks anything.
TEST(Updater, ABlankKeyChecksNothing) {
  Rig rig;
  rig.server.offer("0.9.22");
  const auto updater = rig.updater(" \n\t");
  EXPECT_FALSE(updater->enabled());
  const auto checked = updater->check();
  // An error must be ruled out first: std::get throws when the outcome holds the error instead of
  // the optional offer.
  ASSERT_FALSE(failure(checked));
  EXPECT_FALSE(std::get<std::optional<UpdateOffer>>(checked));
  EXPECT_TRUE(rig.server.asked.empty());
}

TEST(Updater, ACheckRemembersANewerOfferUntilANewerOneReplacesIt) {
  Rig rig;
  const auto updater = rig.updater();
  EXPECT_EQ(updater->download(), "no update to download");

  rig.server.offer("0.9.22", "Faster maps.");
  const auto first = updater->check();
  ASSERT_FALSE(failure(first));
  const auto offer = std::get<std::optional<UpdateOffer>>(first);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.9.22");
  EXPECT_EQ(offer->notes, "Faster maps.");
  // The check fetches the manifest alone, with a limit of 64 KiB (65536 bytes); the package waits
  // for download().
  EXPECT_EQ(rig.server.asked, std::vector<std::string>{std::string(kBase) + "latest.json 65536"});

  // Nothing newer later: null, and the earlier offer stays downloadable.
  rig.server.offer("0.9.21");
  // 0.9.21 equals the running version, and an equal version is not newer.
  EXPECT_FALSE(std::get<std::optional<UpdateOffer>>(updater->check()));
  EXPECT_EQ(rig.state->offer()->version, "0.9.22");

  // A failed check changes nothing either.
  rig.server.answers.clear();
  const auto failed = updater->check();
  ASSERT_TRUE(failure(failed));
  EXPECT_EQ(failure(failed)->text, "couldn't reach the update server (http status: 404)");
  EXPECT_EQ(rig.state->offer()->version, "0.9.22");
}

TEST(Updater, ADownloadIsVerifiedAndSavedPrivately) {
  Rig rig;
  const auto updater = rig.updater();
  rig.server.offer("0.9.22");
  ASSERT_FALSE(failure(updater->check()));
  ASSERT_EQ(updater->download(), std::nullopt);
  // The package limit is 150 MiB: 150 * 1024 * 1024 = 157286400 bytes.
  EXPECT_EQ(rig.server.asked.back(), std::string(kPackageUrl) + " 157286400");
  const auto saved = rig.state->downloaded();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->version, "0.9.22");
  EXPECT_EQ(saved->path.filename(), "quillmere_0.9.22_amd64.deb");
  // The package lies in a folder of its own directly below the root, so two steps up from the file
  // lead back to the root.
  EXPECT_EQ(saved->path.parent_path().parent_path(), rig.root());
  EXPECT_EQ(bytes_of(text_of(saved->path)), fixture_bytes("payload.bin"));
  struct stat info;
  ASSERT_EQ(stat(saved->path.c_str(), &info), 0);
  // The mask drops the file type bits; 0600 lets the owner read and write and gives nobody else
  // access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Updater, ADownloadThatFailsItsChecksSavesNothing) {
  Rig rig;
  const auto updater = rig.updater();
  rig.server.offer("0.9.22");
  ASSERT_FALSE(failure(updater->check()));
  Bytes tampered = fixture_bytes("payload.bin");
  // Flipping one bit keeps the length the same, so the signature is what has to catch the change.
  tampered[0] ^= 1;
  rig.server.answers[kPackageUrl] = tampered;
  EXPECT_EQ(updater->download(), "the update isn't signed by us, so it wasn't installed");
  // An error from the fetch itself is expected to reach the caller word for word.
  rig.server.answers[kPackageUrl] = UpdateError{"the download was bigger than an update should be"};
  EXPECT_EQ(updater->download(), "the download was bigger than an update should be");
  EXPECT_FALSE(rig.state->downloaded());
  EXPECT_TRUE(saved_packages(rig.root(), "0.9.22").empty());

  // An offer that is not newer is refused before anything is fetched.
  rig.state->set_offer({"0.9.21", kPackageUrl, signature_of("payload.minisig")});
  // Forgets the requests made above, so the list covers the last download alone.
  rig.server.asked.clear();
  EXPECT_EQ(updater->download(), "the update isn't newer than this version");
  EXPECT_TRUE(rig.server.asked.empty());
}

TEST(Updater, OfTwoDownloadsAtOnceTheLaterToFinishIsKeptWhole) {
  // Enough rounds for the two saves to overlap in every order.
  constexpr int kRounds = 20;
  const Bytes package = fixture_bytes("payload.bin");
  for (int round = 0; round < kRounds; ++round) {
    Rig rig;
    // Each fetch waits for the other, so both downloads save at once.
    std::mutex lock;
    std::condition_variable met;
    int fetching = 0;
    // The installer command is left empty because this test never installs.
    Updater updater(UpdateSettings{"0.9.21", kBase, test_key(), {}, rig.root()}, rig.state,
                    [&](const std::string&, std::size_t) -> Outcome<Bytes> {
                      std::unique_lock hold(lock);
                      ++fetching;
                      met.notify_all();
                      // Holds each fetch until the other has arrived. The test relies on both
                      // downloads fetching: if one didn't, the other would wait here without end.
                      met.wait(hold, [&] { return fetching == 2; });
                      return package;
                    });
    rig.state->set_offer({"0.9.22", kPackageUrl, signature_of("payload.minisig")});
    // The async policy is needed: a deferred call would only start inside get(), and the first
    // download would then wait for a second that hasn't begun.
    auto first = std::async(std::launch::async, [&] { return updater.download(); });
    auto second = std::async(std::launch::async, [&] { return updater.download(); });
    EXPECT_EQ(first.get(), std::nullopt) << round;
    EXPECT_EQ(second.get(), std::nullopt) << round;
    const auto kept = rig.state->downloaded();
    ASSERT_TRUE(kept) << round;
    EXPECT_EQ(bytes_of(text_of(kept->path)), package) << round;
    // Exactly one package may remain, and it must be the one the state points to; the other
    // download's copy has to be gone.
    EXPECT_EQ(saved_packages(rig.root(), "0.9.22"), std::vector<fs::path>{kept->path}) << round;
  }
}

TEST(Updater, ALaterRunReusesTheVerifiedPackageAndDropsOlderOnes) {
  Rig rig;
  rig.server.offer("0.9.22");
  {
    const auto first_run = rig.updater();
    ASSERT_FALSE(failure(first_run->check()));
    ASSERT_EQ(first_run->download(), std::nullopt);
  }
  const fs::path first_path = rig.state->downloaded()->path;
  const fs::path stale = rig.root() / "quillmere-update-0000000000000001";
  // This creates one level only, and works because the first download already made the root.
  fs::create_directory(stale);
  std::ofstream(stale / "quillmere_0.9.20_amd64.deb") << "old";

  // An empty state has no offer and no download, so the check must run again and any reuse has to
  // come from the files on disk.
  rig.state = std::make_shared<UpdateState>();
  const auto next_run = rig.updater();
  ASSERT_FALSE(failure(next_run->check()));
  // Drops the manifest request of the check, so an empty list afterwards proves the package wasn't
  // fetched again.
  rig.server.asked.clear();
  ASSERT_EQ(next_run->download(), std::nullopt);
  EXPECT_TRUE(rig.server.asked.empty());
  EXPECT_EQ(rig.state->downloaded()->path, first_path);
  EXPECT_FALSE(fs::exists(stale));

  // A saved package that no longer verifies is removed and fetched again.
  std::ofstream(first_path, std::ios::trunc) << "changed";
  ASSERT_EQ(next_run->download(), std::nullopt);
  EXPECT_EQ(rig.server.asked, std::vector<std::string>{std::string(kPackageUrl) + " 157286400"});
  // The fresh copy goes to a new folder, and the old folder is removed along with the changed
  // file.
  EXPECT_NE(rig.state->downloaded()->path, first_path);
  EXPECT_FALSE(fs::exists(first_path.parent_path()));
}

TEST(Updater, InstallingHandsTheVerifiedBytesToTheInstallerAndWaitsForIt) {
  Rig rig;
  const auto updater = rig.updater();
  EXPECT_EQ(install_and_wait(*updater), "not started: the update hasn't downloaded yet");
  rig.server.offer("0.9.22");
  ASSERT_FALSE(failure(updater->check()));
  ASSERT_EQ(updater->download(), std::nullopt);

  EXPECT_EQ(install_and_wait(*updater), std::nullopt);
  // The script writes its argument count, so the package path was the only argument; the line
  // break comes from echo.
  EXPECT_EQ(text_of(rig.scratch.path / "argc"), "1\n");
  EXPECT_EQ(bytes_of(text_of(rig.scratch.path / "installed.deb")), fixture_bytes("payload.bin"));
  // The installer got a copy in a folder of its own, gone once it ended.
  const fs::path given =
      text_of(rig.scratch.path / "argument").substr(0, text_of(rig.scratch.path / "argument").size() - 1);
  EXPECT_EQ(given.filename(), "quillmere_0.9.22_amd64.deb");
  EXPECT_TRUE(given.parent_path().filename().string().starts_with("quillmere-install-"));
  EXPECT_FALSE(fs::exists(given.parent_path()));
  // The installer's copy is temporary, but the downloaded package stays, which lets an install be
  // repeated.
  EXPECT_TRUE(fs::exists(rig.state->downloaded()->path));
}

TEST(Updater, AFailedInstallerIsReportedWithItsLastWords) {
  Rig rig;
  // This script writes one line to stderr and exits with 1; that line is expected in parentheses
  // in the reported text.
  const auto updater = rig.updater(test_key(), 1);
  rig.server.offer("0.9.22");
  ASSERT_FALSE(failure(updater->check()));
  ASSERT_EQ(updater->download(), std::nullopt);
  EXPECT_EQ(install_and_wait(*updater),
            "couldn't install the update (E: Could not get lock /var/lib/dpkg/lock-frontend)");
  // It can be tried again.
  EXPECT_EQ(install_and_wait(*updater),
            "couldn't install the update (E: Could not get lock /var/lib/dpkg/lock-frontend)");

  // Shares the state that already holds the download, so the missing program is the only thing
  // wrong. The failure comes from install() itself, hence the prefix.
  const auto missing = std::make_unique<Updater>(
      UpdateSettings{"0.9.21", kBase, test_key(), {(rig.scratch.path / "no-such-installer").string()}, rig.root()},
      rig.state, rig.server.download());
  EXPECT_EQ(install_and_wait(*missing),
            "not started: couldn't start the installer (No such file or directory (os error 2))");
}

TEST(Updater, APackageReplacedAfterItsDownloadIsNeverInstalled) {
  Rig rig;
  const auto updater = rig.updater();
  rig.server.offer("0.9.22");
  ASSERT_FALSE(failure(updater->check()));
  ASSERT_EQ(updater->download(), std::nullopt);
  const fs::path saved = rig.state->downloaded()->path;

  fs::remove(saved);
  std::ofstream(saved) << "A stand-in for an update package!\n";
  // Sets the same 0600 mode a real download has, so the refusal must come from the content and not
  // from the rights.
  fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(install_and_wait(*updater), "not started: the update isn't signed by us, so it wasn't installed");

  // Nor one made writable for others, or swapped for a link to the genuine bytes.
  fs::remove(saved);
  std::ofstream(saved, std::ios::binary) << text_of(std::string(QM_UPDATE_FIXTURES) + "/payload.bin");
  // The bytes are genuine here, so only the write right for others can cause the refusal.
  fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
  EXPECT_EQ(install_and_wait(*updater),
            "not started: couldn't read the update (the file isn't the user's own, or others may change it)");
  fs::remove(saved);
  // The link leads to genuine bytes, so the refusal is about the link itself; error 40 is ELOOP on
  // Linux.
  fs::create_symlink(std::string(QM_UPDATE_FIXTURES) + "/payload.bin", saved);
  EXPECT_EQ(install_and_wait(*updater),
            "not started: couldn't read the update (Too many levels of symbolic links (os error 40))");
  // Writing this file is the script's first act, so its absence shows that none of the three
  // attempts started the installer.
  EXPECT_FALSE(fs::exists(rig.scratch.path / "argc"));
}

}  // namespace
}  // namespace qm
