#include "platform/shell.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <string>

#include "lib/build_info.h"
#include "platform/app_paths.h"
#include "platform/bridge_names.h"
#include "platform/downloads.h"
#include "platform/main_thread.h"
#include "platform/page_scripts.h"
#include "platform/shell_state.h"
#include "platform/software_gl.h"

namespace qm::platform {
namespace {

// The shell while its event loop runs; only the main thread touches it.
Shell* running_shell = nullptr;

std::filesystem::path state_dir(const Shell& shell) { return app_data_dir(shell.context.app_identifier); }

// --- window state ---

void remember_geometry(Shell& shell) {
  if (!shell.window || shell.state.maximized || shell.state.fullscreen) return;
  int width, height, x, y;
  gtk_window_get_size(GTK_WINDOW(shell.window), &width, &height);
  gtk_window_get_position(GTK_WINDOW(shell.window), &x, &y);
  shell.state.width = width;
  shell.state.height = height;
  shell.state.x = x;
  shell.state.y = y;
}

void save_state(Shell& shell) {
  if (shell.window) {
    shell.state.visible = gtk_widget_get_visible(shell.window);
    shell.state.decorated = gtk_window_get_decorated(GTK_WINDOW(shell.window));
  }
  save_window_state(state_dir(shell), shell.state);
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  remember_geometry(*static_cast<Shell*>(data));
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.state.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  shell.state.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  return FALSE;
}

// Restores a saved state before the window is shown; the first start keeps the defined size.
void restore_state(Shell& shell) {
  GtkWindow* window = GTK_WINDOW(shell.window);
  const auto saved = load_window_state(state_dir(shell));
  shell.state.width = shell.context.window.width;
  shell.state.height = shell.context.window.height;
  if (!saved) return;
  shell.state = *saved;
  gtk_window_set_default_size(window, saved->width, saved->height);
  if (saved->x && saved->y) gtk_window_move(window, *saved->x, *saved->y);
  gtk_window_set_decorated(window, saved->decorated);
  if (saved->maximized) gtk_window_maximize(window);
  if (saved->fullscreen) gtk_window_fullscreen(window);
}

// --- window and web view ---

void on_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.window = nullptr;
  shell.view = nullptr;
  gtk_main_quit();
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  request_close(*static_cast<Shell*>(data));
  return TRUE;
}

// Longer than the page's own limit on flushing before it quits.
constexpr guint kQuitGraceMs = 3000;

gboolean on_quit_grace_over(gpointer data) {
  destroy_window(*static_cast<Shell*>(data));
  return G_SOURCE_REMOVE;
}

// A logout, `kill` or Ctrl+C: the page flushes its documents and ends the window as its Quit
// does; a second signal, or a page that has not ended it in time, ends it at once.
gboolean on_quit_signal(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.quit_requested) {
    destroy_window(shell);
    return G_SOURCE_CONTINUE;
  }
  shell.quit_requested = true;
  g_timeout_add(kQuitGraceMs, on_quit_grace_over, &shell);
  request_quit(shell);
  return G_SOURCE_CONTINUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new page: the old page's channels go quiet.
    shell.push.new_generation();
    shell.page_loaded = false;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    shell.page_loaded = true;
  }
}

// The app's pages, and the blob: and data: addresses of its downloads and images; about:blank
// and its kin would replace the client with an empty page.
bool own_or_local(std::string_view uri) {
  return own_page_uri(uri) || uri == kOrigin || uri.starts_with("blob:") || uri.starts_with("data:");
}

// The window shows only the application's pages: a plain link cannot replace the client.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = webkit_uri_request_get_uri(request);
    if (!uri || !own_or_local(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // A blob: or data: address passes above for the page's downloads, which never reach this; a
  // document of one would replace the client.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const gchar* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        (!uri || !(own_page_uri(uri) || std::string_view(uri) == kOrigin))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void add_user_script(WebKitUserContentManager* content, const char* source) {
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) { return static_cast<Shell*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell.context.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), &shell);
}

void on_view_close(WebKitWebView*, gpointer data) { destroy_window(*static_cast<Shell*>(data)); }

