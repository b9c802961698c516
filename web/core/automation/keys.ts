// Key-combination texts of key bindings, and how they are shown.

/** What `keyCombo` reads of a keyboard event. */
export interface KeyPress {
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
  /** The layout-independent key code, such as "KeyK" or "Numpad8". */
  code: string;
}

/** Keys the command input also uses; bindings get them only when the input allows it. */
export const inputKeys: readonly string[] = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End'];

/** The modifiers held, in the order Ctrl, Alt, Shift, Meta, then the key code, joined by "+". */
export function keyCombo(event: KeyPress): string {
  const parts: string[] = [];
  if (event.ctrlKey) parts.push('Ctrl');
  if (event.altKey) parts.push('Alt');
  if (event.shiftKey) parts.push('Shift');
  if (event.metaKey) parts.push('Meta');
  parts.push(event.code);
  return parts.join('+');
}

const LABEL_RULES: readonly [RegExp, (match: RegExpExecArray) => string][] = [
  [/^Key([A-Z])$/, (m) => m[1]],
  [/^Digit([0-9])$/, (m) => m[1]],
  [/^Numpad(.+)$/, (m) => `Keypad ${m[1]}`],
  [/^Arrow(.+)$/, (m) => `${m[1]} arrow`],
  [/^PageUp$/, () => 'Page Up'],
  [/^PageDown$/, () => 'Page Down'],
];

function partLabel(part: string): string {
  for (const [pattern, label] of LABEL_RULES) {
    const match = pattern.exec(part);
    if (match) return label(match);
  }
  return part;
}

/** The text shown for a combination: Ctrl+Shift+KeyK reads Ctrl+Shift+K. */
export function keyLabel(combo: string): string {
  return combo.split('+').map(partLabel).join('+');
}
