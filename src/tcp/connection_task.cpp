#include "tcp/connection_task.h"

#include <openssl/ssl.h>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "tcp/connections.h"
#include "tcp/io_error.h"
#include "tcp/resolve.h"
#include "tcp/tls_client.h"

namespace qm {
namespace {

using asio::ip::tcp;

// The most one read takes from the socket, and so the most one data event carries.
constexpr std::size_t kReadBuffer = 16384;

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// When a read arrived, in milliseconds of a monotonic clock: the page dates the game's text by it,
// not by when it gets round to the read. After reading was held back, `held` says for how long:
// what the game sent meanwhile waited in the socket's buffers and now arrives in a rush.
Json data_event(Clock::duration held) {
  Json event = {{"event", "data"}, {"at", milliseconds(Clock::now().time_since_epoch())}};
  if (held > Clock::duration::zero()) event["held"] = milliseconds(held);
  return event;
}

Json close_event(const std::optional<std::string>& reason) {
  return {{"event", "close"}, {"data", reason ? Json(*reason) : Json(nullptr)}};
}

class ConnectionTask : public std::enable_shared_from_this<ConnectionTask> {
 public:
  ConnectionTask(const asio::any_io_executor& executor, TaskRunner blocking, ConnectionLimits limits,
                 ConnectionInputs inputs)
      : strand_(asio::make_strand(executor)),
        blocking_(std::move(blocking)),
        limits_(limits),
        in_(std::move(inputs)),
        socket_(strand_),
        timer_(strand_) {}

  void start() {
    asio::post(strand_, [self = shared_from_this()] { self->connect(); });
  }

 private:
  enum class Stage { Connecting, Handshake, Open, ShuttingDown, Ended };

  // Ends the task with `reason` unless `stage` is over before `limit` passes.
  void limit(Stage stage, std::chrono::milliseconds limit, const char* reason) {
    stage_ = stage;
    timer_.expires_after(limit);
    timer_.async_wait([self = shared_from_this(), stage, reason](const asio::error_code& error) {
      if (!error && self->stage_ == stage) self->finish(reason);
    });
  }

  void connect() {
    limit(Stage::Connecting, limits_.connect, "the server didn't answer");
    asio::error_code not_an_address;
    const asio::ip::address address = asio::ip::make_address(in_.host, not_an_address);
    if (!not_an_address) {
      connect_to({tcp::endpoint(address, in_.port)});
      return;
    }
    blocking_([self = shared_from_this()] {
      Resolved found = resolve_host(self->in_.host, self->in_.port);
      asio::post(self->strand_, [self, found = std::move(found)]() mutable {
        if (self->stage_ != Stage::Connecting) return;
        if (found.endpoints.empty()) return self->finish(found.error);
        self->connect_to(std::move(found.endpoints));
      });
    });
  }

  void connect_to(std::vector<tcp::endpoint> endpoints) {
    asio::async_connect(socket_, std::move(endpoints),
                        [self = shared_from_this()](const asio::error_code& error, const tcp::endpoint&) {
                          self->on_connected(error);
                        });
  }

  void on_connected(const asio::error_code& error) {
    if (stage_ != Stage::Connecting) return;
    if (error) return finish(describe_io_error(error));
    asio::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    if (in_.tls) return start_tls();
    open();
  }

  void start_tls() {
    TlsClientConfig config = tls_client_config();
    if (!config.context) return finish(config.error);
    context_.emplace(std::move(*config.context));
    tls_.emplace(socket_, *context_);
    if (!expect_server_name(tls_->native_handle(), in_.host)) return finish(in_.host + " is not a valid server name");
    limit(Stage::Handshake, limits_.handshake, "the secure connection timed out");
    tls_->async_handshake(asio::ssl::stream_base::client, [self = shared_from_this()](const asio::error_code& error) {
      if (self->stage_ != Stage::Handshake) return;
      if (error)
        return self->finish("secure connection failed (" + handshake_error_text(self->tls_->native_handle(), error) +
                            ")");
      self->open();
    });
  }

  void open() {
    stage_ = Stage::Open;
    timer_.cancel();
    buffer_.assign(kReadBuffer, 0);
    push({{"event", "open"}}, std::nullopt);
    read_next();
    wait_command();
  }

