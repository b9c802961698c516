#include "secrets/credentials.h"

#include <cstdint>
#include <string_view>

namespace qm {
namespace {

constexpr const char* kUnreachable = "Couldn't access platform secure storage: ";
constexpr const char* kFailed = "Platform secure storage failure: ";

std::string length_text(std::string_view attribute, std::size_t limit) {
  return "Attribute '" + std::string(attribute) + "' is longer than platform limit of " + std::to_string(limit) +
         " chars";
}

std::string failure_text(const StoreFailure& failure) {
  return (failure.unreachable ? kUnreachable : kFailed) + failure.message;
}

std::optional<std::string> failure_text(const std::optional<StoreFailure>& failure) {
  if (!failure) return std::nullopt;
  return failure_text(*failure);
}

std::optional<std::string> check_account(const std::string& account) {
  if (account.size() > kAccountLimit) return length_text("user", kAccountLimit);
  return std::nullopt;
}

// Bytes the text takes as UTF-16: two per character, four outside the basic multilingual plane.
// The text is valid UTF-8, as every text read from the page's JSON is.
std::size_t utf16_bytes(std::string_view text) {
  std::size_t bytes = 0;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0xF0) bytes += 4;
    else if ((byte & 0xC0) != 0x80) bytes += 2;
  }
  return bytes;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

Credentials::Credentials(SecretStore& store, std::string service) : store_(store), service_(std::move(service)) {}

PasswordRead Credentials::get_secret(const std::string& account) const {
  if (auto error = check_account(account)) return {std::nullopt, std::move(error)};
  StoredSecret stored = store_.lookup(key(account));
  if (stored.failure) return {std::nullopt, failure_text(*stored.failure)};
  if (stored.bytes && !valid_utf8(*stored.bytes)) return {std::nullopt, kNotUtf8};
  return {std::move(stored.bytes), std::nullopt};
}

std::optional<std::string> Credentials::set_secret(const std::string& account, const std::string& password) const {
  if (auto error = check_account(account)) return error;
  if (utf16_bytes(password) > kPasswordUtf16Limit) return length_text("password encoded as UTF-16", kPasswordUtf16Limit);
  return failure_text(store_.store(key(account), account + "." + service_, password));
}

std::optional<std::string> Credentials::delete_secret(const std::string& account) const {
  if (auto error = check_account(account)) return error;
  return failure_text(store_.clear(key(account)));
}

}  // namespace qm
