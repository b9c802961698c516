#pragma once

#include <asio/thread_pool.hpp>

#include "lib/dispatch.h"

namespace qm {

// The asynchronous runtime of the host: worker threads for command tasks and
// game connections, and a pool for blocking file and network jobs. Tasks are
// never awaited: whatever still runs at the end ends with the process.
class HostRuntime {
 public:
  HostRuntime();

  TaskRunner task_runner();
  TaskRunner blocking_runner();
  asio::thread_pool& workers() { return workers_; }

 private:
  asio::thread_pool workers_;
  asio::thread_pool blocking_;
};

}  // namespace qm
