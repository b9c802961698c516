/*
 * Runs Credentials against a store held in memory and checks its limits, labels, UTF-8 check and
 * error texts. The limit tests are tables of cases on both sides of each bound, and they also
 * compare the store's call count, which shows that a refused input never reached it. Other tests
 * write to the store's map or set its failure directly, to produce states that the interface under
 * test can't create.
 */
#include "secrets/credentials.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

constexpr const char* kService = "Quillmere Mud Client";

// Keeps secrets in memory, and can be told to fail like an unreachable or refusing store.
struct MemoryStore : SecretStore {
  std::map<std::string, std::string> secrets;  // by account
  std::map<std::string, std::string> labels;
  std::optional<StoreFailure> failing;
  // Raised before the failure check in each operation, so calls that fail count as well.
  int calls = 0;

  StoredSecret lookup(const SecretKey& key) override {
    ++calls;
    if (failing) return {std::nullopt, failing};
    const auto it = secrets.find(key.account);
    // A stored empty string comes back as an optional that holds "", which keeps it apart from an
    // account with no entry.
    return {it == secrets.end() ? std::nullopt : std::optional(it->second), std::nullopt};
  }
  std::optional<StoreFailure> store(const SecretKey& key, const std::string& label, const std::string& bytes) override {
    ++calls;
    if (failing) return failing;
    // The maps are keyed by account alone, so a wrong service would go unnoticed without this
    // check.
    EXPECT_EQ(key.service, kService);
    secrets[key.account] = bytes;
    labels[key.account] = label;
    return std::nullopt;
  }
  std::optional<StoreFailure> clear(const SecretKey& key) override {
    ++calls;
    if (failing) return failing;
    secrets.erase(key.account);
    return std::nullopt;
  }
};

// The fill constructor of std::string repeats a single char, while "€" and "😀" are several bytes
// each.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kUserLimit = "Attribute 'user' is longer than platform limit of 513 chars";
const std::string kPasswordLimit = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

struct PasswordCase {
  const char* name;
  std::string password;
  std::optional<std::string> error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class PasswordLimit : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordLimit, CountsUtf16CodeUnitsBeforeTheStoreIsAsked) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  EXPECT_EQ(credentials.set_secret("p/c", GetParam().password), GetParam().error);
  // A password that fits costs exactly one store call; one that is too long costs none.
  EXPECT_EQ(store.calls, GetParam().error ? 0 : 1);
}

// The bound is 2560 bytes: 1280 characters of two bytes reach it exactly, and 1281 make 2562. "€"
// takes three bytes in UTF-8, so 1280 of them are 3840 bytes there and must still pass. 640 emoji
// at four bytes fill the limit too, so a single "p" more is refused.
INSTANTIATE_TEST_SUITE_P(Credentials, PasswordLimit,
                         testing::Values(PasswordCase{"Empty", "", std::nullopt},
                                         PasswordCase{"Ascii1280", std::string(1280, 'p'), std::nullopt},
                                         PasswordCase{"Ascii1281", std::string(1281, 'p'), kPasswordLimit},
                                         PasswordCase{"ThreeByteBmp1280", repeat("€", 1280), std::nullopt},
                                         PasswordCase{"ThreeByteBmp1281", repeat("€", 1281), kPasswordLimit},
                                         PasswordCase{"Astral640", repeat("😀", 640), std::nullopt},
                                         PasswordCase{"Astral640AndOne", repeat("😀", 640) + "p", kPasswordLimit},
                                         PasswordCase{"Astral641", repeat("😀", 641), kPasswordLimit}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AccountCase {
  const char* name;
  std::string account;
  bool refused;
};

void PrintTo(const AccountCase& c, std::ostream* out) { *out << c.name; }

class AccountLimit : public testing::TestWithParam<AccountCase> {};

TEST_P(AccountLimit, CountsUtf8BytesForEveryCommand) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  const std::optional<std::string> expected = GetParam().refused ? std::optional(kUserLimit) : std::nullopt;
  const std::string& account = GetParam().account;
  EXPECT_EQ(credentials.set_secret(account, "pw"), expected);
  EXPECT_EQ(credentials.get_secret(account).error, expected);
  EXPECT_EQ(credentials.delete_secret(account), expected);
  // Three when accepted, one for each operation above; a refused account is stopped in all three
  // before the store.
  EXPECT_EQ(store.calls, GetParam().refused ? 0 : 3);
}

// "é" is two bytes, so 256 of them and an "a" make 513 and fit, while 257 make 514. Both accounts
// are 257 characters long, so a count of characters couldn't tell them apart.
INSTANTIATE_TEST_SUITE_P(Credentials, AccountLimit,
                         testing::Values(AccountCase{"Ascii513", std::string(513, 'a'), false},
                                         AccountCase{"Ascii514", std::string(514, 'a'), true},
                                         AccountCase{"TwoByte256AndOne", repeat("é", 256) + "a", false},
                                         AccountCase{"TwoByte257", repeat("é", 257), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Credentials, LabelsEachSecretWithAccountDotService) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  ASSERT_EQ(credentials.set_secret("dovetide/42", "pw"), std::nullopt);
  EXPECT_EQ(store.labels["dovetide/42"], "dovetide/42.Quillmere Mud Client");
}

TEST(Credentials, AnEmptyPasswordStaysEmptyAndAMissingOneIsNone) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  EXPECT_EQ(credentials.get_secret("a").password, std::nullopt);
  // Deleting an account that was never stored counts as success.
  EXPECT_EQ(credentials.delete_secret("a"), std::nullopt);
  ASSERT_EQ(credentials.set_secret("a", ""), std::nullopt);
  EXPECT_EQ(credentials.get_secret("a").password, "");
}

TEST(Credentials, StoredBytesThatAreNoTextAreRefused) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  // In order: a byte that never starts a sequence, two sequences cut off by the end, a surrogate,
  // two overlong forms of "/", and a value just past U+10FFFF.
  for (const char* bytes :
       {"\xFF", "ab\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80"}) {
    // Put straight into the map because set_secret measures a password but doesn't check that it
    // is valid UTF-8.
    store.secrets["a"] = bytes;
    EXPECT_EQ(credentials.get_secret("a").error, kNotUtf8) << bytes;
  }
  using namespace std::literals;
  // The s suffix keeps the literal's full length, so the NUL inside doesn't end it. F4 8F BF BF is
  // U+10FFFF, the highest value accepted.
  store.secrets["a"] = "nul\0ünï€😀\xF4\x8F\xBF\xBF"s;
  EXPECT_EQ(credentials.get_secret("a").password, "nul\0ünï€😀\xF4\x8F\xBF\xBF"s);
}

TEST(Credentials, StoreFailuresReadAsAccessOrFailure) {
  MemoryStore store;
  const Credentials credentials(store, kService);
  store.failing = StoreFailure{true, "Could not connect"};
  EXPECT_EQ(credentials.get_secret("a").error, "Couldn't access platform secure storage: Could not connect");
  // The same prefix is expected from a write and a delete, since `unreachable` alone selects it,
  // not the operation.
  store.failing = StoreFailure{false, "Cannot create an item in a locked collection"};
  EXPECT_EQ(credentials.set_secret("a", "pw"),
            "Platform secure storage failure: Cannot create an item in a locked collection");
  EXPECT_EQ(credentials.delete_secret("a"),
            "Platform secure storage failure: Cannot create an item in a locked collection");
}

}  // namespace
}  // namespace qm
