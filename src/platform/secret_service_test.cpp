// Saved passwords against the session's real Secret Service (an unlocked test keyring).
#include "platform/secret_service.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include "secrets/credentials.h"

namespace qm {
namespace {

// The expected label in the item test spells this name out again, so the two change together.
constexpr const char* kService = "Quillmere Mud Client";
constexpr const char* kSchema = "org.quillmere.Test";

// Test processes run side by side on one keyring: every account is their own.
std::string account(const std::string& name) { return "test-" + std::to_string(::getpid()) + "/" + name; }

// The pieces are characters of several bytes, which the fill constructor of std::string cannot
// repeat; zero times gives an empty string.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The store comes before the credentials because members are initialised in the order of
// declaration and the credentials are built from it.
class RealStore : public testing::Test {
 protected:
  platform::SecretServiceStore store{kSchema};
  Credentials credentials{store, kService};
};

struct RoundTrip {
  const char* name;
  std::string password;
};

// GoogleTest finds this by argument lookup and shows the case's name in place of the struct's raw
// bytes.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class RealRoundTrip : public RealStore, public testing::WithParamInterface<RoundTrip> {};

TEST_P(RealRoundTrip, StoresReadsReplacesAndDeletes) {
  const std::string who = account(GetParam().name);
  ASSERT_EQ(credentials.set_secret(who, "first"), std::nullopt);
  // The second write goes over "first", so the read below proves replacement, and the read after
  // the delete proves that no older item was left behind.
  ASSERT_EQ(credentials.set_secret(who, GetParam().password), std::nullopt);
  const PasswordRead read = credentials.get_secret(who);
  ASSERT_EQ(read.error, std::nullopt) << *read.error;
  EXPECT_EQ(read.password, GetParam().password);
  EXPECT_EQ(credentials.delete_secret(who), std::nullopt);
  EXPECT_EQ(credentials.get_secret(who).password, std::nullopt);
}

// Both long cases come to 1280 UTF-16 units: "€" takes one unit, 1280 times, and "😀" takes two,
// 640 times. The explicit length 3 keeps the NUL and the "b" after it, where a plain literal would
// end at "a".
INSTANTIATE_TEST_SUITE_P(SecretService, RealRoundTrip,
                         testing::Values(RoundTrip{"Ascii", "hunter2"}, RoundTrip{"Empty", ""},
                                         RoundTrip{"NonAscii", "pässwörd ключ 密码 😀"},
                                         RoundTrip{"WithNul", std::string("a\0b", 3)},
                                         RoundTrip{"Bmp1280", repeat("€", 1280)},
                                         RoundTrip{"Astral640", repeat("😀", 640)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealStore, AMissingPasswordReadsNoneAndDeletesWithoutError) {
  EXPECT_EQ(credentials.get_secret(account("never")).password, std::nullopt);
  EXPECT_EQ(credentials.get_secret(account("never")).error, std::nullopt);
  EXPECT_EQ(credentials.delete_secret(account("never")), std::nullopt);
}

TEST_F(RealStore, RefusedValuesChangeNothingStored) {
  const std::string who = account("limits");
  ASSERT_EQ(credentials.set_secret(who, "kept"), std::nullopt);
  // Each value is one UTF-16 unit too long: 1281 × 1, and 640 × 2 + 1. "kept" must still be read
  // afterwards, so a refusal may not touch the stored item.
  EXPECT_NE(credentials.set_secret(who, repeat("€", 1281)), std::nullopt);
  EXPECT_NE(credentials.set_secret(who, repeat("😀", 640) + "x"), std::nullopt);
  EXPECT_EQ(credentials.get_secret(who).password, "kept");
  EXPECT_EQ(credentials.delete_secret(who), std::nullopt);
  // Pads the account to exactly kAccountLimit bytes, which must still work; one more "a" below
  // must give an error, not just a missing password. The subtraction is unsigned, so `who` has to
  // be shorter than the limit.
  const std::string longest = who + std::string(kAccountLimit - who.size(), 'a');
  EXPECT_EQ(credentials.set_secret(longest, "pw"), std::nullopt);
  EXPECT_EQ(credentials.get_secret(longest).password, "pw");
  EXPECT_EQ(credentials.delete_secret(longest), std::nullopt);
  EXPECT_NE(credentials.get_secret(longest + "a").error, std::nullopt);
}

TEST_F(RealStore, BytesThatAreNoTextReadAsAFailure) {
  const std::string who = account("bytes");
  // Written through the store itself, past the credentials; neither 0xFF nor 0xFE can occur in
  // UTF-8.
  ASSERT_EQ(store.store({kService, who}, who, "\xFF\xFE"), std::nullopt);
  EXPECT_EQ(credentials.get_secret(who).error, kNotUtf8);
  EXPECT_EQ(credentials.delete_secret(who), std::nullopt);
}

// The item as other programs see it: one per account, whatever was stored before.
TEST_F(RealStore, TheItemIsLabelledAccountDotServiceAndReplacedInPlace) {
  const std::string who = account("item");
  ASSERT_EQ(credentials.set_secret(who, "first"), std::nullopt);
  ASSERT_EQ(credentials.set_secret(who, "pw"), std::nullopt);
  // With SECRET_SCHEMA_NONE the search matches the schema name as well as the attributes; the null
  // entry ends the attribute list.
  const SecretSchema ours = {
      kSchema,
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr}}};
  GError* error = nullptr;
  // SECRET_SEARCH_ALL is what makes the count below meaningful: without it the search gives at
  // most one item, and a duplicate would go unseen. The name and value pairs end with the last
  // nullptr.
  GList* found = secret_password_search_sync(&ours, SECRET_SEARCH_ALL, nullptr, &error, "service", kService, "account",
                                             who.c_str(), nullptr);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_EQ(g_list_length(found), 1u);
  // The label is a copy the caller frees, and the list owns a reference to each item.
  gchar* label = secret_retrievable_get_label(SECRET_RETRIEVABLE(found->data));
  EXPECT_EQ(std::string(label), who + ".Quillmere Mud Client");
  g_free(label);
  g_list_free_full(found, g_object_unref);
  EXPECT_EQ(credentials.delete_secret(who), std::nullopt);
}

}  // namespace
}  // namespace qm
