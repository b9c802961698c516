#pragma once

#include <string>

#include "secrets/secret_store.h"

namespace qm::platform {

// The Secret Service (gnome-keyring, KWallet …) over the session bus, through
// libsecret: one item per key in the default collection, with the attributes
// "service" and "account" under this program's schema name, so a store replaces
// the key's item rather than adding a second one.
class SecretServiceStore final : public SecretStore {
 public:
  // `schema_name` marks the items this program stores.
  explicit SecretServiceStore(std::string schema_name);

  StoredSecret lookup(const SecretKey& key) override;
  std::optional<StoreFailure> store(const SecretKey& key, const std::string& label, const std::string& bytes) override;
  std::optional<StoreFailure> clear(const SecretKey& key) override;

 private:
  std::string schema_name_;
};

}  // namespace qm::platform
