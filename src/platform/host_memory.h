#pragma once

namespace qm::platform {

// In the host's own process, before any thread starts: the threads share two malloc arenas rather
// than each making its own, which kept what a flood's log appends had freed (7 MB after 16 MiB).
void share_malloc_arenas();

}  // namespace qm::platform
