/*
 * Supplies the TCP tests with a remote end, certificates and an event recorder. LoopbackServer
 * accepts on its own thread and gives each connection to the test's handler as a Peer, which does
 * blocking reads and writes, plain or over TLS. TestCa issues the server certificates that such a
 * server can present. RecordingChannel stores events under a lock and wakes waiting tests, and
 * Host owns the thread pools that the connection table runs on.
 */
#include "tcp/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/post.hpp>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace qm::test {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kAcceptPoll = 50ms;

// Adds the oldest error in this thread's OpenSSL queue to the message and removes it from the
// queue.
[[noreturn]] void broken(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + ERR_error_string(ERR_get_error(), nullptr));
}

void add_extension(X509* cert, X509V3_CTX* ctx, int nid, const std::string& value) {
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.c_str());
  if (!ext) broken("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Builds and signs a certificate valid from an hour ago until a day ahead. With no issuer it makes
// a self-signed CA certificate and ignores san; with one it makes a server certificate signed by
// issuer_key. The caller frees the result.
X509* make_cert(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key, const std::string& san) {
  static std::atomic<long> serial{1};
  X509* cert = X509_new();
  // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  // A self-signed certificate copies its own subject here, so the subject must already be set.
  X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  add_extension(cert, &ctx, NID_subject_key_identifier, "hash");
  if (issuer) {
    // Copies the issuer's subject key identifier and fails if there is none; the CA got its own
    // from the line above when it was made.
    add_extension(cert, &ctx, NID_authority_key_identifier, "keyid:always");
    add_extension(cert, &ctx, NID_basic_constraints, "CA:FALSE");
    add_extension(cert, &ctx, NID_key_usage, "critical,digitalSignature");
    add_extension(cert, &ctx, NID_ext_key_usage, "serverAuth");
    add_extension(cert, &ctx, NID_subject_alt_name, san);
  } else {
    add_extension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  if (!X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256())) broken("signing");
  return cert;
}

// Runs a PEM writer against a memory buffer and returns the text. The string is built before
// BIO_free, since data points into the buffer.
template <class Write>
std::string pem(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

SSL_CTX* server_context(const KeyAndCert& identity) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  BIO* cert_bio = BIO_new_mem_buf(identity.cert_pem.data(), static_cast<int>(identity.cert_pem.size()));
  BIO* key_bio = BIO_new_mem_buf(identity.key_pem.data(), static_cast<int>(identity.key_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  if (!cert || !key || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1)
    broken("server identity");
  // The context holds its own references to the certificate and key, so these can be released.
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  return ctx;
}

// Splits the limit into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. option
// selects the receive or the send timeout.
void set_timeout(int fd, int option, std::chrono::milliseconds limit) {
  timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Binds with port 0, so the kernel picks a free port, and getsockname then reads back which one it
// was.
int loopback_listener(int backlog, std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no loopback listener");
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

TestCa::TestCa() : key_(EVP_EC_gen("P-256")), cert_(make_cert(key_, "Quillmere test CA", nullptr, nullptr, "")) {
  // mkstemp writes the final name into this array, so it has to be a modifiable buffer and is read
  // again below.
  char path[] = "/tmp/qm-test-ca-XXXXXX";
  const int fd = mkstemp(path);
  const std::string text = pem([&](BIO* b) { PEM_write_bio_X509(b, cert_); });
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("CA file");
  ::close(fd);
  cert_file_ = path;
}

TestCa::~TestCa() {
  ::unlink(cert_file_.c_str());
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

KeyAndCert TestCa::issue(const std::vector<std::string>& dns, const std::vector<std::string>& ips) const {
  // Builds the comma-separated list OpenSSL expects: the names a and b give "DNS:a,DNS:b", and the
  // addresses follow with "IP:".
  std::string san;
  for (const auto& name : dns) san += (san.empty() ? "" : ",") + std::string("DNS:") + name;
  for (const auto& ip : ips) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = make_cert(key, "test server", cert_, key_, san);
  KeyAndCert out{pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); }),
                 pem([&](BIO* b) { PEM_write_bio_X509(b, cert); })};
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

// Takes over the descriptor and bounds its reads and writes, so a silent client cannot hang the
// server thread for good. With a TLS context it prepares the session, but the handshake waits for
// accept_tls.
Peer::Peer(int fd, SSL_CTX* tls) : fd_(fd) {
  set_timeout(fd_, SO_RCVTIMEO, kTestWait);
  set_timeout(fd_, SO_SNDTIMEO, kTestWait);
  if (tls) {
    ssl_ = SSL_new(tls);
    SSL_set_fd(ssl_, fd_);
  }
}

Peer::~Peer() {
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
}

// False until the handshake is complete, so before accept_tls the reads and writes that ask here
// use the plain socket even on a TLS server.
bool Peer::secured() const { return ssl_ && SSL_is_init_finished(ssl_); }

bool Peer::accept_tls() { return SSL_accept(ssl_) == 1; }

// Loops because one call may take only part of the bytes. A failure or timeout ends it silently;
// the test sees the effect on the client's side.
void Peer::write(const Bytes& bytes) {
  const bool tls = secured();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = tls ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                      : static_cast<int>(::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Sends until one call makes no progress within stall, and returns how many bytes the kernel took.
// It writes to the socket directly, without TLS, and puts the usual send timeout back before
// returning.
std::size_t Peer::write_until_stalled(const Bytes& bytes, std::chrono::milliseconds stall) {
  set_timeout(fd_, SO_SNDTIMEO, stall);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, std::min(kChunk, bytes.size() - done), MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  set_timeout(fd_, SO_SNDTIMEO, kTestWait);
  return done;
}

Bytes Peer::read_to_end(bool* close_notify) {
  const bool tls = secured();
  Bytes out;
  std::uint8_t buffer[kChunk];
  for (;;) {
    const int n = tls ? SSL_read(ssl_, buffer, sizeof buffer) : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
    // End of stream, an error and a timeout all stop the loop, and what was read so far is
    // returned. close_notify becomes true only when the client ended TLS with its closing alert,
    // not when the socket merely closed.
    if (n <= 0) {
      if (close_notify) *close_notify = tls && SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN;
      return out;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

void Peer::read_some() {
  std::uint8_t buffer[kChunk];
  [[maybe_unused]] const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
}

// Reads one byte at a time so that nothing after the blank line is taken from the stream. If the
// link ends first, the partial head is dropped and the result is empty.
std::string Peer::read_head() {
  const bool tls = secured();
  std::string head;
  char c;
  while (!head.ends_with("\r\n\r\n")) {
    const int n = tls ? SSL_read(ssl_, &c, 1) : static_cast<int>(::recv(fd_, &c, 1, 0));
    if (n <= 0) return {};
    head += c;
  }
  return head;
}

void Peer::tls_shutdown() { SSL_shutdown(ssl_); }

// A result of 0 means the client closed its sending side; waiting data, an error or a timeout
// gives false.
bool Peer::socket_at_end() {
  std::uint8_t byte;
  return ::recv(fd_, &byte, 1, 0) == 0;
}

void Peer::reset() {
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of an orderly
  // end.
  linger hard{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd_);
  // Keeps the destructor from closing the number again, which may by then belong to another
  // descriptor.
  fd_ = -1;
}

LoopbackServer::LoopbackServer(Serve serve, std::optional<KeyAndCert> tls, int backlog)
    : listener_(loopback_listener(backlog, &port_)), tls_(tls ? server_context(*tls) : nullptr) {
  // A TLS peer writes through write(), which would end the test when the client has gone.
  std::signal(SIGPIPE, SIG_IGN);
  thread_ = std::thread([this, serve = std::move(serve)] {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Waits in steps of 50 ms, so the loop notices stop_ even when no client comes.
      if (poll(&p, 1, static_cast<int>(kAcceptPoll.count())) != 1) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      // Counted before the handler runs, so wait_accepted can return while the peer is still being
      // served.
      ++accepted_;
      // Lives for one round of the loop: when serve returns, its destructor closes the link. Until
      // then further clients wait in the backlog.
      Peer peer(fd, tls_);
      serve(peer);
    }
  });
}

LoopbackServer::~LoopbackServer() {
  // The thread uses the listener and the TLS context, so it must have ended before either is
  // released. The join also waits for a handler still running.
  stop_ = true;
  thread_.join();
  ::close(listener_);
  if (tls_) SSL_CTX_free(tls_);
}

bool LoopbackServer::wait_accepted(int count, std::chrono::milliseconds within) const {
  const auto until = std::chrono::steady_clock::now() + within;
  while (accepted_ < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(kAcceptPoll);
  }
  return true;
}

// Takes a free port and closes its listener at once, so a connect to it is refused unless
// something else binds the port in between.
std::uint16_t closed_port() {
  std::uint16_t port;
  ::close(loopback_listener(1, &port));
  return port;
}

// Records the message even while behind. Returning false then tells the sender to hold back until
// ready is called, which catch_up does.
bool RecordingChannel::send(Json message, std::optional<Bytes> data, std::function<void()> ready) {
  std::lock_guard guard(lock_);
  messages_.push_back({std::move(message), std::move(data)});
  changed_.notify_all();
  if (!behind_) return true;
  waiting_.push_back(std::move(ready));
  return false;
}

void RecordingChannel::end() {
  std::lock_guard guard(lock_);
  ended_ = true;
  changed_.notify_all();
}

void RecordingChannel::set_behind(bool behind) {
  std::lock_guard guard(lock_);
  behind_ = behind;
}

void RecordingChannel::catch_up() {
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard guard(lock_);
    resume.swap(waiting_);
  }
  // Called outside the lock, because a resumed sender may call send, which takes it. behind_ is
  // unchanged, so without set_behind(false) the next send has to wait again.
  for (auto& r : resume)
    if (r) r();
}

bool RecordingChannel::wait_ended(std::chrono::milliseconds within) {
  // The condition is tested under the lock before waiting, so an end that came earlier is not
  // missed.
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, within, [&] { return ended_; });
}

bool RecordingChannel::wait_messages(std::size_t count, std::chrono::milliseconds within) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, within, [&] { return messages_.size() >= count; });
}

std::vector<RecordingChannel::Message> RecordingChannel::messages() {
  std::lock_guard guard(lock_);
  return messages_;
}

// Joins the event names with spaces and adds the reason to a close: open, data and a close without
// a reason give "open data close:null".
std::string RecordingChannel::summary() {
  std::string out;
  for (const Message& m : messages()) {
    if (!out.empty()) out += " ";
    const std::string event = m.json.value("event", "?");
    out += event;
    if (event == "close") out += ":" + (m.json["data"].is_string() ? m.json["data"].get<std::string>() : "null");
  }
  return out;
}

Bytes RecordingChannel::data() {
  Bytes out;
  for (const Message& m : messages())
    if (m.data) out.insert(out.end(), m.data->begin(), m.data->end());
  return out;
}

// The job runner captures this, so the Host must stay in place while connections use it.
Host::Host(ConnectionLimits limits)
    : conns(std::make_shared<Connections>(
          workers.get_executor(), [this](std::function<void()> job) { asio::post(blocking, std::move(job)); },
          limits)) {}

Host::~Host() {
  // Both pools are told to stop before either is joined, so work still queued is abandoned rather
  // than waited for.
  workers.stop();
  blocking.stop();
  workers.join();
  blocking.join();
}

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes out(size);
  // The i / 251 term keeps the bytes from repeating every 256: with seed 0, byte 0 is 0 but byte
  // 256 is 1, so a shifted or lost block shows.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * 31 + seed + i / 251) & 0xff);
  return out;
}

}  // namespace qm::test
