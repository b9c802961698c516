/*
 * Decides whether a downloaded package may be installed, given its bytes, a minisign signature,
 * the offered version and a public key. verify_update decodes both Base64 texts, parses them,
 * checks one signature over the package and another over the trusted comment, and last looks for
 * the package name in that comment. The order matters, because the comment proves nothing until
 * its signature holds. Each failure ends the work with a text to show, and an empty result means
 * the package passed.
 */
#include "update/verify.h"

#include <sodium.h>

#include <array>
#include <vector>

#include "lib/unicode_text.h"
#include "update/update_files.h"

namespace qm {
namespace {

constexpr const char* kKeyDamaged = "the built-in key is damaged";
constexpr const char* kSignatureDamaged = "the update's signature is damaged";
constexpr const char* kNotOurs = "the update isn't signed by us, so it wasn't installed";
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::string_view kFileField = "file:";

constexpr std::size_t kAlgorithm = 2;
constexpr std::size_t kKeyId = 8;

struct PublicKey {
  std::array<unsigned char, kKeyId> id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed;
  std::array<unsigned char, kKeyId> key_id;
  std::array<unsigned char, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature;
};

// Standard Base64 with padding; surrounding white space is ignored, none inside is allowed.
std::optional<std::string> from_base64(std::string_view text) {
  text = trim_space(text);
  // Four characters give three bytes, and the extra 3 cover a remainder: 5 characters reserve 5 /
  // 4 * 3 + 3 = 6 bytes.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // With an end pointer given, sodium reports success even when it stops at a foreign character,
  // so the end must also be compared with the end of the text. The null argument before the length
  // means no characters are skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into `text`, which must outlive them. A final line break adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Takes the first N bytes and ignores the rest; `bytes` must hold at least N, which the callers
// ensure by checking the decoded size first.
template <std::size_t N>
void copy_into(std::array<unsigned char, N>& target, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.begin() + N, target.begin());
}

// The key file: an untrusted comment, then "Ed", the key id and the Ed25519 key in Base64.
std::optional<PublicKey> read_public_key(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return std::nullopt;
  const auto key = from_base64(lines[1]);
  if (!key || key->size() != kAlgorithm + kKeyId + crypto_sign_PUBLICKEYBYTES || !key->starts_with("Ed"))
    return std::nullopt;
  PublicKey out;
  copy_into(out.id, std::string_view(*key).substr(kAlgorithm));
  copy_into(out.key, std::string_view(*key).substr(kAlgorithm + kKeyId));
  return out;
}

// The signature file: an untrusted comment; "ED" (over the file's BLAKE2b-512 hash) or "Ed" (over the
// file itself), the key id and the signature; the trusted comment; the signature over both.
std::optional<Signature> read_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return std::nullopt;
  const auto signature = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  if (!signature || signature->size() != kAlgorithm + kKeyId + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES)
    return std::nullopt;
  // The two marks differ only in the case of the second letter, so they must be compared exactly.
  const std::string_view algorithm = std::string_view(*signature).substr(0, kAlgorithm);
  if (algorithm != "ED" && algorithm != "Ed") return std::nullopt;
  Signature out;
  out.prehashed = algorithm == "ED";
  copy_into(out.key_id, std::string_view(*signature).substr(kAlgorithm));
  copy_into(out.signature, std::string_view(*signature).substr(kAlgorithm + kKeyId));
  // Kept without its prefix, because the second signature covers only the text after it. The copy
  // also frees the result from the life of `text`.
  out.trusted_comment = lines[2].substr(kTrusted.size());
  copy_into(out.global_signature, *global);
  return out;
}

bool signature_holds(const Bytes& bytes, const Signature& sig, const PublicKey& key) {
  // The id only tells which key was meant; the signature checks below are what prove anything.
  if (sig.key_id != key.id) return false;
  bool file_ok;
  if (sig.prehashed) {
    // The full 64 bytes are needed: the signature was made over the 512-bit hash, and a shorter
    // one would never match.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    file_ok = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data()) == 0;
  } else {
    file_ok = crypto_sign_verify_detached(sig.signature.data(), bytes.data(), bytes.size(), key.key.data()) == 0;
  }
  if (!file_ok) return false;
  // The second signature covers the 64 bytes of the first followed by the comment, so a comment
  // can't be moved to another package's signature.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  return crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) == 0;
}

// Some TAB-separated field is exactly "file:quillmere_" + version + "_amd64.deb": a package signed
// for another program, machine or installer must not pass for ours.
bool names_package(std::string_view comment, std::string_view version) {
  if (version.empty()) return false;
  const std::string wanted =
      std::string(kFileField) + std::string(kPackageStart) + std::string(version) + std::string(kPackageEnd);
  // Compares whole fields, so a comment naming 0.9.22 doesn't pass for 0.9.2. The last field has
  // no TAB after it and ends the loop.
  while (true) {
    const std::size_t tab = comment.find('\t');
    if (comment.substr(0, tab) == wanted) return true;
    if (tab == std::string_view::npos) return false;
    comment.remove_prefix(tab + 1);
  }
}

}  // namespace

std::optional<std::string> verify_update(const Bytes& bytes, std::string_view signature, std::string_view version,
                                         std::string_view public_key) {
  // A repeated call returns 1, which is fine; only a negative result means the library can't be
  // used, and then the update is refused.
  if (sodium_init() < 0) return kNotOurs;
  // Both texts are decoded before either is parsed, and the key goes first, so the key is named
  // when neither can be decoded.
  const auto key_text = from_base64(public_key);
  if (!key_text || !valid_utf8(*key_text)) return kKeyDamaged;
  const auto signature_text = from_base64(signature);
  if (!signature_text || !valid_utf8(*signature_text)) return kSignatureDamaged;
  const auto key = read_public_key(*key_text);
  if (!key) return kKeyDamaged;
  const auto sig = read_signature(*signature_text);
  if (!sig) return kSignatureDamaged;
  if (!signature_holds(bytes, *sig, *key)) return kNotOurs;
  // The version is compared as text, exactly as offered: "v0.9.22" fails against a comment naming
  // 0.9.22.
  if (!names_package(sig->trusted_comment, version))
    return "the update offered as " + std::string(version) +
           " was signed as a different version, so it wasn't installed";
  return std::nullopt;
}

}  // namespace qm
