/*
 * Runs real TLS handshakes between a connection table and loopback servers, and checks the events
 * the page would see. Each test starts a server whose callback plays the peer, connects through a
 * Host, waits on the recording channel and compares its summary. The fixture makes a certificate
 * authority and points OpenSSL at it before any connection is made. The tests cover an orderly
 * close from the client's side, handshakes that fail before "open", and links that the peer ends
 * after "open".
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "tcp/test_support.h"

namespace qm::test {
namespace {

// The trust store is OpenSSL's default paths, which honour SSL_CERT_FILE.
class Tls : public testing::Test {
 protected:
  // The derived fixtures inherit this, so each suite makes an authority of its own, and the
  // overwrite flag 1 replaces the path left by the suite before.
  static void SetUpTestSuite() {
    trusted = std::make_unique<TestCa>();
    setenv("SSL_CERT_FILE", trusted->cert_file().c_str(), 1);
  }
  static void TearDownTestSuite() { trusted.reset(); }
  static inline std::unique_ptr<TestCa> trusted;
};

KeyAndCert localhost_identity(const TestCa& ca) { return ca.issue({"localhost"}, {"127.0.0.1"}); }

std::shared_ptr<RecordingChannel> channel() { return std::make_shared<RecordingChannel>(); }

TEST_F(Tls, OpensByNameOrAddressAndCloseSendsCloseNotifyThenTheEnd) {
  for (const char* name : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(name);
    struct Seen {
      Bytes bytes;
      bool close_notify = false;
      bool at_end = false;
    };
    // The server's callback refers to this promise, so it is declared first and destroyed after
    // the server.
    std::promise<Seen> seen;
    LoopbackServer server(
        [&](Peer& p) {
          Seen s;
          if (p.accept_tls()) {
            p.write({104, 105});
            s.bytes = p.read_to_end(&s.close_notify);
            s.at_end = p.socket_at_end();
          }
          // Set after a failed handshake too, so the future becomes ready either way. A second
          // connection would make set_value throw.
          seen.set_value(std::move(s));
        },
        localhost_identity(*trusted));
    Host host;
    auto events = channel();
    const std::uint32_t id = host.conns->connect(name, server.port(), true, events);
    // Sent without waiting for "open"; the peer must still receive all three bytes.
    host.conns->send(id, {1, 2, 3});
    // The two messages are "open" and the peer's data. Closing before both are in could change the
    // summary.
    ASSERT_TRUE(events->wait_messages(2));
    host.conns->close(id);
    auto result = seen.get_future();
    ASSERT_EQ(result.wait_for(kTestWait), std::future_status::ready);
    const Seen s = result.get();
    EXPECT_EQ(s.bytes, (Bytes{1, 2, 3}));
    EXPECT_TRUE(s.close_notify);
    EXPECT_TRUE(s.at_end);
    ASSERT_TRUE(events->wait_ended());
    EXPECT_EQ(events->summary(), "open data close:null");
    EXPECT_EQ(events->data(), (Bytes{104, 105}));
  }
}

struct Refusal {
  const char* name;
  std::string host;
  bool trusted;  // signed by the authority the system trusts
  std::vector<std::string> dns, ips;
  void (*serve)(Peer&);
  std::string reason;
};

void handshake(Peer& p) { p.accept_tls(); }
// Takes what the client has sent before returning, because closing a socket with unread bytes
// makes TCP send a reset instead of an end of stream.
void hang_up(Peer& p) { p.read_some(); }
void say_nothing(Peer& p) { p.read_to_end(); }
// 64 bytes of 'x' are no TLS record. Reading on keeps the socket open, so the client meets the bad
// bytes and not an early end.
void babble(Peer& p) {
  p.write(Bytes(64, 'x'));
  p.read_to_end();
}

class TlsRefusals : public Tls, public testing::WithParamInterface<Refusal> {};

TEST_P(TlsRefusals, EndBeforeOpenWithTheirReason) {
  const Refusal& c = GetParam();
  const TestCa untrusted;
  LoopbackServer server(c.serve, (c.trusted ? *trusted : untrusted).issue(c.dns, c.ips));
  // The 300 ms limit lets SaysNothing run out well within the 10 s test wait.
  Host host({.connect = kTestWait, .handshake = 300ms});
  auto events = channel();
  host.conns->connect(c.host, server.port(), true, events);
  ASSERT_TRUE(events->wait_ended());
  // The summary holds the close alone, which proves that no "open" was sent before it.
  EXPECT_EQ(events->summary(), "close:" + c.reason);
  // The TCP connection comes about in every case, NotAServerName included, so the refusals belong
  // to the TLS step.
  EXPECT_TRUE(server.wait_accepted(1));
}

const std::vector<std::string> kLocalhost{"localhost"};
const std::vector<std::string> kLoopbackIp{"127.0.0.1"};

// Each certificate case has one thing wrong: Untrusted has the right names but the wrong issuer,
// OtherName names only other.test, and OtherAddress lists localhost but no IP address. The lambda
// makes each case's name the end of its test name.
INSTANTIATE_TEST_SUITE_P(
    Handshake, TlsRefusals,
    testing::Values(
        Refusal{"Untrusted", "localhost", false, kLocalhost, kLoopbackIp, handshake,
                "secure connection failed (certificate verify failed: unable to get local issuer certificate)"},
        Refusal{"OtherName",
                "localhost",
                true,
                {"other.test"},
                {},
                handshake,
                "secure connection failed (certificate verify failed: hostname mismatch)"},
        Refusal{"OtherAddress",
                "127.0.0.1",
                true,
                kLocalhost,
                {},
                handshake,
                "secure connection failed (certificate verify failed: IP address mismatch)"},
        Refusal{"HangsUp", "localhost", true, kLocalhost, {}, hang_up, "secure connection failed (tls handshake eof)"},
        Refusal{
            "Babbles", "localhost", true, kLocalhost, {}, babble, "secure connection failed (wrong version number)"},
        Refusal{"SaysNothing", "localhost", true, kLocalhost, {}, say_nothing, "the secure connection timed out"},
        // The resolver reads "127.1" as 127.0.0.1, but it is neither an address nor a name to check.
        Refusal{"NotAServerName", "127.1", true, kLocalhost, kLoopbackIp, say_nothing,
                "127.1 is not a valid server name"}),
    [](const auto& info) { return info.param.name; });

struct Ending {
  const char* name;
  void (*serve)(Peer&);
  std::string events;
};

class TlsEnds : public Tls, public testing::WithParamInterface<Ending> {};

TEST_P(TlsEnds, AnOpenLinkEndsAsThePeerEndsIt) {
  LoopbackServer server(GetParam().serve, localhost_identity(*trusted));
  Host host;
  auto events = channel();
  host.conns->connect("localhost", server.port(), true, events);
  ASSERT_TRUE(events->wait_ended());
  EXPECT_EQ(events->summary(), GetParam().events);
}

// Both peers finish the handshake and then end the link. Only the close-notify alert makes that an
// orderly end, reported as null; without it the client cannot tell an end from a cut and reports a
// truncated stream.
INSTANTIATE_TEST_SUITE_P(AfterOpen, TlsEnds,
                         testing::Values(Ending{"CloseNotify",
                                                [](Peer& p) {
                                                  if (p.accept_tls()) p.tls_shutdown();
                                                },
                                                "open close:null"},
                                         Ending{"NoCloseNotify", [](Peer& p) { p.accept_tls(); },
                                                "open close:stream truncated"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qm::test
