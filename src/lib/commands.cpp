/*
 * Builds the command table by pairing each command name with where it runs and with a copy of the
 * matching body from the caller. The result is what a Dispatcher takes over when it is
 * constructed.
 */
#include "lib/commands.h"

namespace qm {

std::vector<Command> host_commands(const CommandBodies& b) {
  const auto entry = [](const char* name, Runs runs, const Body& body) { return Command{name, runs, body}; };
  // Each name must have 8 to 15 characters, or the Dispatcher ends the process when it is built. A
  // body left unset is still listed; calling it throws std::bad_function_call, which run_body
  // turns into a rejection.
  return {
      entry("tcp_connect", Runs::Task, b.tcp_connect),
      entry("tcp_send", Runs::Inline, b.tcp_send),
      entry("tcp_close", Runs::Inline, b.tcp_close),
      entry("secret_get", Runs::Inline, b.secret_get),
      entry("secret_set", Runs::Inline, b.secret_set),
      entry("secret_delete", Runs::Inline, b.secret_delete),
      entry("app_info", Runs::Inline, b.app_info),
      entry("update_check", Runs::Task, b.update_check),
      entry("update_download", Runs::Task, b.update_download),
      entry("update_install", Runs::Inline, b.update_install),
      entry("sound_fetch", Runs::Task, b.sound_fetch),
      entry("sound_list", Runs::Task, b.sound_list),
      entry("sound_read", Runs::Task, b.sound_read),
      entry("logs_prune", Runs::Task, b.logs_prune),
      entry("log_append", Runs::Task, b.log_append),
      entry("history_save", Runs::Task, b.history_save),
      entry("history_load", Runs::Task, b.history_load),
      entry("profiles_save", Runs::Task, b.profiles_save),
      entry("profiles_load", Runs::Task, b.profiles_load),
      entry("documents_kept", Runs::Inline, b.documents_kept),
  };
}

}  // namespace qm
