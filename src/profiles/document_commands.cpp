#include "profiles/document_commands.h"

#include "lib/args.h"
#include "profiles/document_store.h"

namespace qm {
namespace {

Body load_body(AppDataFolder folder, const char* file) {
  return [folder = std::move(folder), file](const Call& call) {
    const Loaded loaded = load_document(data_file_path(folder(), file));
    if (loaded.error) return call.reply.fail(*loaded.error);
    call.reply.ok(loaded.value);
  };
}

Body save_body(AppDataFolder folder, const char* file) {
  return [folder = std::move(folder), file](const Call& call) {
    const Json data = arg_json(call, "data");
    if (const auto error = save_document(data_file_path(folder(), file), data)) return call.reply.fail(*error);
    call.reply.ok(nullptr);
  };
}

}  // namespace

void add_document_bodies(CommandBodies& bodies, AppDataFolder folder) {
  bodies.profiles_load = load_body(folder, kProfilesFile);
  bodies.profiles_save = save_body(folder, kProfilesFile);
  bodies.history_load = load_body(folder, kHistoryFile);
  bodies.history_save = save_body(folder, kHistoryFile);
}

}  // namespace qm
