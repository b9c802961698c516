#include "lib/json_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lib/unicode_text.h"

namespace qm {
namespace {

using Json = nlohmann::json;

// The character a simple escape stands for, or 0 for one left to the parser (\u, or no escape).
char simple_escape(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
      return c;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

// Runs that need no escape go in whole: most text is such a run.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto plain = [](char ch) { return static_cast<unsigned char>(ch) >= 0x20 && ch != '"' && ch != '\\'; };
  out += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run_end =
        static_cast<std::size_t>(std::find_if_not(text.begin() + at, text.end(), plain) - text.begin());
    out.append(text, at, run_end - at);
    if (run_end == text.size()) break;
    const auto c = static_cast<unsigned char>(text[run_end]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
    at = run_end + 1;
  }
  out += '"';
}

namespace {

// Writes each value's text into one buffer as the parser reads it. An object's members go in
// as they come; when it closes out of key order, only its own text is put in key order again.
// The buffers are kept for the whole text, so a document of megabytes costs few allocations
// and few copies: copying up through every level was most of the time of a large document.
class Relayer : public nlohmann::json_sax<Json> {
  static constexpr std::size_t kKeptBuffer = 64 * 1024;

 public:
  // `root_members`: the root object is answered as its members, not as one text.
  Relayer(JsonLayout layout, bool root_members, std::size_t text_size) : layout_(layout), root_members_(root_members) {
    // Room for a compact text laid out with line breaks, which can nearly double it; room that is
    // never written costs nothing, while growing a buffer of megabytes copies it to fresh memory.
    out_.reserve(std::min(layout.indent < 0 ? text_size : 2 * text_size, layout.limit));
  }

