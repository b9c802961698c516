/*
 * Runs check_sound_address and is_ip_literal over tables of inputs, without network or disk. Each
 * address row pairs a sound address and a MUD host with the exact error text expected, so that one
 * field drives both the text comparison and the check on whether a URL came back. A separate test
 * pins the text of an accepted URL, because that text can differ from what was passed in.
 */
#include "sounds/sound_address.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr const char* kHttps = "sound downloads must use https://";
constexpr const char* kUser = "sound addresses can't contain a user name";
constexpr const char* kNoHost = "the sound's web address has no usable host";

struct AddressCase {
  const char* address;
  const char* mud_host;
  std::string error;  // empty: allowed
};

// Takes both hosts in the form the checker reports, not as the row spells them: a MUD host of
// "MUD.example.com." shows up in the error as "mud.example.com", lower case and without its final
// dot.
std::string unrelated(const std::string& host, const std::string& mud) {
  return host + " isn't part of " + mud + ", so the sound wasn't downloaded";
}

TEST(SoundAddress, ChecksInTheirOrder) {
  // Hosts match by whole labels and in both directions: sounds.mud.example.com lies below the MUD
  // host and example.com above it, and both pass. com lies above it too but is refused, and
  // evilmud.example.com merely ends in the same letters. An @ counts as a user name before the
  // first slash, not in the path or the query.
  const AddressCase cases[] = {
      {"https://mud.example.com/x.ogg", "mud.example.com", ""},
      {"http://mud.example.com/x.ogg", "mud.example.com", kHttps},
      {"HTTPS://mud.example.com/x.ogg", "mud.example.com", kHttps},
      {"Https://mud.example.com/x.ogg", "mud.example.com", kHttps},
      {" https://mud.example.com/x.ogg", "mud.example.com", kHttps},
      {"https://bob@mud.example.com/x.ogg", "mud.example.com", kUser},
      {"https://@mud.example.com/x.ogg", "mud.example.com", kUser},
      {"https://bob:pw@mud.example.com/x.ogg", "mud.example.com", kUser},
      {"https://mud.example.com/a@b.ogg", "mud.example.com", ""},
      {"https://mud.example.com/x.ogg?from=a@b", "mud.example.com", ""},
      // A second parser would read evil.com here; the address is refused as a whole.
      {"https://mud.example.com\\@evil.com/x.ogg", "mud.example.com", kNoHost},
      {"https://mud.example.com\\x.ogg", "mud.example.com", kNoHost},
      {"https://mud.example.com/x\r\nHost: evil.com", "mud.example.com", kNoHost},
      {"https://mud example.com/x.ogg", "mud.example.com", kNoHost},
      {"https:///x.ogg", "mud.example.com", kNoHost},
      {"https://", "mud.example.com", kNoHost},
      {"https://.../x.ogg", "mud.example.com", kNoHost},
      {"https://bücher.example/x.ogg", "bücher.example", kNoHost},
      {"https://mud.example.com/rain on roof.ogg", "mud.example.com", ""},
      // Host forms.
      {"https://MUD.example.com/x.ogg", "mud.example.com", ""},
      {"https://mud.example.com/x.ogg", "MUD.Example.COM.", ""},
      {"https://mud.example.com../x.ogg", "mud.example.com", ""},
      {"https://mud.example.com:8443/x.ogg", "mud.example.com", ""},
      {"https://sounds.mud.example.com/x.ogg", "mud.example.com", ""},
      {"https://a.b.mud.example.com/x.ogg", "mud.example.com", ""},
      {"https://example.com/x.ogg", "mud.example.com", ""},
      {"https://com/x.ogg", "mud.example.com", unrelated("com", "mud.example.com")},
      {"https://evilmud.example.com/x.ogg", "mud.example.com", unrelated("evilmud.example.com", "mud.example.com")},
      {"https://mud.example.com.evil.net/x.ogg", "mud.example.com",
       unrelated("mud.example.com.evil.net", "mud.example.com")},
      {"https://other.org/x.ogg", "MUD.example.com.", unrelated("other.org", "mud.example.com")},
      {"https://mud.example.com/x.ogg", "", unrelated("mud.example.com", "")},
      // Addresses on either side must match exactly.
      {"https://203.0.113.5/x.ogg", "203.0.113.5", ""},
      {"https://203.0.113.6/x.ogg", "203.0.113.5", unrelated("203.0.113.6", "203.0.113.5")},
      {"https://mud.example.com/x.ogg", "203.0.113.5", unrelated("mud.example.com", "203.0.113.5")},
      {"https://a.203.0.113.5/x.ogg", "203.0.113.5", unrelated("a.203.0.113.5", "203.0.113.5")},
      {"https://sounds.mud.0x7f/x.ogg", "mud.0x7f", unrelated("sounds.mud.0x7f", "mud.0x7f")},
      {"https://[2001:db8::1]:8443/x.ogg", "[2001:db8::1]", ""},
      {"https://[2001:db8::1]/x.ogg", "2001:db8::1", unrelated("[2001:db8::1]", "2001:db8::1")},
      {"https://127.1/x.ogg", "127.1", kNoHost},
  };
  for (const auto& c : cases) {
    // Several rows share an address and differ in the MUD host alone, so the trace names both.
    SCOPED_TRACE(std::string(c.address) + " from " + c.mud_host);
    const SoundAddress checked = check_sound_address(c.address, c.mud_host);
    EXPECT_EQ(checked.error, c.error);
    // A refused row must come without a URL, because fetch_sound looks at the URL, not at the
    // error, to decide whether to go on.
    EXPECT_EQ(checked.url.has_value(), c.error.empty());
  }
}

TEST(SoundAddress, TheCheckedAddressIsTheOneFetched) {
  const SoundAddress checked =
      check_sound_address("https://Mud.Example.com:8443/rain on roof.ogg#x", "mud.example.com");
  // Stops the test here on a refusal, since the next line dereferences the optional.
  ASSERT_TRUE(checked.url.has_value());
  // Blanks become %20 and the fragment is dropped, while the port and the host's capitals stay,
  // even though the comparison with the MUD host ignores case.
  EXPECT_EQ(checked.url->text(), "https://Mud.Example.com:8443/rain%20on%20roof.ogg");
}

TEST(SoundAddress, IpLiterals) {
  // In the dotted rows the last label decides: mud.123 and a.0x1f count as literals, while mud.1a
  // starts with a digit but is still a name. IPv6 counts with or without brackets.
  const std::pair<const char*, bool> cases[] = {
      {"203.0.113.5", true}, {"::1", true},        {"[::1]", true},        {"a.0x1f", true},
      {"mud.123", true},     {"0x7f000001", true}, {"mud.example", false}, {"mud.1a", false},
      {"mud.", false},       {"", false},          {"localhost", false},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(is_ip_literal(host), expected) << host;
}

}  // namespace
}  // namespace qm
