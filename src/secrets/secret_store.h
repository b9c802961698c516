#pragma once

#include <optional>
#include <string>

namespace qm {

// What names one stored secret: the service it belongs to and the account within it.
struct SecretKey {
  std::string service;
  std::string account;
};

// A failure of the store: `unreachable` when the store itself could not be reached,
// else the store refused or failed the operation. `message` is the store's own text.
struct StoreFailure {
  bool unreachable;
  std::string message;
};

// A secret read back: its bytes, none when nothing is stored, or the failure.
struct StoredSecret {
  std::optional<std::string> bytes;
  std::optional<StoreFailure> failure;
};

// The system's credential store, one secret per key. Calls may block for as long
// as the store takes (a locked store may wait for the user).
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual StoredSecret lookup(const SecretKey& key) = 0;
  // Creates the secret or replaces the one stored under the same key.
  virtual std::optional<StoreFailure> store(const SecretKey& key, const std::string& label,
                                            const std::string& bytes) = 0;
  // Removing a key that holds nothing succeeds.
  virtual std::optional<StoreFailure> clear(const SecretKey& key) = 0;
};

}  // namespace qm
