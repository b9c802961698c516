#pragma once

#include <functional>

namespace qm::platform {

// Runs `job` on the main thread's event loop, after what was posted before it
// (at once when called on the main thread while the loop is not busy elsewhere).
void post_to_main(std::function<void()> job);

}  // namespace qm::platform
