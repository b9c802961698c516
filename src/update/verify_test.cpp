/*
 * Checks verify_update against signed fixture files and against copies of them damaged in one
 * chosen way. The small helpers take a signature file apart by lines, change one piece and put it
 * back together, so that each case breaks a single rule. The expected texts are repeated here in
 * full, which means a change of wording in the verifier has to be made here too.
 */
#include "update/verify.h"

#include <gtest/gtest.h>

#include "update/test_fixtures.h"

namespace qm {
namespace {

using test::base64;
using test::fixture_bytes;
using test::fixture_text;
using test::signature_of;
using test::test_key;

constexpr const char* kNotOurs = "the update isn't signed by us, so it wasn't installed";
constexpr const char* kKeyDamaged = "the built-in key is damaged";
constexpr const char* kSignatureDamaged = "the update's signature is damaged";

std::string different_version(const std::string& version) {
  return "the update offered as " + version + " was signed as a different version, so it wasn't installed";
}

// The signature file with one line replaced.
std::string with_line(std::string file, int index, const std::string& line) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  const std::size_t end = file.find('\n', start);
  // When the last line has no line break, `end` is npos and the length reaches past the end, which
  // replace() cuts to the rest of the text.
  return file.replace(start, end - start, line);
}

std::string line_of(const std::string& file, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  return file.substr(start, file.find('\n', start) - start);
}

// The signature line with its key id changed, the signature itself untouched.
std::string with_other_key_id(const std::string& file) {
  const std::string line = line_of(file, 1);
  // Decoded bytes are fewer than the Base64 characters, so the line's own length is room enough.
  std::string raw(line.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), line.data(), line.size(), nullptr,
                    &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  raw.resize(length);
  // Bytes 0 and 1 are the algorithm mark, so byte 2 is the first of the key id.
  raw[2] ^= 0x01;
  return with_line(file, 1, base64(raw));
}

TEST(VerifyUpdate, AcceptsPrehashedAndLegacySignaturesOfTheOfferedVersion) {
  const Bytes payload = fixture_bytes("payload.bin");
  EXPECT_EQ(verify_update(payload, signature_of("payload.minisig"), "0.9.22", test_key()), std::nullopt);
  EXPECT_EQ(verify_update(payload, signature_of("payload-legacy.minisig"), "0.9.22", test_key()), std::nullopt);
  // White space around either Base64 text is ignored.
  EXPECT_EQ(
      verify_update(payload, " \n" + signature_of("payload.minisig") + "\r\n", "0.9.22", "\t" + test_key() + "\n"),
      std::nullopt);
}

TEST(VerifyUpdate, RefusesWhatTheKeyDidNotSign) {
  Bytes tampered = fixture_bytes("payload.bin");
  // Changes one bit of the sixth byte and leaves the length alone; the other copy keeps all the
  // bytes and grows by one.
  tampered[5] ^= 0x20;
  Bytes longer = fixture_bytes("payload.bin");
  longer.push_back('\n');
  const std::string good = fixture_text("payload.minisig");
  const std::string legacy = fixture_text("payload-legacy.minisig");
  // In the relabelled case two Base64 characters are enough to swap the mark. They carry 12 bits,
  // the first byte and the upper half of the second, and "D" (0x44) and "d" (0x64) have the same
  // lower half. So "RU" becomes "RW" and "ED" becomes "Ed", while the key id and signature stay as
  // they were.
  const struct {
    const char* what;
    Bytes bytes;
    std::string signature;
  } cases[] = {
      {"one byte changed", tampered, base64(good)},
      {"one byte changed, legacy", tampered, base64(legacy)},
      {"one byte more", longer, base64(good)},
      {"another key", fixture_bytes("payload.bin"), signature_of("payload-other-key.minisig")},
      {"a wrong key id", fixture_bytes("payload.bin"), base64(with_other_key_id(good))},
      {"a trusted comment for another version", fixture_bytes("payload.bin"),
       base64(with_line(good, 2, "trusted comment: timestamp:1765800000\tfile:quillmere_0.9.23_amd64.deb\thashed"))},
      {"a prehashed signature relabelled legacy", fixture_bytes("payload.bin"),
       base64(with_line(good, 1, line_of(legacy, 1).substr(0, 2) + line_of(good, 1).substr(2)))},
  };
  // All these cases share one error text, so the label is what tells which of them failed.
  for (const auto& c : cases) EXPECT_EQ(verify_update(c.bytes, c.signature, "0.9.22", test_key()), kNotOurs) << c.what;
}

TEST(VerifyUpdate, TheTrustedCommentMustNameThePackageOfTheOfferedVersion) {
  const Bytes payload = fixture_bytes("payload.bin");
  const std::string signature = signature_of("payload.minisig");
  // The signature itself holds for each of these, so the refusal comes from the name alone.
  // "0.9.2" is the start of the signed version and "9.22" its end, which shows that a partial
  // match isn't enough; an empty version is refused as well.
  for (const char* version : {"0.9.2", "v0.9.22", "0.9", "9.22", ""})
    EXPECT_EQ(verify_update(payload, signature, version, test_key()), different_version(version)) << version;
  // Signed by us for another program, machine or installer, or with no "file:" field at all.
  for (const char* file :
       {"payload-other-tool.minisig", "payload-arm64.minisig", "payload-setup-exe.minisig", "payload-no-file.minisig"})
    EXPECT_EQ(verify_update(payload, signature_of(file), "0.9.22", test_key()), different_version("0.9.22")) << file;
}

TEST(VerifyUpdate, ADamagedKeyOrSignatureIsNamed) {
  const Bytes payload = fixture_bytes("payload.bin");
  const std::string key = test_key();
  const std::string signature = signature_of("payload.minisig");
  const std::string key_file = fixture_text("test.pub");
  // Each row damages one input, except the row with both damaged, which fixes that the key is
  // reported first. The rows that aren't UTF-8 are valid Base64, so they get past the first
  // decoding: 0xff never occurs in UTF-8, and 0xc3 needs a continuation byte, which 0x28 isn't.
  // Cutting at the last "trusted" removes the trusted comment and the signature after it.
  const struct {
    const char* what;
    std::string key;
    std::string signature;
    const char* error;
  } cases[] = {
      {"key not Base64", "not base64!", signature, kKeyDamaged},
      {"key with a blank inside", key.substr(0, 10) + " " + key.substr(10), signature, kKeyDamaged},
      {"key without padding", key.substr(0, key.find('=')), signature, kKeyDamaged},
      {"key not UTF-8", base64("\xff\xfe"), signature, kKeyDamaged},
      {"key not a key file", base64("hello"), signature, kKeyDamaged},
      {"key line cut short", base64(key_file.substr(0, key_file.size() - 8)), signature, kKeyDamaged},
      {"key without its comment", base64(key_file.substr(key_file.find('\n') + 1)), signature, kKeyDamaged},
      {"key and signature damaged", "!!", "@@", kKeyDamaged},
      {"signature not Base64", key, "@@", kSignatureDamaged},
      {"signature with a line break inside", key, signature.substr(0, 20) + "\n" + signature.substr(20),
       kSignatureDamaged},
      {"signature not UTF-8", key, base64("\xc3\x28"), kSignatureDamaged},
      {"signature of three lines", key,
       base64(fixture_text("payload.minisig").substr(0, fixture_text("payload.minisig").rfind("trusted"))),
       kSignatureDamaged},
      {"signature a key file", key, base64(key_file), kSignatureDamaged},
  };
  for (const auto& c : cases) EXPECT_EQ(verify_update(payload, c.signature, "0.9.22", c.key), c.error) << c.what;
}

}  // namespace
}  // namespace qm
