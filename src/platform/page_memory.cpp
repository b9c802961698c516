#include "platform/page_memory.h"

#include <dlfcn.h>

#include <cstdint>

namespace qm::platform {

namespace {

// How long freed memory stays before its pages go back, in nanoseconds. The allocator's own
// 0.3 s is shorter than the churn of a flood's lines, whose pages it gave back and took again
// all through the flood; a few seconds after the flood they still go back.
constexpr std::uint64_t kKeepFreedPagesNs = 3'000'000'000;
// The allocator's own value: only a variable that holds it is taken to be the one meant here.
constexpr std::uint64_t kEngineDefaultNs = 300'000'000;

}  // namespace

// The setting is a variable of the engine's library, not an interface of it: a version of the
// library without it, or whose variable holds anything but the value known here, is left as it is.
void keep_freed_pages() {
  auto* delta = static_cast<std::uint64_t*>(dlsym(RTLD_DEFAULT, "pas_scavenger_max_epoch_delta"));
  if (delta && *delta == kEngineDefaultNs) *delta = kKeepFreedPagesNs;
}

}  // namespace qm::platform
