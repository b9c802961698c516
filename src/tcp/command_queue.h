#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "lib/reply.h"

namespace qm {

// A message on one connection's command queue.
struct TcpSend {
  Bytes bytes;
};
struct TcpClose {};
using TcpCommand = std::variant<TcpSend, TcpClose>;

// The unbounded queue between the commands (many producers, through the one
// sending end the table holds) and the connection's task (its only consumer).
namespace command_queue {
struct State;
}

// The sending end; when it is dropped, the receiving end hears that no sender is left.
class CommandSender {
 public:
  explicit CommandSender(std::shared_ptr<command_queue::State> state);
  CommandSender(CommandSender&&) noexcept = default;
  CommandSender& operator=(CommandSender&&) noexcept;
  ~CommandSender();

  // Never waits; false when the consumer has closed the queue (the command is dropped).
  bool push(TcpCommand command) const;
  const void* queue() const { return state_.get(); }

 private:
  std::shared_ptr<command_queue::State> state_;
};

// The receiving end; dropping it closes the queue.
class CommandReceiver {
 public:
  // Gets the next command, or none once no sender is left.
  using Handler = std::function<void(std::optional<TcpCommand>)>;

  explicit CommandReceiver(std::shared_ptr<command_queue::State> state);
  CommandReceiver(CommandReceiver&&) noexcept = default;
  ~CommandReceiver();

  // Runs `handler` exactly once, on this thread when a command is waiting, else on
  // the pushing thread; at most one handler waits at a time.
  void next(Handler handler);

  // Closes the queue: later pushes fail and what is queued is discarded.
  void close();
  const void* queue() const { return state_.get(); }

 private:
  std::shared_ptr<command_queue::State> state_;
};

struct CommandQueue {
  CommandSender sender;
  CommandReceiver receiver;
};

CommandQueue make_command_queue();

}  // namespace qm
