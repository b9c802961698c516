#pragma once

#include <asio/any_io_executor.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "lib/dispatch.h"
#include "lib/event_channel.h"
#include "tcp/command_queue.h"
#include "tcp/connection_task.h"

namespace qm {

// The table of open game connections, one for the life of the process. The
// page names a connection by the id `connect` answers; only the connection's
// own task touches its socket, and reaches it through its command queue.
class Connections : public std::enable_shared_from_this<Connections> {
 public:
  // Tasks run on `workers`; name resolution on `blocking`.
  Connections(asio::any_io_executor workers, TaskRunner blocking, ConnectionLimits limits = {});

  // Answers the new id at once; the connection's events arrive on `channel`.
  std::uint32_t connect(std::string host, std::uint16_t port, bool tls, ChannelPtr channel);

  // Queue bytes to write, or the end of the link; an unknown id loses them silently.
  void send(std::uint32_t id, Bytes bytes);
  void close(std::uint32_t id);

  // The task's last act: drops its own entry (not one that a newer connection put under a reused id).
  void remove(std::uint32_t id, const void* queue);

 private:
  void push(std::uint32_t id, TcpCommand command);

  const asio::any_io_executor workers_;
  const TaskRunner blocking_;
  const ConnectionLimits limits_;
  std::mutex lock_;
  std::unordered_map<std::uint32_t, CommandSender> senders_;
  std::atomic<std::uint32_t> next_id_{0};
};

}  // namespace qm
