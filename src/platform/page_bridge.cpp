#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <libsoup/soup.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <variant>

#include "assets/serve.h"
#include "lib/fatal.h"
#include "lib/page_router.h"
#include "lib/permissions.h"
#include "lib/push_batch.h"
#include "lib/unicode_text.h"
#include "platform/bridge_names.h"
#include "platform/link_opener.h"
#include "platform/main_thread.h"
#include "platform/page_scripts.h"
#include "platform/shell_state.h"

namespace qm::platform {
namespace {

// The page takes host pushes in batches of about this much. Another tab's line waits behind the
// batches in flight, which one flooding tab may fill: two of this size take the page about 70 ms.
constexpr std::size_t kPushBatch = 128 * 1024;
// Batches on their way to the page at once: the next travels while the page handles one.
constexpr int kPushesInFlight = 2;

ChannelMaker channel_maker(Shell& shell) {
  return [&push = shell.push](std::uint32_t id) { return std::make_shared<PushChannel>(push, push.generation(), id); };
}

void route(Shell& shell, std::string name, Json args, Reply reply, JsonMembers texts = {}) {
  shell.router->route(Call{std::move(name), std::move(args), std::move(reply), channel_maker(shell), std::move(texts)},
                      showing_own_page(shell));
}

// --- commands through the script message handler (JSON answers) ---

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* message_reply,
                    gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  webkit_script_message_reply_ref(message_reply);
  JSCContext* js = jsc_value_get_context(value);
  g_object_ref(js);
  Reply reply([message_reply, js](Answer answer) {
    post_to_main([message_reply, js, answer = std::move(answer)] {
      if (answer.kind == Answer::Kind::Json) {
        JSCValue* result = jsc_value_new_from_json(js, answer.text.c_str());
        webkit_script_message_reply_return_value(message_reply, result);
        g_object_unref(result);
      } else if (answer.kind == Answer::Kind::Error) {
        webkit_script_message_reply_return_error_message(message_reply, without_nul(answer.text).c_str());
      } else {
        webkit_script_message_reply_return_error_message(message_reply, "this command answers bytes");
      }
      webkit_script_message_reply_unref(message_reply);
      g_object_unref(js);
    });
  });

