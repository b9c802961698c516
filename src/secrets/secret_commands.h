#pragma once

#include <asio/thread_pool.hpp>
#include <functional>
#include <string>

#include "lib/commands.h"
#include "secrets/credentials.h"

namespace qm {

// The three password commands. Each call of the credential store is a blocking round
// trip that a locked store may stretch without bound, so the calls run one after
// another, in order, on a thread of their own; the dispatch on the main thread only
// reads the arguments, and the page's reply hands the answer back to the main thread.
class SecretCommands {
 public:
  SecretCommands(SecretStore& store, std::string service);
  SecretCommands(const SecretCommands&) = delete;
  SecretCommands& operator=(const SecretCommands&) = delete;

  // Fills in secret_get, secret_set and secret_delete.
  void add_bodies(CommandBodies& bodies);

 private:
  void later(std::function<void()> job);

  Credentials credentials_;
  asio::thread_pool thread_{1};
};

}  // namespace qm
