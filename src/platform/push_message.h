#pragma once

namespace qm::platform {

// The message that carries one batch of host pushes (bytes as the push batch format has
// them) from the window to the web view's process, and its answer once the page took it.
inline constexpr const char* kPushMessage = "qm-push";

// Where the web view's process finds the page extension, beside the executable.
inline constexpr const char* kExtensionDir = "web-extensions";

}  // namespace qm::platform
