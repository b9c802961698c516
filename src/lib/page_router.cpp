#include "lib/page_router.h"

#include <cmath>

#include "lib/args.h"
#include "lib/permissions.h"
#include "lib/unicode_text.h"

namespace qm {
namespace {

// The argument that stays text.
constexpr std::string_view kTextArgument = "data";

bool is_shell_operation(std::string_view name) { return name.starts_with("shell:"); }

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

// A string value read without the general parser, which takes it a byte at a time: a log's text
// is megabytes. Only well-formed UTF-8 with simple escapes is read here; anything else (a \u
// escape, a raw control character or quote, a malformed byte) is left to the parser.
std::optional<std::string> plain_string(std::string_view literal) {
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

std::optional<double> zoom_level(const Json& args) {
  const auto level = args.is_object() ? args.find("level") : args.end();
  if (level == args.end() || !level->is_number()) return std::nullopt;
  const double value = level->get<double>();
  if (!std::isfinite(value) || value < kMinZoom || value > kMaxZoom) return std::nullopt;
  return value;
}

}  // namespace

PageRouter::PageRouter(const AppContext& context, const Dispatcher& dispatcher, ShellOperations shell)
    : context_(context), dispatcher_(dispatcher), shell_(std::move(shell)) {}

void PageRouter::route(Call call, bool own_page) const {
  if (!context_.permissions.allows(context_.window.label, own_page, call.name, call.args)) {
    call.reply.fail(not_allowed_text(call.name));
    return;
  }
  if (is_shell_operation(call.name)) {
    run_shell_operation(call);
    return;
  }
  const Reply reply = call.reply;
  const std::string name = call.name;
  if (!dispatcher_.invoke_handler(std::move(call))) reply.fail(not_found_text(name));
}

void PageRouter::run_shell_operation(const Call& call) const {
  if (call.name == kDestroyWindow) {
    call.reply.ok(nullptr);
    shell_.destroy_window();
  } else if (call.name == kSetZoom) {
    const auto level = zoom_level(call.args);
    if (!level)
      return call.reply.fail("invalid args `level` for command `" + call.name + "`: expected a number from 0.25 to 5");
    shell_.set_zoom(*level);
    call.reply.ok(nullptr);
  } else if (call.name == kOpenUrl) {
    // The permission table has checked that `url` is an address it grants.
    if (const auto error = shell_.open_url(call.args.at("url").get<std::string>())) return call.reply.fail(*error);
    call.reply.ok(nullptr);
  } else {
    call.reply.fail(not_found_text(call.name));
  }
}

std::variant<CommandMessage, std::string> parse_command_message(std::string_view json_text) {
  Json message = Json::parse(json_text, nullptr, false);
  const auto cmd = message.is_object() ? message.find("cmd") : message.end();
  if (cmd == message.end() || !cmd->is_string()) return std::string("a command call needs a command name");
  const auto args = message.find("args");
  return CommandMessage{cmd->get<std::string>(), args != message.end() ? std::move(*args) : Json::object()};
}

CommandBody parse_command_body(std::string body) {
  CommandBody parsed{Json::object(), {}};
  const auto members = member_spans(body);
  if (!members) return parsed;
  const MemberSpan* text = nullptr;
  for (const MemberSpan& member : *members) {
    if (member.key == kTextArgument) {
      text = &member;
      continue;
    }
    const std::string_view literal = std::string_view(body).substr(member.at, member.size);
    if (auto text = plain_string(literal)) {
      parsed.args[member.key] = std::move(*text);
      continue;
    }
    Json value = Json::parse(literal, nullptr, false);
    if (value.is_discarded()) return {Json::object(), {}};
    parsed.args[member.key] = std::move(value);
  }
  if (text) {
    // The body's own bytes become the text: a document of megabytes is not copied.
    body.erase(text->at + text->size);
    body.erase(0, text->at);
    parsed.texts.emplace_back(kTextArgument, std::move(body));
  }
  return parsed;
}

}  // namespace qm
