/*
 * Sets up two thread pools and hands out runners that post jobs to them. Each job first sets its
 * thread's name for fatal messages.
 */
#include "lib/host_runtime.h"

#include <asio/post.hpp>
#include <thread>

#include "lib/fatal.h"

namespace qm {
namespace {

// Blocking jobs wait on disks and servers, not processors.
constexpr std::size_t kBlockingThreads = 16;

std::size_t worker_count() {
  // The standard allows 0 here when the number of processors is unknown.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 2 : n;
}

TaskRunner runner_for(asio::thread_pool& pool, const char* name) {
  // The runner refers to the pool, so it must not be used after the HostRuntime is gone.
  return [&pool, name](std::function<void()> job) {
    asio::post(pool, [job = std::move(job), name] {
      set_thread_name(name);
      job();
    });
  };
}

}  // namespace

HostRuntime::HostRuntime() : workers_(worker_count()), blocking_(kBlockingThreads) {}

TaskRunner HostRuntime::task_runner() { return runner_for(workers_, "worker"); }

TaskRunner HostRuntime::blocking_runner() { return runner_for(blocking_, "blocking"); }

}  // namespace qm
