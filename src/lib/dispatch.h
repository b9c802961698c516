#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/call.h"

namespace qm {

// Where a command's body runs: on the main thread inside the dispatch, or as a
// detached task of the asynchronous runtime.
enum class Runs { Inline, Task };

// A command body reads its own arguments (throwing ArgumentError) and answers the reply.
using Body = std::function<void(const Call&)>;

struct Command {
  std::string name;
  Runs runs;
  Body body;
};

// Starts `job` on the asynchronous runtime and returns at once.
using TaskRunner = std::function<void(std::function<void()> job)>;

// Recognises a command by name, runs it on its thread and makes sure it is answered.
class Dispatcher {
 public:
  Dispatcher(std::vector<Command> commands, TaskRunner tasks);

  // False when no command has this name (the shell then answers "not found").
  bool invoke_handler(Call call) const;

 private:
  static constexpr std::size_t kShortest = 8;
  static constexpr std::size_t kLongest = 15;

  const Command* find(std::string_view name) const;

  std::array<std::vector<Command>, kLongest - kShortest + 1> by_length_;
  TaskRunner tasks_;
};

// Runs `body` for `call`, turning a thrown error into the call's rejection.
void run_body(const Body& body, const Call& call);

}  // namespace qm