  // Hands one event to the page; while the page is behind, the socket is not read.
  void push(Json message, std::optional<Bytes> data) {
    std::weak_ptr<ConnectionTask> weak = weak_from_this();
    const bool room = in_.channel->send(std::move(message), std::move(data), [weak] {
      if (auto self = weak.lock()) asio::post(self->strand_, [self] { self->resume_reading(); });
    });
    if (!room && !paused_) {
      paused_ = true;
      paused_at_ = Clock::now();
    }
  }

  void resume_reading() {
    if (paused_) held_ += Clock::now() - paused_at_;
    paused_ = false;
    read_next();
  }

  // One read at a time, and none while the page is behind: TCP then slows the server.
  void read_next() {
    if (stage_ != Stage::Open || reading_ || paused_) return;
    reading_ = true;
    auto done = [self = shared_from_this()](const asio::error_code& error, std::size_t n) { self->on_read(error, n); };
    if (tls_)
      tls_->async_read_some(asio::buffer(buffer_), std::move(done));
    else
      socket_.async_read_some(asio::buffer(buffer_), std::move(done));
  }

  void on_read(const asio::error_code& error, std::size_t n) {
    reading_ = false;
    if (stage_ != Stage::Open) return;
    if (error == asio::error::eof || (!error && n == 0)) return finish(std::nullopt);
    if (error) return finish(describe_io_error(error));
    push(data_event(std::exchange(held_, {})),
         Bytes(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n)));
    read_next();
  }

  void wait_command() {
    in_.commands.next([self = shared_from_this()](std::optional<TcpCommand> command) {
      asio::post(self->strand_,
                 [self, command = std::move(command)]() mutable { self->on_command(std::move(command)); });
    });
  }

  void on_command(std::optional<TcpCommand> command) {
    if (stage_ != Stage::Open) return;
    if (!command || std::holds_alternative<TcpClose>(*command)) return shut_down();
    writing_ = std::move(std::get<TcpSend>(*command).bytes);
    if (writing_.empty()) return wait_command();
    auto done = [self = shared_from_this()](const asio::error_code& error, std::size_t n) {
      self->on_written(error, n);
    };
    if (tls_)
      asio::async_write(*tls_, asio::buffer(writing_), std::move(done));
    else
      asio::async_write(socket_, asio::buffer(writing_), std::move(done));
  }

  void on_written(const asio::error_code& error, std::size_t n) {
    if (stage_ != Stage::Open) return;
    if (error) return finish(describe_io_error(error));
    if (n < writing_.size()) return finish("write zero");
    writing_ = {};
    wait_command();
  }

  // Sends close-notify (with TLS) and shuts the sending side; never waits for the peer.
  void shut_down() {
    stage_ = Stage::ShuttingDown;
    if (!tls_) {
      asio::error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_send, ignored);
      return finish(std::nullopt);
    }
    // Counting the peer's close-notify as had lets the shutdown send ours without waiting for it.
    SSL* ssl = tls_->native_handle();
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
    tls_->async_shutdown([self = shared_from_this()](const asio::error_code&) {
      asio::error_code ignored;
      self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
      self->finish(std::nullopt);
    });
  }

  // Every path ends here once: the socket closes, queued commands are dropped, the id
  // leaves the table, and only then does the page get the close event.
  void finish(const std::optional<std::string>& reason) {
    if (stage_ == Stage::Ended) return;
    stage_ = Stage::Ended;
    timer_.cancel();
    asio::error_code ignored;
    socket_.close(ignored);
    in_.commands.close();
    in_.conns->remove(in_.id, in_.commands.queue());
    in_.channel->send(close_event(reason), std::nullopt, nullptr);
    in_.channel->end();
  }

  asio::strand<asio::any_io_executor> strand_;
  const TaskRunner blocking_;
  const ConnectionLimits limits_;
  ConnectionInputs in_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::optional<asio::ssl::context> context_;
  std::optional<asio::ssl::stream<tcp::socket&>> tls_;
  Stage stage_ = Stage::Connecting;
  Bytes buffer_;
  Bytes writing_;
  bool reading_ = false;
  bool paused_ = false;
  Clock::time_point paused_at_;
  // Time reading was held back since the last read.
  Clock::duration held_{};
};

}  // namespace

void start_connection_task(const asio::any_io_executor& executor, const TaskRunner& blocking, ConnectionLimits limits,
                           ConnectionInputs inputs) {
  std::make_shared<ConnectionTask>(executor, blocking, limits, std::move(inputs))->start();
}

}  // namespace qm
