#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "lib/call.h"
#include "lib/context.h"
#include "lib/dispatch.h"

namespace qm {

// The zoom levels the web view is allowed to take.
inline constexpr double kMinZoom = 0.25;
inline constexpr double kMaxZoom = 5.0;

// What the window does for the shell's own page operations. `open_url` answers the
// error text when the address cannot be handed on.
struct ShellOperations {
  std::function<void()> destroy_window;
  std::function<void(double level)> set_zoom;
  std::function<std::optional<std::string>(const std::string& url)> open_url;
};

// Where one page call goes: refused by the permission table, to a shell operation, or to
// the dispatcher; every call is answered.
class PageRouter {
 public:
  PageRouter(const AppContext& context, const Dispatcher& dispatcher, ShellOperations shell);

  // `own_page`: the window shows the application's own pages right now.
  void route(Call call, bool own_page) const;

 private:
  void run_shell_operation(const Call& call) const;

  const AppContext& context_;
  const Dispatcher& dispatcher_;
  ShellOperations shell_;
};

// One command message of the script message handler: {"cmd": name, "args": {...}}.
struct CommandMessage {
  std::string name;
  Json args;
};

// The message's name and arguments (an empty object when it has none), or why it is no call.
std::variant<CommandMessage, std::string> parse_command_message(std::string_view json_text);

// The arguments a command POST carries as its body; anything but an object is no arguments.
// Its `data`, which may be a whole document, stays the page's text (`Call::texts`), read only by
// the command itself: not on the main thread, where the body arrives.
struct CommandBody {
  Json args;
  JsonMembers texts;
};
CommandBody parse_command_body(std::string body);

}  // namespace qm
