/*
 * Reads typed arguments out of a command call and throws ArgumentError, naming the command and the
 * key, when one is missing or of the wrong kind. The readers check the JSON type before
 * converting, so no value is silently turned into another type. arg_json and arg_document_text
 * first look in call.texts, where a value may lie as unparsed JSON text, and use call.args only
 * when it is not there.
 */
#include "lib/args.h"

#include <algorithm>
#include <limits>

namespace qm {
namespace {

// How much of a refused value the error text quotes.
constexpr std::size_t kQuotedValueLimit = 40;

// The reference points into call.args and is valid only as long as the call. A key whose value is
// null counts as present and is left to the caller's type check.
const Json& lookup(const Call& call, std::string_view key) {
  // Arguments that are not an object take the end iterator and so are reported as a missing key.
  const auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (it == call.args.end()) throw ArgumentError("command " + call.name + " missing required key " + std::string(key));
  return *it;
}

[[noreturn]] void invalid(const Call& call, std::string_view key, const Json& value, std::string_view expected) {
  std::string shown = value.dump();
  // The quoted value has at most 40 bytes plus the dots, so a large argument cannot swell the
  // error text.
  if (shown.size() > kQuotedValueLimit) shown = shown.substr(0, kQuotedValueLimit) + "...";
  throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + call.name + "`: invalid value " +
                      shown + ", expected " + std::string(expected));
}

std::uint64_t unsigned_up_to(const Call& call, std::string_view key, std::uint64_t max, std::string_view expected) {
  const Json& value = lookup(call, key);
  // The parser stores non-negative integers as unsigned, so parsed values are accepted here. The
  // next test takes those stored as signed.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= max) return value.get<std::uint64_t>();
  // 65536 for arg_u16 fails both tests, as do -1 and 3.0, which is not stored as an integer, and
  // all end in the error below.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(value.get<std::int64_t>()) <= max)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  invalid(call, key, value, expected);
}

// Gives the first entry with this key, or null when the value was not sent as text. The pointer
// refers into call.texts.
const std::string* text_of(const Call& call, std::string_view key) {
  const auto it = std::find_if(call.texts.begin(), call.texts.end(), [&](const auto& t) { return t.first == key; });
  return it == call.texts.end() ? nullptr : &it->second;
}

[[noreturn]] void invalid_text(const Call& call, std::string_view key) {
  throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + call.name + "`: expected JSON text");
}

}  // namespace

std::string arg_text(const Call& call, std::string_view key) {
  const Json& value = lookup(call, key);
  if (!value.is_string()) invalid(call, key, value, "a string");
  return value.get<std::string>();
}

std::uint16_t arg_u16(const Call& call, std::string_view key) {
  // The range check has already been made, so the cast loses nothing.
  return static_cast<std::uint16_t>(
      unsigned_up_to(call, key, std::numeric_limits<std::uint16_t>::max(), "an integer from 0 to 65535"));
}

std::uint32_t arg_u32(const Call& call, std::string_view key) {
  return static_cast<std::uint32_t>(
      unsigned_up_to(call, key, std::numeric_limits<std::uint32_t>::max(), "an integer from 0 to 4294967295"));
}

bool arg_bool(const Call& call, std::string_view key) {
  const Json& value = lookup(call, key);
  if (!value.is_boolean()) invalid(call, key, value, "a boolean");
  return value.get<bool>();
}

Bytes arg_bytes(const Call& call, std::string_view key) {
  const Json& value = lookup(call, key);
  if (!value.is_array()) invalid(call, key, value, "an array of byte values");
  Bytes bytes;
  bytes.reserve(value.size());
  for (const Json& element : value) {
    // An unsigned value too large for int64 turns negative in the conversion and is refused as
    // well. The error quotes the single element, not the whole array.
    if (!element.is_number_integer() || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255)
      invalid(call, key, element, "a byte value from 0 to 255");
    bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return bytes;
}

Json arg_json(const Call& call, std::string_view key) {
  if (const std::string* text = text_of(call, key)) {
    // The false turns exceptions off: bad text gives a discarded value, which becomes an
    // ArgumentError like the other failures.
    Json value = Json::parse(*text, nullptr, false);
    if (value.is_discarded()) invalid_text(call, key);
    return value;
  }
  return lookup(call, key);
}

// Keeps the settings of kDocumentLayout apart from the limit. None means that the document does
// not fit, while text that is not JSON and a missing key throw.
std::optional<std::string> arg_document_text(const Call& call, std::string_view key, std::size_t limit) {
  JsonLayout layout = kDocumentLayout;
  layout.limit = limit;
  if (const std::string* text = text_of(call, key)) {
    auto laid_out = relaid_json(*text, layout);
    // A value that is JSON but does not fit is too large, not invalid.
    if (!laid_out && !Json::accept(*text)) invalid_text(call, key);
    return laid_out;
  }
  // A value read by the JSON writer is always JSON text again.
  return relaid_json(lookup(call, key).dump(), layout);
}

ChannelPtr arg_channel(const Call& call, std::string_view key) {
  const Json& value = lookup(call, key);
  // A channel is an object with exactly one member, kChannelKey. Any other shape takes the end
  // iterator and is refused below.
  const auto id = value.is_object() && value.size() == 1 ? value.find(kChannelKey) : value.end();
  // The last condition refuses a channel argument when the call has no function to make channels
  // with, which would otherwise be called empty.
  if (id == value.end() || !id->is_number_unsigned() ||
      id->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max() || !call.channels)
    invalid(call, key, value, "an event channel");
  return call.channels(static_cast<std::uint32_t>(id->get<std::uint64_t>()));
}

}  // namespace qm
