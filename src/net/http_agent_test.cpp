/*
 * Runs HttpAgent against a loopback HTTPS server and checks how each kind of answer becomes an
 * outcome, status, error text and body. The fixture builds a certificate authority and a server
 * for every test and points SSL_CERT_FILE at that authority, so certificate checks stay on and
 * still accept the server. A test registers its answers before it calls get, since a target
 * without one is answered with a 404.
 */
#include "net/http_agent.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "net/test_https_server.h"

namespace qm::net {
namespace {

using namespace std::chrono_literals;
using Outcome = HttpResult::Outcome;

constexpr std::size_t kCap = 1000;

class HttpAgentTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so TearDown removes it before another test can pick
  // up this test's authority.
  void SetUp() override { setenv("SSL_CERT_FILE", ca.cert_file().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  HttpResult get(const std::string& target, HttpLimits limits = {10, kCap}) {
    const auto url = HttpsUrl::parse(server.url(target));
    EXPECT_TRUE(url.has_value()) << target;
    return HttpAgent(limits).get(*url);
  }

  // Declared ahead of server, whose certificate it issues: members are built in this order.
  test::TestCa ca;
  test::HttpsTestServer server{ca};
};

TEST_F(HttpAgentTest, AnswersEndAsTheirStatusAndSizeSay) {
  struct Case {
    const char* target;
    test::CannedAnswer answer;
    Outcome outcome;
    long status;
    const char* error;
  };
  const Bytes at_cap(kCap, 'a');
  const Bytes over_cap(kCap + 1, 'a');
  // The cap itself still passes: 1000 bytes end as Ok, 1001 do not. With a declared length the
  // 1001 are refused from the head alone (DeclaredOverCap); without one only counting the arriving
  // bytes shows it (OverCap). The 204 declares no length because HTTP forbids the header there.
  const Case cases[] = {
      {"/ok", {.body = {'O', 'g', 'g', 'S'}}, Outcome::Ok, 200, ""},
      {"/empty", {}, Outcome::Ok, 200, ""},
      {"/at-cap", {.body = at_cap}, Outcome::Ok, 200, ""},
      {"/at-cap-undeclared", {.body = at_cap, .declare_length = false}, Outcome::Ok, 200, ""},
      {"/missing", {.status = 404, .body = {'n', 'o'}}, Outcome::Failed, 404, "http status: 404"},
      {"/broken", {.status = 500}, Outcome::Failed, 500, "http status: 500"},
      {"/moved", {.status = 302, .headers = {"Location: /ok"}}, Outcome::NotOk, 302, ""},
      {"/nothing", {.status = 204, .declare_length = false}, Outcome::NotOk, 204, ""},
      {"/big", {.body = over_cap}, Outcome::DeclaredOverCap, 200, ""},
      {"/big-undeclared", {.body = over_cap, .declare_length = false}, Outcome::OverCap, 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    server.answer(c.target, c.answer);
    const HttpResult result = get(c.target);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.error, c.error);
    // A body counts only for Ok: "/missing" sends "no", yet the result must hold nothing.
    EXPECT_EQ(result.body, c.outcome == Outcome::Ok ? c.answer.body : Bytes{});
  }
  // The redirect was answered, not followed.
  const auto targets = server.targets();
  // The first case asked for "/ok" once; following the 302 to it would make the count 2.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/ok"), 1);
}

TEST_F(HttpAgentTest, ADeclaredLengthIsReadPastWhenTheCallerCountsOnlyBytes) {
  server.answer("/big", {.body = Bytes(kCap + 1, 'a')});
  // The false turns off refuse_declared_over_cap, so the declared 1001 bytes are read until the
  // count passes the cap, giving OverCap where the default gives DeclaredOverCap.
  EXPECT_EQ(get("/big", {10, kCap, false}).outcome, Outcome::OverCap);
  server.answer("/small", {.body = Bytes(kCap, 'a')});
  EXPECT_EQ(get("/small", {10, kCap, false}).outcome, Outcome::Ok);
}

TEST_F(HttpAgentTest, TheTimeLimitCoversTheWholeBody) {
  // The head comes at once and the body 3 s later, so the 1 s limit runs out in the body:
  // BodyFailed, not Failed.
  server.answer("/slow", {.body = {'O', 'g', 'g', 'S'}, .stall_after_head = 3s});
  const HttpResult result = get("/slow", {1, kCap});
  EXPECT_EQ(result.outcome, Outcome::BodyFailed);
  EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

TEST_F(HttpAgentTest, AServerOutsideTheTrustStoreIsRefused) {
  const test::TestCa other;
  setenv("SSL_CERT_FILE", other.cert_file().c_str(), 1);
  server.answer("/ok", {.body = {'O', 'g', 'g', 'S'}});
  const HttpResult result = get("/ok");
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_NE(result.error.find("certificate"), std::string::npos) << result.error;
  // The server records a target only after the handshake, so an empty list shows that no request
  // was sent.
  EXPECT_TRUE(server.targets().empty());
}

TEST_F(HttpAgentTest, TheCertificateMustNameTheHost) {
  server.answer("/ok", {.body = {'O', 'g', 'g', 'S'}});
  // This success proves the authority is trusted, so the failure below can only come from the
  // name.
  EXPECT_EQ(get("/ok").outcome, Outcome::Ok);
  test::LoopbackServer elsewhere([](test::Peer& peer) { peer.accept_tls(); }, ca.issue({"other.example"}, {}));
  const auto url = HttpsUrl::parse("https://127.0.0.1:" + std::to_string(elsewhere.port()) + "/ok");
  ASSERT_TRUE(url.has_value());
  const HttpResult result = HttpAgent({10, kCap}).get(*url);
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_NE(result.error.find("127.0.0.1"), std::string::npos) << result.error;
}

TEST_F(HttpAgentTest, NothingListening) {
  const auto url = HttpsUrl::parse("https://127.0.0.1:" + std::to_string(test::closed_port()) + "/x.ogg");
  ASSERT_TRUE(url.has_value());
  const HttpResult result = HttpAgent({10, kCap}).get(*url);
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_FALSE(result.error.empty());
  // No answer head arrived, so the status keeps its initial 0.
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qm::net
