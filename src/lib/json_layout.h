#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// How a JSON text is laid out: compact, or indented by `indent` spaces a level with the
// value itself starting at level `depth` (its closing bracket indented that far), in at most
// `limit` bytes.
struct JsonLayout {
  int indent = -1;  // negative: compact
  int depth = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

// Values nested deeper are refused. Far deeper than any saved document can be (indenting makes
// a document's size grow with the square of its depth), it bounds what the parser keeps open.
inline constexpr std::size_t kNestingLimit = 65'536;

// Most bytes `append_quoted` adds for a text of `size` bytes: each may become a six-byte escape.
inline constexpr std::size_t quoted_size_limit(std::size_t size) { return 6 * size + 2; }

// Appends `text`, valid UTF-8, as a JSON string, escaped as the JSON writer does.
void append_quoted(std::string& out, std::string_view text);

// The text of the JSON string `literal` (its quotes included), read without the general parser,
// which takes it a byte at a time: a log's text is megabytes. Only well-formed UTF-8 with simple
// escapes is read here; none for anything else (a \u escape, a raw control character or quote, a
// malformed byte), which is left to the parser.
std::optional<std::string> plain_json_string(std::string_view literal);

// The JSON text `text` laid out afresh, the members of every object in ascending byte order
// of their keys (a repeated key keeps its last value), without building the value in memory;
// none when `text` is not one JSON value, is nested deeper than `kNestingLimit`, or its laid-out
// text would pass the layout's limit (the work stops there).
std::optional<std::string> relaid_json(std::string_view text, JsonLayout layout);

// The members of the JSON object `text`, each value laid out as `relaid_json` does, in key
// order; none when `text` is not one JSON object.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;
std::optional<JsonMembers> relaid_members(std::string_view text, JsonLayout layout);

// Where one member's value sits in a JSON object's text.
struct MemberSpan {
  std::string key;
  std::size_t at, size;
};

// The members of the JSON object `text` in the text's order, each value as it stands, found by
// its brackets and quotes alone: a quick look that checks the keys but not the values, which
// are read in full later, where reading a large one does not hold anyone up. None when `text`
// is no object to that look.
std::optional<std::vector<MemberSpan>> member_spans(std::string_view text);

}  // namespace qm
