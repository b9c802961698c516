#pragma once

namespace qm::platform {

// In the web view's own process: its allocator keeps freed memory for a few seconds before it
// gives the pages back, so a flood of game text does not fault the same pages in again and again.
void keep_freed_pages();

}  // namespace qm::platform
