/*
 * Checks the size limits and turns what the store reports into a value or an error text for the
 * caller. Each operation measures the account first, and a write measures the password too, so an
 * oversized input gets its error before the store is called. Bytes read back must pass a UTF-8
 * check before they leave as a password. In the results, an error of nullopt means the operation
 * succeeded.
 */
#include "secrets/credentials.h"

#include <cstdint>
#include <string_view>

#include "secrets/secret_text.h"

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

// No failure maps to no error text, so set_secret and delete_secret can return the store's result
// through this directly.
std::optional<std::string> failure_text(const std::optional<StoreFailure>& failure) {
  if (!failure) return std::nullopt;
  return failure_text(*failure);
}

std::optional<std::string> check_account(const std::string& account) {
  if (account.size() > kAccountLimit) return length_text("user", kAccountLimit);
  return std::nullopt;
}

std::uint8_t byte_at(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

// Bytes the text takes as UTF-16: two per character, four outside the basic multilingual plane.
// The text is valid UTF-8, as every text read from the page's JSON is.
std::size_t utf16_bytes(std::string_view text) {
  // Continuation bytes (0x80 to 0xBF) add nothing, so each character is counted once, at its lead
  // byte: "€" (E2 82 AC) gives 2 and "😀" (F0 9F 98 80) gives 4.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = byte_at(text, i);
    if (byte >= 0xF0) {
      bytes += 4;
    } else if ((byte & 0xC0) != 0x80) {
      bytes += 2;
    }
  }
  return bytes;
}

// The length of the sequence a UTF-8 lead byte starts (0: no lead byte) and the range of its
// second byte, which rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;
};

Lead lead_of(std::uint8_t byte) {
  if (byte < 0x80) return {1};
  // 0x80 to 0xBF can't start a sequence, and C0 and C1 could only start overlong two-byte forms.
  if (byte < 0xC2) return {0};
  if (byte < 0xE0) return {2};
  if (byte == 0xE0) return {3, 0xA0};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte < 0xF0) return {3};
  if (byte == 0xF0) return {4, 0x90};
  if (byte < 0xF4) return {4};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0};
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Lead lead = lead_of(byte_at(text, i));
    // Checked before any later byte is read, so a sequence cut off by the end, such as E2 82, is
    // refused without reading past the text.
    if (lead.length == 0 || i + lead.length > text.size()) return false;
    for (std::size_t k = 1; k < lead.length; ++k) {
      const std::uint8_t byte = byte_at(text, i + k);
      // Only the second byte has the narrowed range: ED A0 80 fails because A0 is above ED's high
      // of 9F.
      if (byte < (k == 1 ? lead.low : 0x80) || byte > (k == 1 ? lead.high : 0xBF)) return false;
    }
    i += lead.length;
  }
  return true;
}

}  // namespace

Credentials::Credentials(SecretStore& store, std::string service) : store_(store), service_(std::move(service)) {}

PasswordRead Credentials::get_secret(const std::string& account) const {
  if (auto error = check_account(account)) return {std::nullopt, std::move(error)};
  StoredSecret stored = store_.lookup(key(account));
  if (stored.failure) return {std::nullopt, failure_text(*stored.failure)};
  if (stored.bytes && !valid_utf8(*stored.bytes)) {
    // Bytes that aren't text may still be a secret, so they are zeroed before `stored` frees them.
    SecretText::wipe(*stored.bytes);
    return {std::nullopt, kNotUtf8};
  }
  return {std::move(stored.bytes), std::nullopt};
}

std::optional<std::string> Credentials::set_secret(const std::string& account, const std::string& password) const {
  if (auto error = check_account(account)) return error;
  if (utf16_bytes(password) > kPasswordUtf16Limit)
    return length_text("password encoded as UTF-16", kPasswordUtf16Limit);
  return failure_text(store_.store(key(account), account + "." + service_, password));
}

std::optional<std::string> Credentials::delete_secret(const std::string& account) const {
  if (auto error = check_account(account)) return error;
  return failure_text(store_.clear(key(account)));
}

}  // namespace qm
