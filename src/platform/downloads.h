#pragma once

#include <webkit2/webkit2.h>

#include "platform/shell_state.h"

namespace qm::platform {

// Saves the page's own downloads (an export's blob: address) into the user's Download folder
// under a name no file there has yet, and tells the page where each went, or why it failed.
// Downloads of any other address are cancelled.
void install_downloads(Shell& shell, WebKitWebContext* web_context);

}  // namespace qm::platform
