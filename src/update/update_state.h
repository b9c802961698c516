#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace qm {

// The newer version the last check found: where its package is and its minisign signature (Base64).
struct PendingUpdate {
  std::string version;
  std::string url;
  std::string signature;
};

// A package saved after its signature was checked.
struct DownloadedUpdate {
  std::filesystem::path path;
  std::string version;
  std::string signature;
};

// The updater's state for the life of the process. Each field has its own lock, held only
// to copy or replace the value and never together with the other, so there is no lock order.
class UpdateState {
 public:
  std::optional<PendingUpdate> offer() const {
    std::lock_guard hold(offer_lock_);
    return offer_;
  }
  void set_offer(PendingUpdate offer) {
    std::lock_guard hold(offer_lock_);
    offer_ = std::move(offer);
  }
  std::optional<DownloadedUpdate> downloaded() const {
    std::lock_guard hold(downloaded_lock_);
    return downloaded_;
  }
  void set_downloaded(DownloadedUpdate downloaded) {
    std::lock_guard hold(downloaded_lock_);
    downloaded_ = std::move(downloaded);
  }

 private:
  mutable std::mutex offer_lock_;
  std::optional<PendingUpdate> offer_;
  mutable std::mutex downloaded_lock_;
  std::optional<DownloadedUpdate> downloaded_;
};

}  // namespace qm
