/*
 * Runs download_capped against a local HTTPS server and compares what comes back, as a body size
 * or an error text. The fixture makes the test authority trusted through SSL_CERT_FILE for the
 * length of each test, and fetch reduces both outcomes to one string so that cases can sit in a
 * table.
 */
#include "update/download.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "net/test_https_server.h"
#include "update/updater.h"

namespace qm {
namespace {

class DownloadCapped : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SSL_CERT_FILE", ca.cert_file().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  // The body, or the error text.
  std::string fetch(const std::string& target, std::size_t limit) {
    const auto got = download_capped(server.url(target), limit);
    if (const auto* failed = failure(got)) return failed->text;
    return "body of " + std::to_string(std::get<Bytes>(got).size());
  }

  // Members are built in order and the server is made from the authority, so `ca` must come first.
  test::TestCa ca;
  test::HttpsTestServer server{ca};
};

// The cap is inclusive: 65536 bytes pass and 65537 fail, whether or not the length is declared.
// Only status 200 yields a body, so 204 and 299 are errors too, and the 301 is reported rather
// than followed. "/missing" has no answer set up, which gives the 404.
TEST_F(DownloadCapped, AnswersTheBodyOrTheTextOfWhatWentWrong) {
  server.answer("/feed", {.body = Bytes(kFeedLimit, '{')});
  server.answer("/feed-over", {.body = Bytes(kFeedLimit + 1, '{')});
  server.answer("/feed-undeclared-over", {.body = Bytes(kFeedLimit + 1, '{'), .declare_length = false});
  server.answer("/moved", {.status = 301, .headers = {"Location: /feed"}});
  server.answer("/not-modified", {.status = 304});
  server.answer("/no-content", {.status = 204});
  server.answer("/odd", {.status = 299});
  server.answer("/broken", {.status = 500});
  const struct {
    const char* target;
    const char* result;
  } cases[] = {
      {"/feed", "body of 65536"},
      {"/feed-over", "the download was bigger than an update should be"},
      {"/feed-undeclared-over", "the download was bigger than an update should be"},
      {"/moved", "the update server answered 301 Moved Permanently"},
      {"/not-modified", "the update server answered 304 Not Modified"},
      {"/no-content", "the update server answered 204 No Content"},
      {"/odd", "the update server answered 299 <unknown status code>"},
      {"/missing", "couldn't reach the update server (http status: 404)"},
      {"/broken", "couldn't reach the update server (http status: 500)"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(c.target, kFeedLimit), c.result) << c.target;
  EXPECT_EQ(server.targets().front(), "/feed");
}

// The cap is 150 * 1024 * 1024 = 157286400 bytes, and one byte more is refused.
TEST_F(DownloadCapped, APackageMayBeExactlyAsBigAsTheCap) {
  server.answer("/package", {.body = Bytes(kPackageLimit, 'p')});
  server.answer("/package-over", {.body = Bytes(kPackageLimit + 1, 'p')});
  EXPECT_EQ(fetch("/package", kPackageLimit), "body of 157286400");
  EXPECT_EQ(fetch("/package-over", kPackageLimit), "the download was bigger than an update should be");
}

TEST_F(DownloadCapped, ABodyThatBreaksOffOrAnUnknownServerIsNamed) {
  // The header promises 100 bytes but 10 are sent, so the body ends early.
  server.answer("/short", {.headers = {"Content-Length: 100"}, .body = Bytes(10, 'x'), .declare_length = false});
  EXPECT_TRUE(fetch("/short", kFeedLimit).starts_with("the download broke off (")) << fetch("/short", kFeedLimit);
  unsetenv("SSL_CERT_FILE");
  EXPECT_TRUE(fetch("/feed", kFeedLimit).starts_with("couldn't reach the update server ("));
  // The address is refused when it is parsed, before a request is made, so nothing has to listen
  // there. Index 1 is the error alternative.
  EXPECT_EQ(download_capped("http://127.0.0.1/quillmere/latest.json", kFeedLimit).index(), 1u);
}

}  // namespace
}  // namespace qm
