/*
 * Encodes a batch in two passes: the first sums the exact size so the buffer is allocated once,
 * the second appends the entries in the batch's order. An entry's generation is not written.
 */
#include "lib/push_batch.h"

namespace qm {
namespace {

// Each entry's fixed part: channel, index and the two lengths, 32 bits each.
constexpr std::size_t kEntryHeader = 16;

void put_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

template <class Part>
void put_part(Bytes& out, const std::optional<Part>& part) {
  // An absent part is the marker alone and an empty one a length of 0, so the two stay distinct; a
  // part must therefore be shorter than kNoPart bytes.
  if (!part) return put_u32(out, kNoPart);
  put_u32(out, static_cast<std::uint32_t>(part->size()));
  out.insert(out.end(), part->begin(), part->end());
}

}  // namespace

Bytes encode_push_batch(const std::vector<PushEntry>& batch) {
  std::size_t size = 0;
  for (const PushEntry& entry : batch)
    size += kEntryHeader + (entry.json ? entry.json->size() : 0) + (entry.data ? entry.data->size() : 0);
  Bytes out;
  out.reserve(size);
  for (const PushEntry& entry : batch) {
    put_u32(out, entry.channel);
    put_u32(out, entry.index);
    put_part(out, entry.json);
    put_part(out, entry.data);
  }
  return out;
}

}  // namespace qm
