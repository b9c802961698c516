#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "lib/context.h"
#include "lib/dispatch.h"
#include "lib/page_router.h"
#include "lib/push_queue.h"
#include "platform/window_state.h"

namespace qm::platform {

// Everything the window's signal handlers share.
struct Shell {
  const AppContext& context;
  const Dispatcher& dispatcher;
  PushQueue& push;
  std::optional<PageRouter> router;  // set when the page bridge is installed
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WindowState state;
  bool page_loaded = false;
  bool quit_requested = false;  // a signal asked the process to end
  int pushes_in_flight = 0;
  std::size_t pushed_since_trim = 0;  // bytes pushed since freed memory was last given back
  guint trim_timer = 0;
};

// True for an address of the application's own pages.
bool own_page_uri(std::string_view uri);

// True while the view shows the application's own pages.
bool showing_own_page(const Shell& shell);

// The page bridge: commands in through the message handler and the scheme's
// POSTs, host pushes out as raw bytes through the page extension.
void install_page_bridge(Shell& shell, WebKitWebContext* web_context, WebKitUserContentManager* content);

// Saves the window's state, then destroys it; the event loop then ends.
void destroy_window(Shell& shell);

// Asks the page whether it takes the window's close request; destroys the window when not.
void request_close(Shell& shell);

// Asks the page to flush and end the window; destroys the window when the page cannot.
void request_quit(Shell& shell);

}  // namespace qm::platform
