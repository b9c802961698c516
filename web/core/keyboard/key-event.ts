// What the key decisions read of a keyboard event, so that they run without a DOM.
import type { KeyPress } from '../automation/keys';

export interface KeyEventLike extends KeyPress {
  /** The key's value: "a", "Enter", "=". */
  key: string;
  repeat: boolean;
}

/** No Ctrl, Alt or Meta held. */
export function isPlain(event: KeyEventLike): boolean {
  return !event.ctrlKey && !event.altKey && !event.metaKey;
}

/** A key that types one character (a surrogate pair counts as one). */
export function typesCharacter(event: KeyEventLike): boolean {
  return [...event.key].length === 1;
}

/**
 * The Tab key. WebKitGTK gives Shift+Tab (the keyboard's "left tab") the key "Unidentified",
 * so the physical key tells it then.
 */
export function isTabKey(event: KeyEventLike): boolean {
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');
}
