#pragma once

namespace qm::platform {

// Run at document start in the top frame: marks the page as the desktop app's.
inline constexpr const char* kDesktopFlagScript =
    "Object.defineProperty(window, '__qmDesktop', { value: true, enumerable: false });";

// Run at document start in the top frame: a click on a link that would open a new
// window (target _blank, or Ctrl/Shift held) goes to the system's handler instead,
// for http, https, mailto and tel addresses; any other click is left to the page.
inline constexpr const char* kLinkClickScript = R"JS(
window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = event.composedPath().find((node) => node && node.nodeName === 'A');
  if (!link || !link.href) return;
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  let url;
  try { url = new URL(link.href); } catch { return; }
  if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
  event.preventDefault();
  window.webkit.messageHandlers.qm.postMessage({ cmd: 'shell:opener.open_url', args: { url: url.href } });
});
)JS";

}  // namespace qm::platform
