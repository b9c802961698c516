#pragma once

// A loopback HTTPS server with canned answers, for the download tests.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tcp/test_support.h"

namespace qm::test {

struct CannedAnswer {
  int status = 200;
  std::vector<std::string> headers;  // whole lines, e.g. "Location: /elsewhere"
  Bytes body;
  bool declare_length = true;  // else the body ends with the connection
  std::chrono::milliseconds stall_after_head{0};
};

// Serves https://127.0.0.1:port/ with a certificate for 127.0.0.1 and localhost; a path
// without an answer gets a 404.
class HttpsTestServer {
 public:
  explicit HttpsTestServer(const TestCa& ca);
  void answer(const std::string& target, CannedAnswer answer);
  std::string url(std::string_view target, std::string_view host = "127.0.0.1") const;
  // The request targets in the order they arrived.
  std::vector<std::string> targets() const;

 private:
  void serve(Peer& peer);

  mutable std::mutex lock_;
  std::map<std::string, CannedAnswer> answers_;
  std::vector<std::string> targets_;
  LoopbackServer server_;
};

}  // namespace qm::test
