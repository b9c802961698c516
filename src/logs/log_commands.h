#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "lib/commands.h"
#include "lib/os_error.h"

namespace qm {

inline constexpr const char* kNotALogName = "not a valid log file name: ";

// The logs folder, looked up again on every call; empty when it cannot be found.
using LogsFolder = std::function<std::filesystem::path()>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Fills in log_append (its file work on the calling worker) and logs_prune (its walk on `blocking`).
void add_log_bodies(CommandBodies& bodies, LogsFolder folder, TaskRunner blocking,
                    WallClock now = std::chrono::system_clock::now);

}  // namespace qm
