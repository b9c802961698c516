#pragma once

#include <filesystem>

#include "update/updater.h"

namespace qm {

// The updater's settings from this build's constants. A test build also takes
// QM_TEST_UPDATE_BASE_URL, QM_TEST_UPDATE_PUBLIC_KEY and QM_TEST_UPDATE_INSTALLER from the
// environment, so tests can point it at a local server, a test key and a stand-in installer.
UpdateSettings update_settings_of_build(std::filesystem::path root);

}  // namespace qm