  bool null() override { return leaf("null"); }
  bool boolean(bool value) override { return leaf(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return leaf(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return leaf(std::to_string(value)); }
  bool number_float(number_float_t value, const string_t&) override { return leaf(Json(value).dump()); }
  bool string(string_t& value) override {
    enter_value();
    append_quoted(out_, value);
    return leave_value() && within_limit();
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& value) override {
    Frame& frame = frames_[open_ - 1];
    if (!frame.members.empty()) {
      out_ += ',';
      if (frame.ordered && !(key_of(frame, frame.members.back()) < std::string_view(value))) frame.ordered = false;
    }
    Member m{frame.keys.size(), value.size(), out_.size(), 0, 0};
    frame.keys += value;
    line_break(level_of(open_ - 1) + 1);
    append_quoted(out_, value);
    out_ += layout_.indent < 0 ? ":" : ": ";
    m.value_at = out_.size();
    frame.members.push_back(m);
    return within_limit();
  }
  bool end_object() override {
    Frame& frame = frames_[--open_];
    if (!frame.ordered) put_in_key_order(frame);
    if (open_ == 0 && root_members_) {
      for (const Member& m : frame.members)
        members_.emplace_back(key_of(frame, m), std::string_view(out_).substr(m.value_at, m.end - m.value_at));
      done_ = true;
      return true;
    }
    if (!frame.members.empty()) line_break(level_of(open_));
    out_ += '}';
    release(frame);
    return leave_value() && within_limit();
  }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override {
    Frame& frame = frames_[--open_];
    if (frame.items > 0) line_break(level_of(open_));
    out_ += ']';
    release(frame);
    return leave_value() && within_limit();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::string> root_text() {
    if (!done_ || root_members_) return std::nullopt;
    return std::move(out_);
  }
  std::optional<JsonMembers> root_object_members() {
    if (!done_ || !root_members_) return std::nullopt;
    return std::move(members_);
  }

 private:
  // One member of an open object: its key in the object's `keys`, and in the text the member
  // from its line break and the value alone.
  struct Member {
    std::size_t key_at, key_size, member_at, value_at, end;
  };
  struct Frame {
    bool object = false;
    bool ordered = true;          // the members so far are in ascending key order, no key twice
    std::size_t body_at = 0;      // where the text after the opening bracket starts
    std::size_t items = 0;        // an array's items so far
    std::string keys;             // an object's keys, unescaped
    std::vector<Member> members;  // an object's members
  };

  static std::string_view key_of(const Frame& frame, const Member& m) {
    return std::string_view(frame.keys).substr(m.key_at, m.key_size);
  }

  // Writes the object's members again in key order; of two members with one key the later is kept.
  void put_in_key_order(Frame& frame) {
    // Stable, so of two members with one key the later one comes last.
    std::stable_sort(frame.members.begin(), frame.members.end(),
                     [&](const Member& a, const Member& b) { return key_of(frame, a) < key_of(frame, b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < frame.members.size(); ++i) {
      if (kept > 0 && key_of(frame, frame.members[kept - 1]) == key_of(frame, frame.members[i]))
        frame.members[kept - 1] = frame.members[i];
      else
        frame.members[kept++] = frame.members[i];
    }
    frame.members.resize(kept);
    scratch_.clear();
    for (Member& m : frame.members) {
      if (!scratch_.empty()) scratch_ += ',';
      const std::size_t moved_to = frame.body_at + scratch_.size();
      scratch_.append(out_, m.member_at, m.end - m.member_at);
      m.value_at = m.value_at - m.member_at + moved_to;
      m.end = m.end - m.member_at + moved_to;
      m.member_at = moved_to;
    }
    out_.resize(frame.body_at);
    out_ += scratch_;
    if (scratch_.capacity() > kKeptBuffer) std::string().swap(scratch_);
  }

  // A value in an array starts its own line; in an object its key has started the member.
  void enter_value() {
    if (open_ == 0) return;
    Frame& parent = frames_[open_ - 1];
    if (parent.object) return;
    if (parent.items > 0) out_ += ',';
    line_break(level_of(open_ - 1) + 1);
  }

  bool leave_value() {
    if (open_ == 0) {
      // A root that is no object, when members were asked for, is no answer.
      if (root_members_) return false;
      done_ = true;
      return true;
    }
    Frame& parent = frames_[open_ - 1];
    if (parent.object)
      parent.members.back().end = out_.size();
    else
      ++parent.items;
    return true;
  }

  bool leaf(std::string_view text) {
    enter_value();
    out_ += text;
    return leave_value() && within_limit();
  }

  // Checked after every step, each of which adds at most one line and one value: a deep text's
  // indenting alone can take gigabytes long before it is done.
  bool within_limit() const { return out_.size() <= layout_.limit; }

  // A closed frame keeps small buffers for the next value at its level, not large ones: deep
  // nesting would otherwise hold every level's keys at once.
  static void release(Frame& frame) {
    if (frame.keys.capacity() > kKeptBuffer) std::string().swap(frame.keys);
    if (frame.members.capacity() * sizeof(Member) > kKeptBuffer) std::vector<Member>().swap(frame.members);
  }

  bool open(bool object) {
    // Members were asked for: the root must be an object.
    if (open_ == 0 && root_members_ && !object) return false;
    if (open_ == kNestingLimit) return false;
    enter_value();
    if (open_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[open_++];
    frame.object = object;
    frame.ordered = true;
    frame.items = 0;
    frame.keys.clear();
    frame.members.clear();
    out_ += object ? '{' : '[';
    frame.body_at = out_.size();
    return within_limit();
  }

  // The level of the frame at `index`: the frames around it, from the layout's depth; when
  // the root's members are answered, they are the values at that depth.
  std::ptrdiff_t level_of(std::size_t index) const {
    return static_cast<std::ptrdiff_t>(layout_.depth) + static_cast<std::ptrdiff_t>(index) - (root_members_ ? 1 : 0);
  }

  void line_break(std::ptrdiff_t depth) {
    if (layout_.indent < 0) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(depth, 0) * layout_.indent), ' ');
  }

  const JsonLayout layout_;
  const bool root_members_;
  std::vector<Frame> frames_;  // frames_[0, open_) are open; the rest wait to be reused
  std::size_t open_ = 0;
  std::string out_;
  std::string scratch_;
  JsonMembers members_;
  bool done_ = false;
};

bool parse(std::string_view text, Relayer& relayer) {
  return Json::sax_parse(text.data(), text.data() + text.size(), &relayer, nlohmann::detail::input_format_t::json,
                         true);
}

}  // namespace

std::optional<std::string> plain_json_string(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  const std::string_view inner = literal.substr(1, literal.size() - 2);
  if (!valid_utf8(inner)) return std::nullopt;
  std::string text;
  text.reserve(inner.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const auto c = static_cast<unsigned char>(inner[i]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') continue;
    if (i + 1 == inner.size()) return std::nullopt;
    const char escaped = simple_escape(inner[i + 1]);
    if (escaped == 0) return std::nullopt;
    text.append(inner, run, i - run);
    text.push_back(escaped);
    ++i;
    run = i + 1;
  }
  text.append(inner, run);
  return text;
}

std::optional<std::string> relaid_json(std::string_view text, JsonLayout layout) {
  Relayer relayer(layout, false, text.size());
  if (!parse(text, relayer)) return std::nullopt;
  return relayer.root_text();
}

namespace {

constexpr std::size_t kNoEnd = std::string_view::npos;

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// The end of the string that opens at `at`, past its closing quote.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    i = text.find_first_of("\"\\", i);
    if (i == kNoEnd) return kNoEnd;
    if (text[i] == '"') return i + 1;
    ++i;  // the escaped character
  }
  return kNoEnd;
}

// The end of the value that starts at `at`: a string, a bracketed value, or a word or number.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return kNoEnd;
  if (text[at] == '"') return string_end(text, at);
  if (text[at] == '{' || text[at] == '[') {
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      i = text.find_first_of("\"{}[]", i);
      if (i == kNoEnd) return kNoEnd;
      if (text[i] == '"') {
        i = string_end(text, i);
        if (i == kNoEnd) return kNoEnd;
        --i;
      } else if (text[i] == '{' || text[i] == '[') {
        ++depth;
      } else if (--depth == 0) {
        return i + 1;
      }
    }
    return kNoEnd;
  }
  const std::size_t end = text.find_first_of(",}] \t\n\r", at);
  return end == at ? kNoEnd : std::min(end, text.size());
}

}  // namespace

std::optional<std::vector<MemberSpan>> member_spans(std::string_view text) {
  std::vector<MemberSpan> members;
  std::size_t at = skip_space(text, 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  at = skip_space(text, at + 1);
  if (at < text.size() && text[at] == '}')
    return skip_space(text, at + 1) == text.size() ? std::optional(members) : std::nullopt;
  for (;;) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const std::size_t key_end = string_end(text, at);
    if (key_end == kNoEnd) return std::nullopt;
    const Json key = Json::parse(text.substr(at, key_end - at), nullptr, false);
    if (!key.is_string()) return std::nullopt;
    at = skip_space(text, key_end);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    at = skip_space(text, at + 1);
    const std::size_t end = value_end(text, at);
    if (end == kNoEnd) return std::nullopt;
    members.push_back({key.get<std::string>(), at, end - at});
    at = skip_space(text, end);
    if (at < text.size() && text[at] == ',') {
      at = skip_space(text, at + 1);
      continue;
    }
    if (at < text.size() && text[at] == '}' && skip_space(text, at + 1) == text.size()) return members;
    return std::nullopt;
  }
}

std::optional<JsonMembers> relaid_members(std::string_view text, JsonLayout layout) {
  Relayer relayer(layout, true, text.size());
  if (!parse(text, relayer)) return std::nullopt;
  return relayer.root_object_members();
}

}  // namespace qm
