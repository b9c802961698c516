#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "secrets/secret_store.h"

namespace qm {

// Bounds of the credential store the saved passwords were first kept in; kept so
// that a password saved on one system fits on every other.
inline constexpr std::size_t kAccountLimit = 513;          // bytes of UTF-8
inline constexpr std::size_t kPasswordUtf16Limit = 2'560;  // bytes of UTF-16

inline constexpr const char* kNotUtf8 = "Data is not UTF-8 encoded";

// A password read back: the text, none when nothing is stored, or the error text.
struct PasswordRead {
  std::optional<std::string> password;
  std::optional<std::string> error;
};

// The saved passwords of one service, one per account, in `store`.
class Credentials {
 public:
  Credentials(SecretStore& store, std::string service);

  PasswordRead get_secret(const std::string& account) const;
  std::optional<std::string> set_secret(const std::string& account, const std::string& password) const;
  std::optional<std::string> delete_secret(const std::string& account) const;

 private:
  SecretKey key(const std::string& account) const { return {service_, account}; }

  SecretStore& store_;
  std::string service_;
};

}  // namespace qm
