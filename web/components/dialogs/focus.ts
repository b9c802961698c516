// Moving the focus into a dialog that has just opened.

const FIRST_FIELD = [
  'input:not([type="hidden"]):not(:disabled)',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  'button:not(:disabled)',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

/** On the next frame, unless the focus is already inside: the marked field, else the first one. */
export function focusFirstField(container: HTMLElement): void {
  requestAnimationFrame(() => {
    if (!container.isConnected || container.contains(document.activeElement)) return;
    const marked = container.querySelector<HTMLElement>('[autofocus], [aria-current="true"]');
    (marked ?? container.querySelector<HTMLElement>(FIRST_FIELD) ?? container).focus();
  });
}
