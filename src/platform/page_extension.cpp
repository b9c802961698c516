// Loaded by the web view's own process: hands each batch of host pushes, and each command's
// byte answer, to the page as raw bytes, so the page neither parses them as script text nor
// decodes them from base64.
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>

#include "platform/bridge_names.h"

namespace {

// The page's main frame's script context, kept on the page for each new document.
constexpr const char* kContextKey = "qm-main-context";

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (webkit_frame_is_main_frame(frame))
    g_object_set_data_full(G_OBJECT(page), kContextKey, webkit_frame_get_js_context(frame), g_object_unref);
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
// null), then releases the values; a page without the receiver gets nothing.
void call_host(JSCContext* js, const char* method, JSCValue* first, JSCValue* second = nullptr) {
  JSCValue* global = jsc_context_get_global_object(js);
  JSCValue* host = jsc_value_object_get_property(global, qm::platform::kHostObject);
  if (jsc_value_is_object(host)) {
    JSCValue* result = second ? jsc_value_object_invoke_method(host, method, JSC_TYPE_VALUE, first, JSC_TYPE_VALUE,
                                                               second, G_TYPE_NONE)
                              : jsc_value_object_invoke_method(host, method, JSC_TYPE_VALUE, first, G_TYPE_NONE);
    if (result) g_object_unref(result);
    jsc_context_clear_exception(js);
  }
  g_object_unref(host);
  g_object_unref(global);
  g_object_unref(first);
  if (second) g_object_unref(second);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  auto* js = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
  if (g_strcmp0(name, qm::platform::kPushMessage) == 0) {
    if (js && params && g_variant_is_of_type(params, G_VARIANT_TYPE_BYTESTRING))
      call_host(js, qm::platform::kDeliver, typed_array(js, params));
  } else if (g_strcmp0(name, qm::platform::kBytesMessage) == 0) {
    if (js && params && g_variant_is_of_type(params, G_VARIANT_TYPE("(tht)"))) {
      guint64 id = 0;
      gint32 handle = 0;
      guint64 size = 0;
      g_variant_get(params, "(tht)", &id, &handle, &size);
      call_host(js, qm::platform::kTakeBytes, jsc_value_new_number(js, static_cast<double>(id)),
                typed_array_of_file(js, webkit_user_message_get_fd_list(message), handle, size));
    }
  } else {
    return FALSE;
  }
  // The answer tells the host the page has taken the message.
  webkit_user_message_send_reply(message, webkit_user_message_new(name, nullptr));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
