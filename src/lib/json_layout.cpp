#include "lib/json_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

using Json = nlohmann::json;

// Appends `text` as a JSON string, escaped as the JSON writer does. The parser has already
// refused text that is not UTF-8.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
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
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Writes each value's text as the parser reads it, into the buffer of the object or array
// around it; an object's members are put in key order once it closes. The buffers of each
// level are kept for the next object at that level, so a large text costs few allocations.
class Relayer : public nlohmann::json_sax<Json> {
  static constexpr std::size_t kKeptBuffer = 64 * 1024;

 public:
  // `root_members`: the root object is answered as its members, not as one text.
  Relayer(JsonLayout layout, bool root_members) : layout_(layout), root_members_(root_members) {}

  bool null() override { return leaf("null"); }
  bool boolean(bool value) override { return leaf(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return leaf(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return leaf(std::to_string(value)); }
  bool number_float(number_float_t value, const string_t&) override { return leaf(Json(value).dump()); }
  bool string(string_t& value) override {
    Frame* parent = enter_value();
    append_quoted(parent ? parent->text : root_, value);
    return leave_value(parent);
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& value) override {
    Frame& frame = frames_[open_ - 1];
    frame.key_at = frame.keys.size();
    frame.keys += value;
    return true;
  }
  bool end_object() override {
    Frame& frame = frames_[--open_];
    // Stable, so of two members with one key the later one comes last and is kept.
    const auto key = [&](const Member& m) { return std::string_view(frame.keys).substr(m.key_at, m.key_size); };
    std::stable_sort(frame.members.begin(), frame.members.end(),
                     [&](const Member& a, const Member& b) { return key(a) < key(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < frame.members.size(); ++i) {
      if (kept > 0 && key(frame.members[kept - 1]) == key(frame.members[i]))
        frame.members[kept - 1] = frame.members[i];
      else
        frame.members[kept++] = frame.members[i];
    }
    frame.members.resize(kept);
    if (open_ == 0 && root_members_) {
      for (const Member& m : frame.members)
        members_.emplace_back(key(m), std::string_view(frame.text).substr(m.value_at, m.value_size));
      done_ = true;
      return true;
    }
    Frame* parent = open_ > 0 ? &frames_[open_ - 1] : nullptr;
    std::string& out = parent ? parent->text : root_;
    const std::size_t depth = level_of(open_);
    out += '{';
    for (std::size_t i = 0; i < frame.members.size(); ++i) {
      if (i > 0) out += ',';
      line_break(out, depth + 1);
      append_quoted(out, key(frame.members[i]));
      out += layout_.indent < 0 ? ":" : ": ";
      out.append(frame.text, frame.members[i].value_at, frame.members[i].value_size);
    }
    if (!frame.members.empty()) line_break(out, depth);
    out += '}';
    release(frame);
    return leave_value(parent);
  }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override {
    Frame& frame = frames_[--open_];
    Frame* parent = open_ > 0 ? &frames_[open_ - 1] : nullptr;
    std::string& out = parent ? parent->text : root_;
    out += '[';
    out += frame.text;
    if (!frame.members.empty()) line_break(out, level_of(open_));
    out += ']';
    release(frame);
    return leave_value(parent);
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::string> root_text() {
    if (!done_ || root_members_) return std::nullopt;
    return std::move(root_);
  }
  std::optional<JsonMembers> root_object_members() {
    if (!done_ || !root_members_) return std::nullopt;
    return std::move(members_);
  }

 private:
  // Where one member's key and value sit in its object's buffers.
  struct Member {
    std::size_t key_at, key_size, value_at, value_size;
  };
  struct Frame {
    bool object = false;
    std::string text;             // an array's text so far, or an object's values
    std::string keys;             // an object's keys, unescaped
    std::size_t key_at = 0;       // where the pending key starts in `keys`
    std::vector<Member> members;  // an array's items too, for their count
  };

  // A value that opens records its place in the frame around it, or none for the root; an
  // object or array writes its text there only once it closes.
  Frame* enter_value() {
    if (open_ == 0) return nullptr;
    Frame& parent = frames_[open_ - 1];
    if (parent.object) {
      parent.members.push_back({parent.key_at, parent.keys.size() - parent.key_at, parent.text.size(), 0});
    } else {
      if (!parent.members.empty()) parent.text += ',';
      line_break(parent.text, level_of(open_ - 1) + 1);
      parent.members.push_back({0, 0, parent.text.size(), 0});
    }
    return &parent;
  }

  bool leave_value(Frame* parent) {
    if (parent) {
      Member& m = parent->members.back();
      m.value_size = parent->text.size() - m.value_at;
      return true;
    }
    // A root that is no object, when members were asked for, is no answer.
    if (root_members_) return false;
    done_ = true;
    return true;
  }

  bool leaf(std::string_view text) {
    Frame* parent = enter_value();
    (parent ? parent->text : root_) += text;
    return leave_value(parent);
  }

  // A closed frame keeps small buffers for the next value at its level, not large ones: deep
  // nesting would otherwise hold every level's text at once.
  static void release(Frame& frame) {
    if (frame.text.capacity() > kKeptBuffer) std::string().swap(frame.text);
    if (frame.keys.capacity() > kKeptBuffer) std::string().swap(frame.keys);
    if (frame.members.capacity() * sizeof(Member) > kKeptBuffer) std::vector<Member>().swap(frame.members);
  }

  bool open(bool object) {
    // Members were asked for: the root must be an object.
    if (open_ == 0 && root_members_ && !object) return false;
    enter_value();
    if (open_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[open_++];
    frame.object = object;
    frame.text.clear();
    frame.keys.clear();
    frame.members.clear();
    return true;
  }

  // The level of the frame at `index`: the frames around it, from the layout's depth; when
  // the root's members are answered, they are the values at that depth.
  std::size_t level_of(std::size_t index) const {
    return static_cast<std::size_t>(layout_.depth) + index - (root_members_ ? 1 : 0);
  }

  void line_break(std::string& out, std::size_t depth) const {
    if (layout_.indent < 0) return;
    out += '\n';
    out.append(depth * static_cast<std::size_t>(layout_.indent), ' ');
  }

  const JsonLayout layout_;
  const bool root_members_;
  std::vector<Frame> frames_;  // frames_[0, open_) are open; the rest wait to be reused
  std::size_t open_ = 0;
  std::string root_;
  JsonMembers members_;
  bool done_ = false;
};

bool parse(std::string_view text, Relayer& relayer) {
  return Json::sax_parse(text.begin(), text.end(), &relayer, nlohmann::detail::input_format_t::json, true);
}

}  // namespace

std::optional<std::string> relaid_json(std::string_view text, JsonLayout layout) {
  Relayer relayer(layout, false);
  if (!parse(text, relayer)) return std::nullopt;
  return relayer.root_text();
}

std::optional<JsonMembers> relaid_members(std::string_view text, JsonLayout layout) {
  Relayer relayer(layout, true);
  if (!parse(text, relayer)) return std::nullopt;
  return relayer.root_object_members();
}

}  // namespace qm
