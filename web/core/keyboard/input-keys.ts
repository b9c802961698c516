// The command input's key rules, in their order, as decisions on a key event and what the input knows.
import { inputKeys } from '../automation/keys';
import { isPlain, isTabKey, typesCharacter, type KeyEventLike } from './key-event';

export type InputKeyAction =
  | { do: 'complete'; step: 1 | -1 }
  | { do: 'submit' }
  | { do: 'history'; step: 1 | -1 }
  | { do: 'scroll'; dir: 1 | -1 }
  | { do: 'cycle'; step: 1 | -1 }
  /** Back to the newest text, closing the split. */
  | { do: 'bottom' }
  /** A key binding took the key. */
  | { do: 'bound' }
  /** The key keeps its default (typing, moving the caret). */
  | { do: 'default' };

export interface InputKeyContext {
  hasTab: boolean;
  /** The active tab's input is a password field. */
  secret: boolean;
  connected: boolean;
  arrowsMove: boolean;
  tabCount: number;
  /** The input holds text and its selection does not cover all of it. */
  editingText: boolean;
  /** The output is scrolled back (its split shows) and no find is open. */
  scrolledBack: boolean;
  /** Presses the key's binding on the active tab; true when one took it. */
  pressBound(): boolean;
}

const STEP_KEYS: Readonly<Record<string, 1 | -1>> = { ArrowUp: -1, ArrowDown: 1, PageUp: -1, PageDown: 1 };

export function editingText(value: string, selectionStart: number | null, selectionEnd: number | null): boolean {
  return value !== '' && !(selectionStart === 0 && selectionEnd === value.length);
}

/** The first input rule that applies to the key. Composition and open dialogs are the caller's to skip. */
export function inputKeyAction(event: KeyEventLike, input: InputKeyContext): InputKeyAction {
  const plain = isPlain(event);
  const unshifted = plain && !event.shiftKey;
  if (plain && isTabKey(event)) return { do: 'complete', step: event.shiftKey ? -1 : 1 };
  if (event.key === 'Enter') return { do: 'submit' };
  if (unshifted && event.key === 'Escape' && input.scrolledBack) return { do: 'bottom' };
  if (event.ctrlKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) return { do: 'history', step: STEP_KEYS[event.key] };
  if (event.shiftKey && (event.key === 'PageUp' || event.key === 'PageDown')) return { do: 'scroll', dir: STEP_KEYS[event.key] };
  const sideways = event.code === 'ArrowLeft' ? -1 : event.code === 'ArrowRight' ? 1 : 0;
  if (unshifted && sideways !== 0 && !input.arrowsMove && input.tabCount > 1 && !input.editingText) return { do: 'cycle', step: sideways };
  if (!input.hasTab || input.secret) return { do: 'default' };
  const upDown = event.key === 'ArrowUp' || event.key === 'ArrowDown';
  if (unshifted && !input.arrowsMove && event.key.startsWith('Arrow')) {
    return upDown ? { do: 'history', step: STEP_KEYS[event.key] } : { do: 'default' };
  }
  if (unshifted && inputKeys.includes(event.code)) {
    if (!input.editingText && input.connected && input.pressBound()) return { do: 'bound' };
    return upDown ? { do: 'history', step: STEP_KEYS[event.key] } : { do: 'default' };
  }
  if (plain && typesCharacter(event) && input.editingText) return { do: 'default' };
  if (input.connected && input.pressBound()) return { do: 'bound' };
  return { do: 'default' };
}

/** Held keys repeat a binding at most this often. */
export const KEY_REPEAT_MS = 250;

/**
 * The gate for held keys: a repeat within KEY_REPEAT_MS of the last accepted one is swallowed.
 * Answers whether the key goes on, and the time of the last accepted repeat after it.
 */
export function repeatGate(repeat: boolean, now: number, lastRepeat: number | null): { pass: boolean; lastRepeat: number | null } {
  if (!repeat) return { pass: true, lastRepeat };
  if (lastRepeat !== null && now - lastRepeat < KEY_REPEAT_MS) return { pass: false, lastRepeat };
  return { pass: true, lastRepeat: now };
}
