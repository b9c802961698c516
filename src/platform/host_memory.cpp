#include "platform/host_memory.h"

#include <malloc.h>

namespace qm::platform {

namespace {

// The main thread's arena and one more: the host's threads seldom allocate at the same moment.
constexpr int kArenas = 2;

}  // namespace

void share_malloc_arenas() { mallopt(M_ARENA_MAX, kArenas); }

}  // namespace qm::platform
