/*
 * Finds, fetches and installs a newer version in three separate calls linked by UpdateState. check
 * stores an offer, download turns it into a verified file on disk, and install verifies that file
 * again and passes a private copy to the installer. files_lock_ guards the saved packages, and
 * installing_ lets one installation run at a time. Functions that return an optional string give
 * nothing on success and the cause on failure.
 */
#include "update/updater.h"

#include "lib/unicode_text.h"
#include "update/update_files.h"
#include "update/verify.h"
#include "update/version.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

// free_update_dir and write_new_file return the bare cause; this adds the wording
// prepare_update_root already uses.
std::string save_failed(const std::string& cause) { return "couldn't save the update (" + cause + ")"; }

}  // namespace

Updater::Updater(UpdateSettings settings, std::shared_ptr<UpdateState> state, Download download)
    : settings_(std::move(settings)), state_(std::move(state)), download_(std::move(download)) {}

bool Updater::enabled() const { return !trim_space(settings_.public_key).empty(); }

Outcome<std::optional<UpdateOffer>> Updater::check() {
  if (!enabled()) return std::nullopt;
  const auto bytes = download_(settings_.base_url + kFeedFile, kFeedLimit);
  if (const auto* failed = failure(bytes)) return *failed;
  const auto entry = parse_feed(std::get<Bytes>(bytes), settings_.base_url);
  if (const auto* failed = failure(entry)) return *failed;
  const auto& feed = std::get<FeedEntry>(entry);
  if (!is_newer(feed.version, settings_.running_version)) return std::nullopt;
  // Only a newer version replaces the stored offer; a check that fails or finds nothing newer
  // leaves an earlier one in place.
  state_->set_offer({feed.version, feed.url, feed.signature});
  return UpdateOffer{feed.version, feed.notes};
}

std::optional<std::string> Updater::verify(const Bytes& bytes, const std::string& signature,
                                           const std::string& version) const {
  return verify_update(bytes, signature, version, settings_.public_key);
}

// A package of the offered version saved by an earlier run, when it still verifies; one that
// does not is removed.
std::optional<fs::path> Updater::reusable(const PendingUpdate& offer) const {
  for (const auto& path : saved_packages(settings_.root, offer.version)) {
    const auto bytes = read_own_file(path, kPackageLimit);
    // An empty result from verify means the bytes passed, hence the negation.
    if (!failure(bytes) && !verify(std::get<Bytes>(bytes), offer.signature, offer.version)) return path;
    std::error_code error;
    // The whole folder goes, since it was made for this one package; a file that couldn't be read
    // is treated the same way.
    fs::remove_all(path.parent_path(), error);
  }
  return std::nullopt;
}

std::optional<std::string> Updater::download() {
  const auto offer = state_->offer();
  if (!offer) return "no update to download";
  if (!is_newer(offer->version, settings_.running_version)) return "the update isn't newer than this version";
  if (auto failed = prepare_update_root(settings_.root)) return failed;
  // `path` becomes the download and every other saved package goes: of two downloads at once, the
  // later to finish is kept.
  const auto keep = [&](const fs::path& path) {
    // Callers must hold files_lock_, so that install never sees the old path after its file has
    // gone. The folder is passed, not the file, because remove_downloads compares folders.
    remove_downloads(settings_.root, path.parent_path());
    state_->set_downloaded({path, offer->version, offer->signature});
  };
  {
    const std::lock_guard hold(files_lock_);
    if (const auto path = reusable(*offer)) {
      keep(*path);
      return std::nullopt;
    }
  }
  const auto bytes = download_(offer->url, kPackageLimit);
  if (const auto* failed = failure(bytes)) return failed->text;
  // Comes before any folder is made, so a refused package leaves nothing on disk.
  if (auto refused = verify(std::get<Bytes>(bytes), offer->signature, offer->version)) return refused;
  const std::lock_guard hold(files_lock_);
  const auto dir = free_update_dir(settings_.root, kDownloadPrefix);
  if (const auto* failed = failure(dir)) return save_failed(failed->text);
  const fs::path path = std::get<fs::path>(dir) / package_name(offer->version);
  if (auto failed = write_new_file(path, std::get<Bytes>(bytes))) return save_failed(*failed);
  keep(path);
  return std::nullopt;
}

std::optional<std::string> Updater::install(std::function<void(std::optional<std::string>)> ended) {
  // A download that finishes meanwhile removes the package taken here only after it is read.
  std::unique_lock files(files_lock_);
  // Read under the lock, so the path still names a file that no other download has removed.
  const auto downloaded = state_->downloaded();
  if (!downloaded) return "the update hasn't downloaded yet";
  // Sets the flag and reads its old value in one step, so of two calls at once only one goes on.
  // From here each failure must leave through refuse, or later installs would stay blocked.
  if (installing_.exchange(true)) return "the update is already being installed";
  const auto refuse = [this](std::string text) {
    installing_ = false;
    return std::optional<std::string>(std::move(text));
  };
  // Read once through one descriptor; the bytes checked are the bytes installed.
  auto bytes = read_own_file(downloaded->path, kPackageLimit);
  // The bytes are in memory now, so a download may replace the file while they are verified and
  // copied.
  files.unlock();
  if (const auto* failed = failure(bytes)) return refuse(failed->text);
  if (auto refused = verify(std::get<Bytes>(bytes), downloaded->signature, downloaded->version))
    return refuse(*refused);
  // The install prefix keeps the copy out of reach of remove_downloads, which a download may call
  // while the installer runs.
  const auto dir = free_update_dir(settings_.root, kInstallPrefix);
  if (const auto* failed = failure(dir)) return refuse("couldn't start the installer (" + failed->text + ")");
  const fs::path copy = std::get<fs::path>(dir) / package_name(downloaded->version);
  const auto start_failed = [&](const std::string& cause) {
    std::error_code error;
    fs::remove_all(copy.parent_path(), error);
    return refuse("couldn't start the installer (" + cause + ")");
  };
  if (auto failed = write_new_file(copy, std::get<Bytes>(bytes))) return start_failed(*failed);
  // Lets go of up to 157,286,400 bytes before the installer starts.
  bytes = Bytes();
  // The callback runs on the installer's watching thread and uses this object, which must
  // therefore outlive the installation.
  const auto started =
      start_installer(settings_.installer, copy, [this, copy, ended](std::optional<std::string> failure) {
        std::error_code error;
        fs::remove_all(copy.parent_path(), error);
        // Cleared before `ended` is called, so a new install can be started from there.
        installing_ = false;
        ended(failure ? std::optional<std::string>("couldn't install the update (" + *failure + ")") : std::nullopt);
      });
  // A cause here means the callback above won't run, so the copy and the flag are cleared on this
  // path instead.
  if (started) return start_failed(*started);
  return std::nullopt;
}

void Updater::prune() const {
  const std::lock_guard hold(files_lock_);
  prune_update_folders(settings_.root, settings_.running_version);
}

}  // namespace qm