// The view keeps the tooltip of the element last hovered until the page has handled a pointer
// move, and a page busy with game text handles it late: a dialog the click opened would show the
// clicked link's address over it. A click ends that tooltip; the page gives the next one.
gboolean on_view_press(GtkWidget* view, GdkEvent*, gpointer) {
  gtk_widget_set_has_tooltip(view, FALSE);
  return FALSE;
}

WebKitWebView* make_view(Shell& shell, WebKitWebContext* web_context, bool automation) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_user_script(content, desktop_flag_script().c_str());
  add_user_script(content, link_click_script().c_str());
  install_page_bridge(shell, web_context, content);

  // Without this policy a new audio context stays suspended and media refuse to play until a user
  // gesture, whatever the gesture setting says: a game's sound would wait for the first key press.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                            content, "website-policies", policies, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  g_object_unref(policies);
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, build::kTestBuild);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);

  const std::uint32_t rgb = shell.context.window.background_rgb;
  const GdkRGBA background{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &background);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_view_press), nullptr);
  return view;
}

// Without a GPU driver, compositing and canvases drawn through OpenGL run on a software rasteriser
// whose threads take the CPU the page needs; painting on the CPU directly costs less. Painted so,
// a fading overlay scroll bar repaints the whole view at every step of its fade: over two seconds
// of painting each time the text stops scrolling. Classic scroll bars never fade.
void paint_without_gl(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
}

GtkWidget* make_window(Shell& shell) {
  const WindowDefinition& def = shell.context.window;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), def.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), def.width, def.height);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GdkGeometry limits{};
  limits.min_width = def.min_width;
  limits.min_height = def.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_widget_set_name(window, def.label.c_str());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &shell);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &shell);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &shell);
  return window;
}

// A flood leaves the web process holding memory it no longer uses until something asks for it
// back, and the engine's own thresholds (a share of the machine's memory) are never reached. It
// is asked to release what it can, without dropping compiled code, whenever its own memory is
// over 100 MB, looked at every 5 s; the strict release (which does drop it) stays far off.
WebKitWebContext* make_web_context() {
  constexpr guint kLimitMb = 1000;
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kLimitMb);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 100.0 / kLimitMb);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.9);
  webkit_memory_pressure_settings_set_poll_interval(memory, 5.0);
  auto* web_context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  return web_context;
}

}  // namespace

void destroy_window(Shell& shell) {
  if (!shell.window) return;
  // Saved while the window still answers for its size and position.
  save_state(shell);
  gtk_widget_destroy(shell.window);
}

void end_application() {
  post_to_main([] {
    if (running_shell) destroy_window(*running_shell);
  });
}

bool open_display(int& argc, char**& argv) {
  if (gtk_init_check(&argc, &argv)) return true;
  std::fprintf(stderr,
               "Quillmere needs a graphical display, and none could be opened. "
               "Start it from a desktop session (or set DISPLAY, for instance under xvfb-run).\n");
  return false;
}

int run_shell(const AppContext& context, const Dispatcher& dispatcher, PushQueue& push, ShellOptions options) {
  Shell shell{context, dispatcher, push};
  // Loading the GL driver to ask takes about 0.1 s, so it is asked while the window and view are made.
  std::future<bool> software_gl = std::async(std::launch::async, draws_gl_in_software);
  WebKitWebContext* web_context = make_web_context();
  const bool automation = options.automation && build::kTestBuild;
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }

  install_downloads(shell, web_context);
  shell.window = make_window(shell);
  shell.view = make_view(shell, web_context, automation);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  restore_state(shell);
  if (software_gl.get()) paint_without_gl(shell.view);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_quit_signal, &shell);

  webkit_web_view_load_uri(shell.view, (std::string(kOrigin) + "/" + context.window.page).c_str());
  // Shown even when saved hidden: a window that never shows would leave the player nothing to use.
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
  running_shell = &shell;
  gtk_main();
  running_shell = nullptr;
  g_object_unref(web_context);
  return 0;
}

}  // namespace qm::platform
