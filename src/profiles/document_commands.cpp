#include "profiles/document_commands.h"

#include <atomic>
#include <memory>

#include "lib/args.h"
#include "profiles/document_store.h"

namespace qm {
namespace {

// Set for the rest of the run once the store document was damaged and moved aside: the page
// then starts from defaults, and the history it saves would replace the user's history with
// one that belongs to no store document.
using StoreMovedAside = std::shared_ptr<std::atomic<bool>>;

Body load_body(AppDataFolder folder, const char* file, StoreMovedAside moved_aside) {
  return [folder = std::move(folder), file, moved_aside](const Call& call) {
    Loaded loaded = load_document(data_file_path(folder(), file));
    if (loaded.error) return call.reply.fail(*loaded.error);
    if (loaded.moved_aside && moved_aside) *moved_aside = true;
    call.reply.ok_json_text(std::move(loaded.text));
  };
}

Body save_body(AppDataFolder folder, const char* file, StoreMovedAside skip) {
  return [folder = std::move(folder), file, skip](const Call& call) {
    if (skip && *skip) return call.reply.ok(nullptr);
    std::string data = arg_document_text(call, "data");
    if (const auto error = save_document_text(data_file_path(folder(), file), std::move(data)))
      return call.reply.fail(*error);
    call.reply.ok(nullptr);
  };
}

}  // namespace

void add_document_bodies(CommandBodies& bodies, AppDataFolder folder) {
  const auto store_moved_aside = std::make_shared<std::atomic<bool>>(false);
  bodies.profiles_load = load_body(folder, kProfilesFile, store_moved_aside);
  bodies.profiles_save = save_body(folder, kProfilesFile, nullptr);
  bodies.history_load = load_body(folder, kHistoryFile, nullptr);
  bodies.history_save = save_body(folder, kHistoryFile, store_moved_aside);
}

}  // namespace qm
