#pragma once

// Loopback peers, certificates and a recording event channel for the connection tests.

#include <openssl/ssl.h>

#include <asio/thread_pool.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/event_channel.h"
#include "tcp/connections.h"

namespace qm::test {

using namespace std::chrono_literals;

// How long any one wait of a test may take before it counts as a failure.
inline constexpr auto kTestWait = 10s;

struct KeyAndCert {
  std::string key_pem;
  std::string cert_pem;
};

// A certificate authority made for one test run.
class TestCa {
 public:
  TestCa();
  ~TestCa();
  // A server certificate for these names (DNS names and IP addresses).
  KeyAndCert issue(const std::vector<std::string>& dns, const std::vector<std::string>& ips) const;
  // The authority's certificate in a file of its own, removed with the authority.
  const std::string& cert_file() const { return cert_file_; }

 private:
  EVP_PKEY* key_;
  X509* cert_;
  std::string cert_file_;
};

// One accepted connection, seen from the server's side.
class Peer {
 public:
  Peer(int fd, SSL_CTX* tls);
  ~Peer();
  bool accept_tls();
  void write(const Bytes& bytes);
  // Writes `bytes` until the client has read nothing for `stall`; answers how much went out.
  std::size_t write_until_stalled(const Bytes& bytes, std::chrono::milliseconds stall);
  // Reads until the end of the stream; `close_notify` tells whether TLS ended with the alert.
  Bytes read_to_end(bool* close_notify = nullptr);
  // Reads what has arrived (at least one byte, or the end).
  void read_some();
  // Reads an HTTP request's head, through TLS once it is up; empty when the stream ends first.
  std::string read_head();
  // Sends TLS's close-notify alert.
  void tls_shutdown();
  // After TLS ended: whether the plain socket then reports its end of stream.
  bool socket_at_end();
  // Closes with a reset instead of an orderly end.
  void reset();

 private:
  // Reads and writes go through TLS once the handshake is done, else to the socket itself.
  bool secured() const;

  int fd_;
  SSL* ssl_ = nullptr;
};

// A server on 127.0.0.1 that runs `serve` for each connection it accepts, one at a time.
class LoopbackServer {
 public:
  using Serve = std::function<void(Peer&)>;
  explicit LoopbackServer(Serve serve, std::optional<KeyAndCert> tls = std::nullopt, int backlog = 8);
  ~LoopbackServer();
  std::uint16_t port() const { return port_; }
  // Whether `count` connections have been accepted, waiting up to `within` for them.
  bool wait_accepted(int count, std::chrono::milliseconds within = kTestWait) const;

 private:
  int listener_;
  std::uint16_t port_;
  SSL_CTX* tls_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closed_port();

// The page's end of a channel, recording what the host sends. While `behind`, each
// send answers false and keeps its `ready` until `catch_up`.
class RecordingChannel : public EventChannel {
 public:
  struct Message {
    Json json;
    std::optional<Bytes> data;
  };

  bool send(Json message, std::optional<Bytes> data, std::function<void()> ready) override;
  void end() override;

  void set_behind(bool behind);
  void catch_up();
  bool wait_ended(std::chrono::milliseconds within = kTestWait);
  bool wait_messages(std::size_t count, std::chrono::milliseconds within = kTestWait);
  std::vector<Message> messages();
  // The events in order, e.g. "open data close:null", "close:the server refused the connection".
  std::string summary();
  // The bytes of every data event, joined.
  Bytes data();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Message> messages_;
  std::vector<std::function<void()>> waiting_;
  bool behind_ = false;
  bool ended_ = false;
};

// A connection table on a runtime of its own.
struct Host {
  explicit Host(ConnectionLimits limits = {});
  ~Host();
  asio::thread_pool workers{2};
  asio::thread_pool blocking{1};
  std::shared_ptr<Connections> conns;
};

Bytes pattern(std::size_t size, std::uint8_t seed = 0);

}  // namespace qm::test
