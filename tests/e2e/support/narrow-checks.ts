// Checks of a narrow window that run in the page of either engine, as expressions: chromium
// evaluates them as they are, the desktop app's WebDriver after "return".

/**
 * What of the open Settings dialog reaches past the window or is cut off: each element (but the
 * section buttons, whose row scrolls sideways) outside the window's width, and each box whose text
 * is wider than the box shows. Empty when everything fits.
 */
export const SETTINGS_OVERFLOW = `(() => {
  const dialog = document.querySelector('[role="dialog"][aria-label="Settings"]');
  if (!dialog) return ['no Settings dialog'];
  const name = (element) => element.tagName.toLowerCase() + (element.className && typeof element.className === 'string' ? '.' + element.className.trim().split(/\\s+/).join('.') : '') + ' "' + (element.textContent || element.getAttribute('aria-label') || '').trim().slice(0, 30) + '"';
  const found = [];
  const width = document.documentElement.clientWidth;
  for (const element of dialog.querySelectorAll('*')) {
    if (element.closest('nav') || element.closest('.sr-only')) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (box.left < -0.5 || box.right > width + 0.5) found.push('outside: ' + name(element));
    const style = getComputedStyle(element);
    const clips = style.overflowX === 'hidden' || style.overflowX === 'clip' || style.textOverflow === 'ellipsis';
    if (clips && element.scrollWidth > element.clientWidth + 1) found.push('cut: ' + name(element));
  }
  const body = dialog.querySelector('.body');
  if (body && body.scrollWidth > body.clientWidth + 1) found.push('the section scrolls sideways');
  return found;
})()`;

/** The active tab's and its close button's edges, and the tab strip's visible edges, in window pixels. */
export const ACTIVE_TAB_PLACE = `(() => {
  const tab = document.querySelector('[role="tab"][aria-selected="true"]');
  const strip = tab.closest('.strip');
  const close = strip.querySelectorAll('.close')[[...strip.querySelectorAll('[role="tab"]')].indexOf(tab)];
  const seen = strip.getBoundingClientRect();
  return { left: tab.getBoundingClientRect().left, right: close.getBoundingClientRect().right, stripLeft: seen.left, stripRight: seen.right, overflows: strip.scrollWidth > strip.clientWidth + 1 };
})()`;
