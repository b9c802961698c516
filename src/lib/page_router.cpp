/*
 * Takes a page's call from raw text to an answer. The two parse functions turn a message or a
 * request body into a name and arguments; `route` then asks the permission table, and sends what
 * it allows either to the window's own operations or to the dispatcher. The permission check has
 * to come first, because the shell operations rely on it for the shape of their arguments.
 */
#include "lib/page_router.h"

#include <cmath>

#include "lib/args.h"
#include "lib/permissions.h"

namespace qm {
namespace {

// The argument that stays text.
constexpr std::string_view kTextArgument = "data";

bool is_shell_operation(std::string_view name) { return name.starts_with("shell:"); }

// Integers count as numbers here, so 5 is taken as 5.0, while the string "2" is not. `args.end()`
// stands for both a missing `level` and arguments that are no object.
std::optional<double> zoom_level(const Json& args) {
  const auto level = args.is_object() ? args.find("level") : args.end();
  if (level == args.end() || !level->is_number()) return std::nullopt;
  const double value = level->get<double>();
  // The finite check is needed for NaN, which compares false with both bounds and would pass the
  // range test alone.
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
  // The call is moved into the dispatcher below, so the reply and name are copied first for the
  // case where no handler takes it.
  const Reply reply = call.reply;
  const std::string name = call.name;
  if (!dispatcher_.invoke_handler(std::move(call))) reply.fail(not_found_text(name));
}

void PageRouter::run_shell_operation(const Call& call) const {
  if (call.name == kDestroyWindow) {
    // Answered before the window goes, since the page waiting for the answer lives in it.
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
  // With exceptions off, malformed text gives a discarded value, which is no object and so ends in
  // the same error as a missing name.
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
  // Points at the last `data` member seen, so a repeated key keeps its last value, as the
  // assignments to `args` do for the others.
  const MemberSpan* text = nullptr;
  for (const MemberSpan& member : *members) {
    if (member.key == kTextArgument) {
      text = &member;
      continue;
    }
    const std::string_view literal = std::string_view(body).substr(member.at, member.size);
    if (auto string = plain_json_string(literal)) {
      parsed.args[member.key] = std::move(*string);
      continue;
    }
    Json value = Json::parse(literal, nullptr, false);
    // One malformed value drops everything, the `data` text included, so a command never sees half
    // of its arguments.
    if (value.is_discarded()) return {Json::object(), {}};
    parsed.args[member.key] = std::move(value);
  }
  // The tail is cut first because cutting the front would shift the offsets. For `{"data": 7}` the
  // value is at 9 with size 1: erasing from 10 and then the first 9 bytes leaves `7`. No view into
  // `body` is used after this point.
  if (text) {
    // The body's own bytes become the text: a document of megabytes is not copied.
    body.erase(text->at + text->size);
    body.erase(0, text->at);
    parsed.texts.emplace_back(kTextArgument, std::move(body));
  }
  return parsed;
}

}  // namespace qm
