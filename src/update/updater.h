#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "update/feed.h"
#include "update/installer.h"
#include "update/outcome.h"
#include "update/update_state.h"

namespace qm {

inline constexpr std::size_t kPackageLimit = 157'286'400;

// What a build decides about updating itself.
struct UpdateSettings {
  std::string running_version;
  std::string base_url;                // the feed is base_url + "latest.json"; packages come from under it
  std::string public_key;              // Base64 of the minisign public-key file; blank turns updates off
  std::vector<std::string> installer;  // the package's path is added as the last argument
  std::filesystem::path root;          // the updates folder
};

using Download = std::function<Outcome<Bytes>(const std::string& address, std::size_t limit)>;

// The newer version a check found, as the page is told of it.
struct UpdateOffer {
  std::string version;
  std::string notes;
};

// The updater's three jobs. Each runs to its end on the calling thread (the check and the
// download block on the network); only the installer is waited for on a thread of its own.
class Updater {
 public:
  Updater(UpdateSettings settings, std::shared_ptr<UpdateState> state, Download download);

  bool enabled() const;
  // Nothing when the feed offers nothing newer.
  Outcome<std::optional<UpdateOffer>> check();
  // Saves and verifies the offered package, or reuses a saved one of that version.
  std::optional<std::string> download();
  // Checks the downloaded package again and hands exactly those bytes to the installer;
  // `ended` hears how it went. Answers at once when it cannot start.
  std::optional<std::string> install(std::function<void(std::optional<std::string> failure)> ended);
  // Clears what earlier runs left behind: install copies and packages not newer than this version.
  void prune() const;

 private:
  std::optional<std::string> verify(const Bytes& bytes, const std::string& signature, const std::string& version) const;
  std::optional<std::filesystem::path> reusable(const PendingUpdate& offer) const;

  UpdateSettings settings_;
  std::shared_ptr<UpdateState> state_;
  Download download_;
  std::atomic<bool> installing_{false};
  // Held while saved packages are looked at, written or removed (never across the network), so
  // one download never removes a package another has just saved or is saving.
  mutable std::mutex files_lock_;
};

}  // namespace qm
