/*
 * Checks the standard grants from both sides: what the main window's own page may call, and what
 * is refused when the window, the page or the operation is wrong. Opening links also depends on
 * the address argument, so it has its own test.
 */
#include "lib/permissions.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Permissions, GrantsTheCommandsToTheMainWindowsOwnPagesOnly) {
  const Permissions p = Permissions::standard();
  const Json none = Json::object();
  for (const char* name : {"tcp_connect", "app_info", "profiles_save", "update_download", "shell:window.destroy",
                           "shell:webview.set_zoom"})
    EXPECT_TRUE(p.allows("main", true, name, none)) << name;
  // Window and page are varied one at a time with a granted name, so each refusal has a single
  // cause.
  EXPECT_FALSE(p.allows("other", true, "app_info", none));
  EXPECT_FALSE(p.allows("main", false, "app_info", none));
  // "app_infox" would slip through if names were compared by prefix.
  for (const char* name : {"app_infox", "shell:window_state.save", "shell:path.resolve", "shell:tray.new",
                           "shell:menu.new", "plugin:fs|read"})
    EXPECT_FALSE(p.allows("main", true, name, none)) << name;
}

TEST(Permissions, LinkOpenerTakesOnlyItsFourSchemes) {
  const Permissions p = Permissions::standard();
  for (const char* url : {"https://example.org", "http://x", "mailto:a@b.example", "tel:+123", "HTTPS://upper.example",
                          "Mailto:a@b.example", "https://example.org/caf\u00e9"})
    EXPECT_TRUE(p.allows("main", true, kOpenUrl, {{"url", url}})) << url;
  // In UTF-8, U+0085 and U+00A0 take two bytes, as does the accepted U+00E9, so a test of single
  // bytes for ASCII controls and blanks would miss them.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "https://a.example/\nrm",
                          "https://a.example/ b", "https://a.example/\tb", "https://a.example/\x7f",
                          "https://a.example/\u0085", "https://a.example/\u00a0", " https://a.example"})
    EXPECT_FALSE(p.allows("main", true, kOpenUrl, {{"url", url}})) << url;
  // Without an address the call is refused, though the operation itself is granted.
  EXPECT_FALSE(p.allows("main", true, kOpenUrl, Json::object()));
}

}  // namespace
}  // namespace qm
