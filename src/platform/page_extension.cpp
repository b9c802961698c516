// Loaded by the web view's own process: hands each batch of host pushes, and each command's
// byte answer, to the page as raw bytes, so the page neither parses them as script text nor
// decodes them from base64. A batch is answered once the page has worked through it, which it
// does in slices between its frames: until then the host sends no more.
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/bridge_names.h"
#include "platform/page_memory.h"

namespace {

// The page's main frame's script context, kept on the page for each new document.
constexpr const char* kContextKey = "qm-main-context";

// The push batches of the page's document that wait for the page to finish with them.
constexpr const char* kAwaitingKey = "qm-awaiting-pushes";
using Awaiting = std::set<WebKitUserMessage*>;

Awaiting& awaiting(WebKitWebPage* page) {
  auto* set = static_cast<Awaiting*>(g_object_get_data(G_OBJECT(page), kAwaitingKey));
  if (!set) {
    set = new Awaiting;
    g_object_set_data_full(G_OBJECT(page), kAwaitingKey, set, [](gpointer data) {
      auto* left = static_cast<Awaiting*>(data);
      for (WebKitUserMessage* message : *left) g_object_unref(message);
      delete left;
    });
  }
  return *set;
}

// The answer tells the host the page has taken the message.
void answer(WebKitUserMessage* message) {
  webkit_user_message_send_reply(message, webkit_user_message_new(webkit_user_message_get_name(message), nullptr));
}

// Answers the batches a replaced document will never finish, so the host goes on sending.
void answer_awaiting(WebKitWebPage* page) {
  Awaiting left;
  left.swap(awaiting(page));
  for (WebKitUserMessage* message : left) {
    answer(message);
    g_object_unref(message);
  }
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  answer_awaiting(page);
  g_object_set_data_full(G_OBJECT(page), kContextKey, webkit_frame_get_js_context(frame), g_object_unref);
}

struct Settle {
  WebKitWebPage* page;
  WebKitUserMessage* message;
};

void on_settled(gpointer data) {
  auto* settle = static_cast<Settle*>(data);
  if (awaiting(settle->page).erase(settle->message) == 0) return;
  answer(settle->message);
  g_object_unref(settle->message);
}

// When the page's answer is a promise, the message is answered once it settles; false when the
// answer is no promise, and the message is to be answered now.
bool answer_when_settled(WebKitWebPage* page, JSCContext* js, JSCValue* result, WebKitUserMessage* message) {
  if (!result || !jsc_value_is_object(result) || !jsc_value_object_has_property(result, "then")) return false;
  auto* settle = new Settle{page, message};
  JSCValue* settled = jsc_value_new_function(
      js, nullptr, G_CALLBACK(on_settled), settle, [](gpointer data) { delete static_cast<Settle*>(data); },
      G_TYPE_NONE, 0);
  awaiting(page).insert(static_cast<WebKitUserMessage*>(g_object_ref(message)));
  JSCValue* chained =
      jsc_value_object_invoke_method(result, "then", JSC_TYPE_VALUE, settled, JSC_TYPE_VALUE, settled, G_TYPE_NONE);
  g_object_unref(settled);
  if (chained) g_object_unref(chained);
  if (jsc_context_get_exception(js) == nullptr) return true;
  jsc_context_clear_exception(js);
  if (awaiting(page).erase(message) > 0) g_object_unref(message);
  return false;
}

// A Uint8Array holding a copy of the bytes, in the script engine's own memory: it refuses
// buffers made over memory from elsewhere.
JSCValue* typed_array(JSCContext* js, GVariant* bytes) {
  gsize size = 0;
  const void* data = g_variant_get_fixed_array(bytes, &size, 1);
  JSCValue* array = jsc_value_new_typed_array(js, JSC_TYPED_ARRAY_UINT8, size);
  if (size) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), data, size);
  return array;
}

// A Uint8Array with a copy of the `size` bytes of the memory file `handle` of `files`, or null
// when the file is missing or not that long. Read, not mapped: the copy then takes no faults.
JSCValue* typed_array_of_file(JSCContext* js, GUnixFDList* files, gint32 handle, guint64 size) {
  const int fd = files ? g_unix_fd_list_get(files, handle, nullptr) : -1;
  if (fd < 0) return jsc_value_new_null(js);
  JSCValue* array = jsc_value_new_typed_array(js, JSC_TYPED_ARRAY_UINT8, size);
  auto* data = static_cast<char*>(jsc_value_typed_array_get_data(array, nullptr));
  guint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<guint64>(n);
  }
  ::close(fd);
  if (done == size) return array;
  g_object_unref(array);
  return jsc_value_new_null(js);
}

// Calls window.__qmHost[method](first, second) in the page's main world (second may be
// null), then releases the values; answers the call's result (the caller's to release), or
// null when it threw or the page has no receiver.
JSCValue* call_host(JSCContext* js, const char* method, JSCValue* first, JSCValue* second = nullptr) {
  JSCValue* global = jsc_context_get_global_object(js);
  JSCValue* host = jsc_value_object_get_property(global, qm::platform::kHostObject);
  JSCValue* result = nullptr;
  if (jsc_value_is_object(host)) {
    result = second ? jsc_value_object_invoke_method(host, method, JSC_TYPE_VALUE, first, JSC_TYPE_VALUE, second,
                                                     G_TYPE_NONE)
                    : jsc_value_object_invoke_method(host, method, JSC_TYPE_VALUE, first, G_TYPE_NONE);
    if (jsc_context_get_exception(js) != nullptr) {
      jsc_context_clear_exception(js);
      if (result) g_object_unref(result);
      result = nullptr;
    }
  }
  g_object_unref(host);
  g_object_unref(global);
  g_object_unref(first);
  if (second) g_object_unref(second);
  return result;
}

void release(JSCValue* value) {
  if (value) g_object_unref(value);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  auto* js = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
  if (g_strcmp0(name, qm::platform::kPushMessage) == 0) {
    if (js && params && g_variant_is_of_type(params, G_VARIANT_TYPE_BYTESTRING)) {
      JSCValue* result = call_host(js, qm::platform::kDeliver, typed_array(js, params));
      const bool later = answer_when_settled(page, js, result, message);
      release(result);
      if (later) return TRUE;
    }
  } else if (g_strcmp0(name, qm::platform::kBytesMessage) == 0) {
    if (js && params && g_variant_is_of_type(params, G_VARIANT_TYPE("(tht)"))) {
      guint64 id = 0;
      gint32 handle = 0;
      guint64 size = 0;
      g_variant_get(params, "(tht)", &id, &handle, &size);
      release(call_host(js, qm::platform::kTakeBytes, jsc_value_new_number(js, static_cast<double>(id)),
                        typed_array_of_file(js, webkit_user_message_get_fd_list(message), handle, size)));
    }
  } else {
    return FALSE;
  }
  answer(message);
  return TRUE;
}

// What the page may load itself: its own files and commands, what it made in memory (blob: and
// data:), and WebSocket game connections. Everything else, a loopback web server above all, is
// the host's to fetch; the content policy says so too, but it lets ws: sources match http:.
bool page_may_request(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
  if (!scheme) return false;
  for (const char* allowed : {qm::platform::kScheme, "blob", "data", "ws", "wss"})
    if (g_strcmp0(scheme, allowed) == 0) return true;
  return false;
}

// Answering TRUE stops the request before it leaves the web view's process.
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  return !page_may_request(webkit_uri_request_get_uri(request));
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  qm::platform::keep_freed_pages();
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
