#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/call.h"

namespace qm {

// A missing or mistyped argument; its text names the command and the key.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each reads one page argument by exact key, or throws ArgumentError.
std::string arg_text(const Call& call, std::string_view key);
std::uint16_t arg_u16(const Call& call, std::string_view key);
std::uint32_t arg_u32(const Call& call, std::string_view key);
bool arg_bool(const Call& call, std::string_view key);
Bytes arg_bytes(const Call& call, std::string_view key);
Json arg_json(const Call& call, std::string_view key);
// Any JSON value as text laid out for a saved document (see `kDocumentLayout`), or none when that
// text would pass `limit` bytes or the value is nested deeper than `kNestingLimit`.
std::optional<std::string> arg_document_text(const Call& call, std::string_view key, std::size_t limit);
ChannelPtr arg_channel(const Call& call, std::string_view key);

// A saved document's value sits at level 1 of its envelope, indented by two spaces a level.
inline constexpr JsonLayout kDocumentLayout{2, 1};

// The page's JSON form of an event channel: {"__qmChannel": id}.
inline constexpr std::string_view kChannelKey = "__qmChannel";

}  // namespace qm
