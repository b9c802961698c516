/*
 * Passes commands from a sender to a receiver through a State that both ends share. A command goes
 * straight to a waiting handler if there is one, else into the deque, so a handler waits only
 * while the deque is empty. Handlers run after the lock is released, because one that called back
 * into the queue would otherwise deadlock.
 */
#include "tcp/command_queue.h"

#include <deque>
#include <mutex>

namespace qm {

namespace command_queue {
struct State {
  std::mutex lock;
  std::deque<TcpCommand> queued;
  CommandReceiver::Handler waiting;
  bool has_sender = true;
  bool closed = false;
};
}  // namespace command_queue

using command_queue::State;

CommandSender::CommandSender(std::shared_ptr<State> state) : state_(std::move(state)) {}

CommandSender& CommandSender::operator=(CommandSender&& other) noexcept {
  if (this != &other) {
    // Destroying `gone` tells the old queue's receiver that its sender has left; a defaulted move
    // would drop the old state without a word.
    CommandSender gone(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

CommandSender::~CommandSender() {
  // A moved-from sender holds no state and has nobody to tell.
  if (!state_) return;
  CommandReceiver::Handler wake;
  {
    std::lock_guard guard(state_->lock);
    state_->has_sender = false;
    if (state_->queued.empty()) wake = std::move(state_->waiting);
    state_->waiting = nullptr;
  }
  if (wake) wake(std::nullopt);
}

bool CommandSender::push(TcpCommand command) const {
  CommandReceiver::Handler wake;
  {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return false;
    if (state_->waiting) {
      wake = std::move(state_->waiting);
      state_->waiting = nullptr;
    } else {
      state_->queued.push_back(std::move(command));
    }
  }
  // `command` is still whole here: it moves into the deque only when no handler was waiting.
  if (wake) wake(std::move(command));
  return true;
}

CommandReceiver::CommandReceiver(std::shared_ptr<State> state) : state_(std::move(state)) {}

CommandReceiver::~CommandReceiver() {
  if (state_) close();
}

void CommandReceiver::next(Handler handler) {
  std::optional<TcpCommand> command;
  {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return;
    // Queued commands are handed out even after the sender is gone; the handler gets none only
    // once they run out.
    if (!state_->queued.empty()) {
      command = std::move(state_->queued.front());
      state_->queued.pop_front();
    } else if (state_->has_sender) {
      state_->waiting = std::move(handler);
      return;
    }
  }
  handler(std::move(command));
}

void CommandReceiver::close() {
  std::lock_guard guard(state_->lock);
  state_->closed = true;
  state_->queued.clear();
  state_->waiting = nullptr;
}

CommandQueue make_command_queue() {
  auto state = std::make_shared<State>();
  return {CommandSender(state), CommandReceiver(state)};
}

}  // namespace qm
