/*
 * Builds the page's scripts as text, joining fixed pieces with names shared through the bridge
 * header.
 */
#include "platform/page_scripts.h"

#include "lib/permissions.h"
#include "platform/bridge_names.h"

namespace qm::platform {

std::string desktop_flag_script() {
  // With writable and configurable left out, page script can neither reassign nor delete the flag.
  return std::string("Object.defineProperty(window, '") + kDesktopFlag + "', { value: true, enumerable: false });";
}

std::string link_click_script() {
  // composedPath finds the link even when the click landed on an element inside it. preventDefault
  // comes after every check, so a link this handler declines keeps its normal behaviour.
  return std::string(R"JS(
window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = event.composedPath().find((node) => node && node.nodeName === 'A');
  if (!link || !link.href) return;
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  let url;
  try { url = new URL(link.href); } catch { return; }
  if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
  event.preventDefault();
  window.webkit.messageHandlers.)JS") +
         kMessageHandler + ".postMessage({ cmd: '" + std::string(kOpenUrl) + "', args: { url: url.href } });\n});\n";
}

// `method` is pasted in unquoted, so it must be a plain identifier.
std::string host_call_script(const char* method) {
  const std::string host = std::string("window.") + kHostObject;
  return host + " ? " + host + "." + method + "() : false";
}

}  // namespace qm::platform
