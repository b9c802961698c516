#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "lib/context.h"
#include "lib/dispatch.h"
#include "lib/push_queue.h"
#include "platform/window_state.h"

namespace qm::platform {

// The application's own scheme; the page lives at kOrigin.
inline constexpr const char* kScheme = "quillmere";
inline constexpr const char* kOrigin = "quillmere://app";
inline constexpr const char* kIpcPrefix = "/__qm/ipc/";
inline constexpr const char* kMessageHandler = "qm";

// Everything the window's signal handlers share.
struct Shell {
  const AppContext& context;
  const Dispatcher& dispatcher;
  PushQueue& push;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WindowState state;
  bool page_loaded = false;
  int pushes_in_flight = 0;
};

// True for an address of the application's own pages.
bool own_page_uri(std::string_view uri);

// True while the view shows the application's own pages.
bool showing_own_page(const Shell& shell);

// The page bridge: commands in through the message handler and the scheme's
// POSTs, host pushes out through script evaluation.
void install_page_bridge(Shell& shell, WebKitWebContext* web_context, WebKitUserContentManager* content);

// Saves the window's state, then destroys it; the event loop then ends.
void destroy_window(Shell& shell);

// Asks the page whether it takes the window's close request; destroys the window when not.
void request_close(Shell& shell);

}  // namespace qm::platform
