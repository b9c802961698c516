// Loaded by the web view's own process: hands each batch of host pushes to the page as raw
// bytes, so the page neither parses them as script text nor decodes them from base64.
#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "platform/bridge_names.h"

namespace {

// The page's main frame's script context, kept on the page for each new document.
constexpr const char* kContextKey = "qm-main-context";

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (webkit_frame_is_main_frame(frame))
    g_object_set_data_full(G_OBJECT(page), kContextKey, webkit_frame_get_js_context(frame), g_object_unref);
}

// Calls window.__qmHost.deliver(batch) in the page's main world; a page without it gets nothing.
void deliver(WebKitWebPage* page, GVariant* batch) {
  auto* js = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
  if (!js) return;
  JSCValue* global = jsc_context_get_global_object(js);
  JSCValue* host = jsc_value_object_get_property(global, qm::platform::kHostObject);
  if (jsc_value_is_object(host)) {
    gsize size = 0;
    const void* bytes = g_variant_get_fixed_array(batch, &size, 1);
    // The script engine's own memory: it refuses buffers made over memory from elsewhere.
    JSCValue* array = jsc_value_new_typed_array(js, JSC_TYPED_ARRAY_UINT8, size);
    if (size) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), bytes, size);
    JSCValue* result = jsc_value_object_invoke_method(host, qm::platform::kDeliver, JSC_TYPE_VALUE, array, G_TYPE_NONE);
    if (result) g_object_unref(result);
    jsc_context_clear_exception(js);
    g_object_unref(array);
  }
  g_object_unref(host);
  g_object_unref(global);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), qm::platform::kPushMessage) != 0) return FALSE;
  GVariant* batch = webkit_user_message_get_parameters(message);
  if (batch && g_variant_is_of_type(batch, G_VARIANT_TYPE_BYTESTRING)) deliver(page, batch);
  // The answer tells the host the page has taken the batch.
  webkit_user_message_send_reply(message, webkit_user_message_new(qm::platform::kPushMessage, nullptr));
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
