#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm {

// Decompresses one whole Brotli stream; none when it is not a valid complete stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> input);

}  // namespace qm
