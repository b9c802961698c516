/*
 * Answers HTTPS requests from a table that a test fills by target, and keeps a list of the targets
 * asked for. Each connection carries one request: serve does the handshake, reads the head, looks
 * up the answer, writes it and closes. The table and the list are shared between serve and the
 * test's own calls, so both are touched only under lock_.
 */
#include "net/test_https_server.h"

#include <thread>

#include "net/http_agent.h"

namespace qm::test {

HttpsTestServer::HttpsTestServer(const TestCa& ca)
    : server_([this](Peer& peer) { serve(peer); }, ca.issue({"localhost"}, {"127.0.0.1"})) {}

void HttpsTestServer::answer(const std::string& target, CannedAnswer answer) {
  std::lock_guard guard(lock_);
  answers_[target] = std::move(answer);
}

std::string HttpsTestServer::url(std::string_view target, std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(server_.port()) + std::string(target);
}

std::vector<std::string> HttpsTestServer::targets() const {
  std::lock_guard guard(lock_);
  return targets_;
}

void HttpsTestServer::serve(Peer& peer) {
  if (!peer.accept_tls()) return;
  const std::string head = peer.read_head();
  // In "GET /ok HTTP/1.1" the first space is at 3, so start is 4; the next is at 7, which leaves
  // the 3 characters "/ok".
  const std::size_t start = head.find(' ') + 1;
  const std::string target = head.substr(start, head.find(' ', start) - start);
  CannedAnswer answer{.status = 404, .body = {'g', 'o', 'n', 'e'}};
  {
    // The answer is copied out so that the lock is free again before the stall and the writes.
    std::lock_guard guard(lock_);
    targets_.push_back(target);
    if (const auto found = answers_.find(target); found != answers_.end()) answer = found->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + std::string(net::reason_phrase(answer.status)) +
                    "\r\nConnection: close\r\n";
  for (const auto& line : answer.headers) out += line + "\r\n";
  if (answer.declare_length) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  out += "\r\n";
  // The head goes out on its own, so a client has it before the stall begins.
  peer.write(Bytes(out.begin(), out.end()));
  std::this_thread::sleep_for(answer.stall_after_head);
  peer.write(answer.body);
  peer.tls_shutdown();
}

}  // namespace qm::test
