/*
 * Checks an address and hands it to the desktop's default application. open_url launches the text
 * openable_url printed back from the parsed address, not the caller's own string.
 */
#include "platform/link_opener.h"

#include <gio/gio.h>

namespace qm::platform {
namespace {

bool has_control_or_blank(std::string_view url) {
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    // The cast matters where char is signed: byte 0xC3 of a UTF-8 letter would be -61 and count as
    // a blank.
    if (c <= 0x20 || c == 0x7f) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> openable_url(std::string_view url) {
  if (has_control_or_blank(url)) return std::nullopt;
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  // GUri gives the scheme in lower case whatever the address had.
  const std::string_view scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool web = scheme == "http" || scheme == "https";
  const bool other = scheme == "mailto" || scheme == "tel";
  const bool has_target = web ? host && *host : other && *g_uri_get_path(uri);
  std::optional<std::string> parsed;
  if (has_target) {
    gchar* printed = g_uri_to_string(uri);
    parsed = printed;
    g_free(printed);
  }
  g_uri_unref(uri);
  return parsed;
}

// An empty result means the launch succeeded; text is the reason it did not.
std::optional<std::string> open_url(const std::string& url) {
  const auto parsed = openable_url(url);
  if (!parsed) return "this address cannot be opened: " + url;
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(parsed->c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error ? error->message : "no application opens this address";
  if (error) g_error_free(error);
  return text;
}

}  // namespace qm::platform