  gchar* text = jsc_value_to_json(value, 0);
  auto message = parse_command_message(text ? text : "null");
  g_free(text);
  if (auto* error = std::get_if<std::string>(&message)) {
    reply.fail(*error);
    return TRUE;
  }
  auto& call = std::get<CommandMessage>(message);
  route(shell, std::move(call.name), std::move(call.args), reply);
  return TRUE;
}

// --- the app's own scheme: page assets, and commands that answer raw bytes ---

void finish(WebKitURISchemeRequest* request, int status, const std::string& type, GBytes* body,
            const std::vector<std::pair<std::string, std::string>>& headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [key, value] : headers) soup_message_headers_append(soup_headers, key.c_str(), value.c_str());
  // fetch sees no content type unless it is in the headers too.
  soup_message_headers_set_content_type(soup_headers, type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// GLib's views of bytes that it then owns, without copying them: a sound answer can be 50 MiB.
void free_bytes(gpointer bytes) { delete static_cast<Bytes*>(bytes); }

GBytes* owned_bytes(Bytes bytes) {
  auto* owned = new Bytes(std::move(bytes));
  return g_bytes_new_with_free_func(owned->data(), owned->size(), free_bytes, owned);
}

GVariant* owned_bytestring(Bytes bytes) {
  auto* owned = new Bytes(std::move(bytes));
  return g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, owned->data(), owned->size(), TRUE, free_bytes, owned);
}

// A sealed memory file holding `bytes`, or -1. The web view's process maps it: bytes inside a
// message are copied and encoded on both sides, seconds for 50 MiB.
int sealed_file_of(std::string_view bytes) {
  const int fd = ::memfd_create("qm-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != bytes.size() || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void finish_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
  finish(request, status, "text/plain; charset=utf-8", g_bytes_new(text.data(), text.size()), {});
}

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  if (!in) return body;
  char buffer[16384];
  gssize n;
  while ((n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    body.append(buffer, static_cast<std::size_t>(n));
  g_object_unref(in);
  return body;
}

// The page's number for a call's byte answer, from the call's address ("...?answer=7").
std::optional<guint64> answer_number(const std::string& uri) {
  const std::string key = std::string("?") + kAnswerKey + "=";
  const std::size_t at = uri.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::string digits = uri.substr(at + key.size(), uri.find_first_of("&#", at) - at - key.size());
  guint64 number = 0;
  if (digits.empty() || !g_ascii_string_to_unsigned(digits.c_str(), 10, 0, G_MAXUINT64, &number, nullptr))
    return std::nullopt;
  return number;
}

// Sends a byte answer to the page through the page extension: the answer's number, the file
// that holds the bytes and their count. False when the file could not be made.
bool send_bytes(Shell& shell, guint64 number, std::string_view bytes) {
  const int fd = sealed_file_of(bytes);
  if (fd < 0) return false;
  GUnixFDList* files = g_unix_fd_list_new_from_array(&fd, 1);
  GVariant* params = g_variant_new("(tht)", number, 0, static_cast<guint64>(bytes.size()));
  webkit_web_view_send_message_to_page(shell.view, webkit_user_message_new_with_fd_list(kBytesMessage, params, files),
                                       nullptr, nullptr, nullptr);
  g_object_unref(files);
  return true;
}

void serve_ipc(Shell& shell, WebKitURISchemeRequest* request, const std::string& uri, const std::string& name) {
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0 ||
      webkit_uri_scheme_request_get_web_view(request) != shell.view) {
    finish_text(request, 403, not_allowed_text(name));
    return;
  }
  g_object_ref(request);
  Reply reply([&shell, request, number = answer_number(uri)](Answer answer) {
    post_to_main([&shell, request, number, answer = std::move(answer)]() mutable {
      if (answer.kind != Answer::Kind::Error && number && shell.view) {
        // The bytes travel first; the empty response then tells the page they have been sent.
        // A JSON answer asked for this way goes as its text's bytes: a scheme response body
        // reaches the page in small pieces, a second or more for a document of megabytes.
        const std::string_view bytes =
            answer.kind == Answer::Kind::Json
                ? std::string_view(answer.text)
                : std::string_view(reinterpret_cast<const char*>(answer.bytes.data()), answer.bytes.size());
        if (send_bytes(shell, *number, bytes))
          finish(request, 204, "application/octet-stream", g_bytes_new(nullptr, 0), {});
        else
          finish_text(request, 500, "the answer could not be handed to the page (out of memory?)");
      } else if (answer.kind == Answer::Kind::Bytes) {
        finish_text(request, 500, "the call has no answer number for its bytes");
      } else if (answer.kind == Answer::Kind::Json) {
        finish(request, 200, "application/json", g_bytes_new(answer.text.data(), answer.text.size()), {});
      } else {
        finish_text(request, 500, answer.text);
      }
      g_object_unref(request);
    });
  });
  CommandBody body = parse_command_body(read_body(request));
  route(shell, name, std::move(body.args), reply, std::move(body.texts));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string ipc = std::string(kOrigin) + kIpcPrefix;
  if (uri.starts_with(ipc)) {
    serve_ipc(shell, request, uri, uri.substr(ipc.size(), uri.find_first_of("?#", ipc.size()) - ipc.size()));
    return;
  }
  AssetResponse response = serve_asset(*shell.context.assets, uri, kOrigin, shell.context.csp);
  finish(request, response.status, response.content_type, owned_bytes(std::move(response.body)), response.headers);
}

// --- host pushes to the page ---

// A flood's batches, freed, stay in malloc's arenas (7 MB of the host's after a 3.5 MiB burst); once the
// queue has carried this much and then stayed empty this long, they go back to the system.
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;
constexpr guint kTrimDelayMs = 2000;

gboolean on_trim(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.trim_timer = 0;
  shell.pushed_since_trim = 0;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

void trim_after_flood(Shell& shell) {
  if (shell.pushed_since_trim >= kTrimAfterBytes && shell.trim_timer == 0)
    shell.trim_timer = g_timeout_add(kTrimDelayMs, on_trim, &shell);
}

// Each batch goes to the page extension in the web view's process as raw bytes; its
// answer says the page has taken it.
void drain_push(Shell& shell) {
  if (shell.pushes_in_flight >= kPushesInFlight || !shell.view) return;
  std::vector<PushEntry> batch = shell.push.take(kPushBatch);
  if (batch.empty()) {
    if (shell.pushes_in_flight == 0) trim_after_flood(shell);
    return;
  }
  PushCosts costs = PushQueue::costs_of(batch);
  for (const PushCost& each : costs) shell.pushed_since_trim += each.cost;
  // Given back only once the flood is over, not between its reads.
  if (shell.trim_timer != 0) {
    g_source_remove(shell.trim_timer);
    shell.trim_timer = 0;
  }
  GVariant* params = owned_bytestring(encode_push_batch(batch));
  ++shell.pushes_in_flight;
  struct Pending {
    Shell* shell;
    PushCosts costs;
  };
  webkit_web_view_send_message_to_page(
      shell.view, webkit_user_message_new(kPushMessage, params), nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        if (reply) g_object_unref(reply);
        --pending->shell->pushes_in_flight;
        pending->shell->push.done(pending->costs);
        drain_push(*pending->shell);
      },
      new Pending{&shell, std::move(costs)});
}

// The page extension sits in its folder beside the executable.
std::string extension_dir() {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  gchar* dir = exe ? g_path_get_dirname(exe) : g_strdup(".");
  gchar* path = g_build_filename(dir, kExtensionDir, nullptr);
  std::string result = path;
  g_free(path);
  g_free(dir);
  g_free(exe);
  return result;
}

}  // namespace

bool own_page_uri(std::string_view uri) { return uri.starts_with(std::string(kOrigin) + "/"); }

bool showing_own_page(const Shell& shell) {
  const gchar* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  return uri && own_page_uri(uri);
}

void install_page_bridge(Shell& shell, WebKitWebContext* web_context, WebKitUserContentManager* content) {
  const std::string extensions = extension_dir();
  if (!g_file_test(extensions.c_str(), G_FILE_TEST_IS_DIR))
    fatal("the page extension's folder is missing: " + extensions);
  webkit_web_context_set_web_extensions_directory(web_context, extensions.c_str());
  webkit_web_context_register_uri_scheme(web_context, kScheme, on_scheme_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr))
    fatal("could not register the page's command handler");
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(on_message), &shell);

  shell.router.emplace(shell.context, shell.dispatcher,
                       ShellOperations{
                           .destroy_window = [&shell] { destroy_window(shell); },
                           .set_zoom = [&shell](double level) { webkit_web_view_set_zoom_level(shell.view, level); },
                           .open_url = open_url,
                       });
  shell.push.set_wakeup([&shell] { post_to_main([&shell] { drain_push(shell); }); });
}

namespace {

// Calls the page receiver's `method`; destroys the window unless it answers true.
void ask_page(Shell& shell, const char* method) {
  if (!shell.page_loaded || !showing_own_page(shell)) {
    destroy_window(shell);
    return;
  }
  webkit_web_view_evaluate_javascript(
      shell.view, host_call_script(method).c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto& shell = *static_cast<Shell*>(data);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        const bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (!taken) destroy_window(shell);
      },
      &shell);
}

}  // namespace

void request_close(Shell& shell) { ask_page(shell, kCloseRequested); }

void request_quit(Shell& shell) { ask_page(shell, kQuitRequested); }

}  // namespace qm::platform
