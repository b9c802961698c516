#pragma once

#include <filesystem>
#include <functional>

#include "lib/commands.h"

namespace qm {

// The app data folder, looked up again on every call; empty when the system names none.
using AppDataFolder = std::function<std::filesystem::path()>;

inline constexpr const char* kProfilesFile = "profiles.json";
inline constexpr const char* kHistoryFile = "history.json";

// Fills in profiles_load, profiles_save, history_load and history_save, and documents_kept: where
// this run's loads kept a damaged document ({"profiles", "history"}: a path shown with `home` as
// "~", or null).
void add_document_bodies(CommandBodies& bodies, AppDataFolder folder, std::filesystem::path home);

}  // namespace qm
