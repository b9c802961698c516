#include "profiles/document_commands.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "lib/args.h"
#include "lib/os_error.h"
#include "lib/shown_path.h"
#include "profiles/document_store.h"

namespace qm {
namespace {

// Set for the rest of the run once the store document was damaged and moved aside: the page
// then starts from defaults, and the history it saves would replace the user's history with
// one that belongs to no store document.
using StoreMovedAside = std::shared_ptr<std::atomic<bool>>;

// Where this run's loads kept the damaged documents, as the player is shown the paths: the page
// tells the player, who would otherwise take the defaults for lost profiles.
class KeptCopies {
 public:
  void keep(const char* file, std::string shown) {
    const std::lock_guard hold(lock_);
    (file == std::string_view(kProfilesFile) ? profiles_ : history_) = std::move(shown);
  }

  Json json() const {
    const std::lock_guard hold(lock_);
    const auto text_or_null = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
    return {{"profiles", text_or_null(profiles_)}, {"history", text_or_null(history_)}};
  }

 private:
  mutable std::mutex lock_;
  std::optional<std::string> profiles_, history_;
};

Body load_body(AppDataFolder folder, const char* file, StoreMovedAside moved_aside, std::shared_ptr<KeptCopies> kept,
               std::filesystem::path home) {
  return [folder = std::move(folder), file, moved_aside, kept, home = std::move(home)](const Call& call) {
    const std::filesystem::path dir = folder();
    if (dir.empty()) return call.reply.fail(kUnknownPath);
    const std::filesystem::path path = data_file_path(dir, file);
    Loaded loaded = load_document(path);
    if (loaded.error) return call.reply.fail(*loaded.error);
    if (loaded.moved_aside) {
      if (moved_aside) *moved_aside = true;
      kept->keep(file, shown_path(path.string() + kBadSuffix, home));
    }
    call.reply.ok_json_text(std::move(loaded.text));
  };
}

Body save_body(AppDataFolder folder, const char* file, StoreMovedAside skip) {
  return [folder = std::move(folder), file, skip](const Call& call) {
    if (skip && *skip) return call.reply.ok(nullptr);
    const std::filesystem::path dir = folder();
    if (dir.empty()) return call.reply.fail(kUnknownPath);
    auto data = arg_document_text(call, "data", kValueLimit);
    if (!data) return call.reply.fail(kTooLarge);
    if (const auto error = save_document_text(data_file_path(dir, file), std::move(*data)))
      return call.reply.fail(*error);
    call.reply.ok(nullptr);
  };
}

}  // namespace

void add_document_bodies(CommandBodies& bodies, AppDataFolder folder, std::filesystem::path home) {
  const auto store_moved_aside = std::make_shared<std::atomic<bool>>(false);
  const auto kept = std::make_shared<KeptCopies>();
  bodies.profiles_load = load_body(folder, kProfilesFile, store_moved_aside, kept, home);
  bodies.profiles_save = save_body(folder, kProfilesFile, nullptr);
  bodies.history_load = load_body(folder, kHistoryFile, nullptr, kept, home);
  bodies.history_save = save_body(folder, kHistoryFile, store_moved_aside);
  bodies.documents_kept = [kept](const Call& call) { call.reply.ok(kept->json()); };
}

}  // namespace qm
