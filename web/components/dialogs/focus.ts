// Focus for a dialog: it takes the focus when it opens, and a modal one keeps Tab and Shift+Tab inside.

const FOCUSABLE = [
  'input:not([type="hidden"]):not(:disabled)',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  'button:not(:disabled)',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

// The element that last took the focus. A dialog that opens makes the page under it inert, and
// WebKit takes the focus from an inert element at its next rendering update, which can come
// before a dialog loaded on demand has mounted to see where the focus was.
let lastFocused: Element | null = null;
document.addEventListener('focusin', (event) => (lastFocused = event.target instanceof Element ? event.target : null), true);

/** Where a dialog opening now should give the focus back: where it is, or where it was just before it fell to the page. */
export function focusToReturn(): Element | null {
  const active = document.activeElement;
  if (active !== null && active !== document.body) return active;
  return lastFocused?.isConnected ? lastFocused : active;
}

/** On the next frame, unless the focus is already inside: the marked field (a question's safe answer), else the first one. */
export function focusFirstField(container: HTMLElement): void {
  requestAnimationFrame(() => {
    if (!container.isConnected || container.contains(document.activeElement)) return;
    const marked = container.querySelector<HTMLElement>('[autofocus], [data-autofocus], [aria-current="true"]');
    // Shown as keyboard focus: WebKit draws no ring on a focus given by script otherwise.
    (marked ?? container.querySelector<HTMLElement>(FOCUSABLE) ?? container).focus({ focusVisible: true });
  });
}

/** A Tab key press: from the last field to the first and back, and from outside to the inside. */
export function keepTabInside(event: KeyboardEvent, container: HTMLElement): void {
  const fields = [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (fields.length === 0) return;
  const first = fields[0];
  const last = fields[fields.length - 1];
  const active = document.activeElement;
  let target: HTMLElement | null = null;
  if (!(active instanceof Node) || !container.contains(active)) target = event.shiftKey ? last : first;
  else if (event.shiftKey && (active === first || active === container)) target = last;
  else if (!event.shiftKey && active === last) target = first;
  if (target === null) return;
  event.preventDefault();
  target.focus();
}
