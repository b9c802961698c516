/*
 * Starts the process in a fixed order: process-wide settings and the display, then the runtime,
 * the command bodies, the dispatcher made from them, the application context and last the window's
 * event loop. The features put their handlers into one shared CommandBodies. What run creates
 * stays alive until the process ends, because after the loop it leaves through std::_Exit and not
 * by returning.
 */
#include "app/run.h"

#include <openssl/ssl.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/host_folders.h"
#include "assets/asset_table.h"
#include "lib/app_info.h"
#include "lib/build_info.h"
#include "lib/commands.h"
#include "lib/context.h"
#include "lib/fatal.h"
#include "lib/host_runtime.h"
#include "lib/push_queue.h"
#include "logs/log_commands.h"
#include "platform/app_paths.h"
#include "platform/host_memory.h"
#include "platform/secret_service.h"
#include "platform/shell.h"
#include "profiles/document_commands.h"
#include "secrets/secret_commands.h"
#include "sounds/sound_commands.h"
#include "tcp/tcp_commands.h"
#include "update/build_settings.h"
#include "update/download.h"
#include "update/update_commands.h"

namespace qm {
namespace {

// The application context is built on a thread of its own with a large stack.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// The new thread writes its result into job, which lives in this stack frame, so this function
// must not return before the join.
AppContext build_context_on_large_stack() {
  struct Job {
    std::optional<AppContext> context;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        set_thread_name("context");
        static_cast<Job*>(data)->context.emplace(generate_context(PAGE_ASSETS));
        return nullptr;
      },
      &job);
  // The attributes matter only while the thread is created, so they can go before it has finished
  // and also when creation failed.
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number and does not set errno. The check has to come before
  // the join, since a failed call leaves no valid thread handle.
  if (error != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  // The join has ended the other thread, so the context is filled and nothing else touches it.
  return std::move(*job.context);
}

// Starts at 1 to pass over the program name and compares whole arguments: "--automation=1" does
// not count as "--automation".
bool has_flag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == flag) return true;
  return false;
}

}  // namespace

int run(int argc, char** argv) {
  platform::share_malloc_arenas();
  // Installs OpenSSL's default provider for the whole process; a second call is harmless.
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  // Without a display the start ends here with exit code 1, before the runtime exists.
  if (!platform::open_display(argc, argv)) return 1;

  HostRuntime runtime;
  PushQueue push;
  const auto conns = std::make_shared<Connections>(runtime.workers().get_executor(), runtime.blocking_runner());

  CommandBodies bodies;
  add_tcp_bodies(bodies, conns);
  const UpdateSettings updates = update_settings_of_build(platform::cache_dir() / "quillmere" / "updates");
  // The commands and app_info share one lookup, so what the page names is where the files go.
  const HostFolders folders = desktop_folders();
  bodies.app_info = [key = updates.public_key, folders](const Call& call) {
    call.reply.ok_json_text(
        app_info_json(build::kFlavour, build::kVersion, key, shown_folders(folders, platform::home_dir())));
  };
  add_update_bodies(bodies, std::make_shared<Updater>(updates, std::make_shared<UpdateState>(), download_capped),
                    runtime.blocking_runner(), platform::end_application);
  add_document_bodies(
      bodies, [] { return platform::app_data_dir(build::kAppIdentifier); }, platform::home_dir());
  add_log_bodies(bodies, folders.logs, runtime.blocking_runner());
  platform::SecretServiceStore secret_service(build::kAppIdentifier);
  SecretCommands secrets(secret_service, build::kProductName);
  secrets.add_bodies(bodies);
  add_sound_bodies(bodies, folders.documents, runtime.blocking_runner());
  // Comes after the last body is added, so the command table is made from the complete set.
  const Dispatcher dispatcher(host_commands(bodies), runtime.task_runner());

  const AppContext context = build_context_on_large_stack();
  const int code = platform::run_shell(context, dispatcher, push, {.automation = has_flag(argc, argv, "--automation")});
  // Connections and downloads still running end with the process, not one by one.
  std::fflush(nullptr);
  // Runs no destructors or exit handlers and need not flush stdio, hence the fflush before it.
  std::_Exit(code);
}

}  // namespace qm
