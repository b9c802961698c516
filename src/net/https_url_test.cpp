/*
 * Checks HttpsUrl::parse against a table of addresses: which are refused, and for the rest the
 * host, the credentials flag and the address as it will be requested. A second test pins the
 * reason phrases and the error text of a failed status, which need no connection.
 */
#include <gtest/gtest.h>

#include "net/http_agent.h"

namespace qm::net {
namespace {

struct ParseCase {
  const char* text;
  const char* host;  // nullptr: refused
  // When null, the requested text is not compared, only the host and the credentials flag.
  const char* requested = nullptr;
  bool credentials = false;
};

TEST(HttpsUrl, ParsesOnceAndEncodesThePath) {
  const ParseCase cases[] = {
      {"https://mud.example.com/x.ogg", "mud.example.com", "https://mud.example.com/x.ogg"},
      {"https://MUD.Example.com:8443/a/b.ogg?v=1#part", "MUD.Example.com", "https://MUD.Example.com:8443/a/b.ogg?v=1"},
      {"https://mud.example.com./x.ogg", "mud.example.com."},
      {"https://mud.example.com/rain on roof.ogg", "mud.example.com", "https://mud.example.com/rain%20on%20roof.ogg"},
      {"https://mud.example.com/%E9%9B%A8.ogg", "mud.example.com", "https://mud.example.com/%E9%9B%A8.ogg"},
      {"https://mud.example.com/雨.ogg", "mud.example.com", "https://mud.example.com/%E9%9B%A8.ogg"},
      {"https://mud.example.com/100%.ogg", "mud.example.com", "https://mud.example.com/100%25.ogg"},
      {"https://mud.example.com/a\"<>.ogg", "mud.example.com", "https://mud.example.com/a%22%3C%3E.ogg"},
      {"https://[::1]:9/x.ogg", "[::1]", "https://[::1]:9/x.ogg"},
      {"https://127.0.0.1/x.ogg", "127.0.0.1", "https://127.0.0.1/x.ogg"},
      {"https://user@mud.example.com/x.ogg", "mud.example.com", nullptr, true},
      {"https://:pw@mud.example.com/x.ogg", "mud.example.com", nullptr, true},
      // libcurl alone would read the host after the backslash as evil.com.
      {"https://mud.example.com\\@evil.com/x.ogg", nullptr},
      {"https://mud.example.com/a\\b.ogg", nullptr},
      {"https://mud.example.com/a\tb.ogg", nullptr},
      {"https://mud.example.com/a\nb.ogg", nullptr},
      {"https://mud.example.com\x7f/x.ogg", nullptr},
      {"https://mud example.com/x.ogg", nullptr},
      {"https://mud.exämple.com/x.ogg", nullptr},
      // libcurl alone would read these hosts as x.ogg and 127.0.0.1.
      {"https:///x.ogg", nullptr},
      {"https://127.1/x.ogg", nullptr},
      {"https://0x7f.1/x.ogg", nullptr},
      {"https://", nullptr},
      {"http://mud.example.com/x.ogg", nullptr},
      {"HTTPS://mud.example.com/x.ogg", nullptr},
      {"ftp://mud.example.com/x.ogg", nullptr},
      {"https://[fe80::1%25eth0]/x.ogg", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = HttpsUrl::parse(c.text);
    if (!c.host) {
      EXPECT_FALSE(url.has_value());
      continue;
    }
    // ASSERT rather than EXPECT, since the lines below dereference url; a failure here ends the
    // whole test, and the later cases do not run.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), c.host);
    // Either half is enough: "user@" has no password and ":pw@" an empty name, and both must set
    // the flag.
    EXPECT_EQ(url->has_credentials(), c.credentials);
    if (c.requested) {
      EXPECT_EQ(url->text(), c.requested);
    }
  }
}

TEST(HttpStatus, ReasonPhrases) {
  // The last three have no phrase: 299 is an unassigned code in a valid class, 0 is what
  // HttpResult holds when no answer came, and 999 lies outside the classes.
  const std::pair<long, const char*> cases[] = {
      {200, "OK"},
      {204, "No Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {304, "Not Modified"},
      {308, "Permanent Redirect"},
      {418, "I'm a teapot"},
      {511, "Network Authentication Required"},
      {299, "<unknown status code>"},
      {0, "<unknown status code>"},
      {999, "<unknown status code>"},
  };
  for (const auto& [code, phrase] : cases) EXPECT_EQ(reason_phrase(code), phrase) << code;
  EXPECT_EQ(http_status_text(404), "http status: 404");
}

}  // namespace
}  // namespace qm::net
