#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/dispatch.h"
#include "lib/event_channel.h"
#include "tcp/command_queue.h"

namespace qm {

class Connections;

// The only time limits a game connection has: connecting (name resolution
// included) and the TLS handshake. No idle, read or write limit.
inline constexpr std::chrono::milliseconds kConnectLimit{15000};
inline constexpr std::chrono::milliseconds kHandshakeLimit{15000};

struct ConnectionLimits {
  std::chrono::milliseconds connect = kConnectLimit;
  std::chrono::milliseconds handshake = kHandshakeLimit;
};

// Everything one connection's task owns from its start.
struct ConnectionInputs {
  std::string host;
  std::uint16_t port;
  bool tls;
  CommandReceiver commands;
  ChannelPtr channel;
  std::shared_ptr<Connections> conns;
  std::uint32_t id;
};

// Starts the task of one game connection on `executor` and returns at once. It
// connects, sends {"event":"open"}, one data event per read, writes what is sent,
// and ends with exactly one close event (after removing its id from `conns`).
// `blocking` runs the name resolution.
void start_connection_task(const asio::any_io_executor& executor, const TaskRunner& blocking, ConnectionLimits limits,
                           ConnectionInputs inputs);

}  // namespace qm
