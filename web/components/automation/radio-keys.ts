// The arrow keys of a switch drawn as radio buttons: as in a native radio group, they choose the
// previous or next button that can be chosen (wrapping) and move the focus to it, so the whole
// switch is one stop for Tab.

const STEPS: Record<string, number> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

/** The key handler of a `role="radiogroup"` element whose radios are buttons. */
export function radioKeys(event: KeyboardEvent): void {
  const step = STEPS[event.key];
  if (step === undefined || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const group = event.currentTarget as HTMLElement;
  const radios = [...group.querySelectorAll<HTMLButtonElement>('[role="radio"]:not(:disabled)')];
  const at = radios.indexOf(event.target as HTMLButtonElement);
  if (at < 0) return;
  event.preventDefault();
  const next = radios[(at + step + radios.length) % radios.length];
  next.click();
  next.focus();
}
