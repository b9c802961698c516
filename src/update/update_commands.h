#pragma once

#include <functional>
#include <memory>

#include "lib/commands.h"
#include "update/updater.h"

namespace qm {

// Fills in update_check, update_download and update_install. The check and the download run on
// `blocking`; `end_application` ends the process with code 0 once an installer has succeeded.
void add_update_bodies(CommandBodies& bodies, std::shared_ptr<Updater> updater, TaskRunner blocking,
                       std::function<void()> end_application);

}  // namespace qm
