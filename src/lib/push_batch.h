#pragma once

#include <cstdint>
#include <vector>

#include "lib/push_queue.h"

namespace qm {

// A batch of host pushes as the page receives it, raw: for each entry, little-endian
// 32-bit channel and index, the message's length and UTF-8 JSON (kNoPart for the end
// marker), then its data's length and bytes (kNoPart for none).
inline constexpr std::uint32_t kNoPart = 0xffffffff;

Bytes encode_push_batch(const std::vector<PushEntry>& batch);

}  // namespace qm
