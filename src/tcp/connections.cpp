/*
 * Keeps a locked map from connection id to the sending half of that connection's command queue.
 * connect makes the queue, files the sender and hands the receiver to a new task, so send and
 * close do no I/O: they push a command that the task takes later. remove takes the entry out
 * again.
 */
#include "tcp/connections.h"

#include <optional>

namespace qm {

Connections::Connections(asio::any_io_executor workers, TaskRunner blocking, ConnectionLimits limits)
    : workers_(std::move(workers)), blocking_(std::move(blocking)), limits_(limits) {}

std::uint32_t Connections::connect(std::string host, std::uint16_t port, bool tls, ChannelPtr channel) {
  const std::uint32_t id = next_id_.fetch_add(1) + 1;
  CommandQueue queue = make_command_queue();
  std::optional<CommandSender> replaced;  // only after the id wrapped; dropped outside the lock
  {
    std::lock_guard guard(lock_);
    auto [entry, inserted] = senders_.try_emplace(id, std::move(queue.sender));
    if (!inserted) {
      replaced.emplace(std::move(entry->second));
      entry->second = std::move(queue.sender);
    }
  }
  // The sender is in the table before the task starts, so even a task that ends at once finds its
  // entry to remove.
  start_connection_task(
      workers_, blocking_, limits_,
      {std::move(host), port, tls, std::move(queue.receiver), std::move(channel), shared_from_this(), id});
  return id;
}

void Connections::push(std::uint32_t id, TcpCommand command) {
  std::lock_guard guard(lock_);
  const auto entry = senders_.find(id);
  if (entry != senders_.end()) entry->second.push(std::move(command));
}

void Connections::send(std::uint32_t id, Bytes bytes) { push(id, TcpSend{std::move(bytes)}); }

void Connections::close(std::uint32_t id) { push(id, TcpClose{}); }

void Connections::remove(std::uint32_t id, const void* queue) {
  std::optional<CommandSender> removed;
  {
    std::lock_guard guard(lock_);
    const auto entry = senders_.find(id);
    if (entry == senders_.end() || entry->second.queue() != queue) return;
    // Moved out so that the sender is destroyed after the lock is released.
    removed.emplace(std::move(entry->second));
    senders_.erase(entry);
  }
}

}  // namespace qm
