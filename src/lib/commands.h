#pragma once

#include <vector>

#include "lib/dispatch.h"

namespace qm {

// The bodies of the 20 host commands; each service fills in its own.
struct CommandBodies {
  Body tcp_connect, tcp_send, tcp_close;
  Body secret_get, secret_set, secret_delete;
  Body app_info;
  Body update_check, update_download, update_install;
  Body sound_fetch, sound_list, sound_read;
  Body logs_prune, log_append;
  Body history_save, history_load, profiles_save, profiles_load, documents_kept;
};

// The command table: each name with the thread it runs on.
std::vector<Command> host_commands(const CommandBodies& bodies);

}  // namespace qm
