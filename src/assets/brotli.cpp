/*
 * Unpacks a Brotli stream held in memory, feeding it to the decoder in pieces and collecting the
 * output through a fixed buffer. It succeeds only if the stream ends exactly where the input does.
 */
#include "assets/brotli.h"

#include <brotli/decode.h>

#include <memory>

namespace qm {

// Streaming buffer sizes for both directions.
inline constexpr std::size_t kChunk = 4096;

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> input) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(input.size());
  std::uint8_t buffer[kChunk];
  std::size_t offset = 0;
  for (;;) {
    // 10000 bytes go in as pieces of 4096, 4096 and 1808.
    const std::size_t take = std::min(kChunk, input.size() - offset);
    std::size_t available_in = take;
    const std::uint8_t* next_in = input.data() + offset;
    BrotliDecoderResult result;
    // One piece of input can unpack to far more than the buffer holds, so the buffer is emptied
    // and refilled until the decoder stops asking for room.
    do {
      std::size_t available_out = kChunk;
      std::uint8_t* next_out = buffer;
      result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
      out.insert(out.end(), buffer, next_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    offset += take - available_in;
    // Bytes left over after the end of the stream make the result none.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return offset == input.size() ? std::optional(std::move(out)) : std::nullopt;
    // The decoder wants more but the input is used up: a cut-off stream, or an empty input.
    if (result == BROTLI_DECODER_RESULT_ERROR || offset == input.size()) return std::nullopt;
  }
}

}  // namespace qm
