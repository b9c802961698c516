/*
 * Looks up a command by name among those of the same length, then runs its body at once or hands
 * it to the task runner. Both ways go through run_body, so a thrown std::exception becomes the
 * call's rejection.
 */
#include "lib/dispatch.h"

#include "lib/fatal.h"

namespace qm {

Dispatcher::Dispatcher(std::vector<Command> commands, TaskRunner tasks) : tasks_(std::move(tasks)) {
  for (auto& command : commands) {
    const std::size_t n = command.name.size();
    if (n < kShortest || n > kLongest) fatal("command name out of the dispatch range: " + command.name);
    // `tcp_send` has 8 characters and goes to list 0, `update_download` has 15 and goes to list 7.
    by_length_[n - kShortest].push_back(std::move(command));
  }
}

const Command* Dispatcher::find(std::string_view name) const {
  if (name.size() < kShortest || name.size() > kLongest) return nullptr;
  for (const Command& command : by_length_[name.size() - kShortest])
    if (command.name == name) return &command;
  return nullptr;
}

bool Dispatcher::invoke_handler(Call call) const {
  const Command* command = find(call.name);
  if (!command) return false;
  if (command->runs == Runs::Inline) {
    run_body(command->body, call);
  } else {
    // The job owns copies of the body and the call, as it may run after the dispatcher is gone.
    tasks_([body = command->body, call = std::move(call)] { run_body(body, call); });
  }
  return true;
}

void run_body(const Body& body, const Call& call) {
  try {
    body(call);
  } catch (const std::exception& error) {
    call.reply.fail(error.what());
  }
}

}  // namespace qm
