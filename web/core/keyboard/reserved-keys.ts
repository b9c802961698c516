// The client's own key combinations, which key bindings may not take, and the message that says so.
import { keyLabel } from '../automation/keys';

export type TabModifier = 'Ctrl' | 'Alt';

/** The modifier of the tab digits: a browser keeps Ctrl+digit for its own tabs. */
export function tabModifier(desktop: boolean): TabModifier {
  return desktop ? 'Ctrl' : 'Alt';
}

interface ReservedKey {
  combos: readonly string[];
  use: string;
  desktopOnly?: true;
}

export const RESERVED_KEYS: readonly ReservedKey[] = [
  { combos: ['Ctrl+KeyM'], use: 'mute' },
  { combos: ['Alt+KeyM'], use: 'room map' },
  { combos: ['Ctrl+KeyK'], use: 'aliases, actions, keys and scripts' },
  { combos: ['Ctrl+Comma'], use: 'Settings' },
  { combos: ['Ctrl+Shift+KeyD'], use: 'protocol debug view' },
  { combos: ['Ctrl+Tab'], use: 'next tab' },
  { combos: ['Ctrl+Shift+Tab'], use: 'previous tab' },
  { combos: ['Ctrl+ArrowUp', 'Ctrl+ArrowDown'], use: 'command history' },
  { combos: ['Shift+PageUp', 'Shift+PageDown'], use: 'scrolling back' },
  { combos: ['Enter'], use: 'sending' },
  { combos: ['Tab', 'Shift+Tab'], use: 'word completion' },
  { combos: ['Escape'], use: 'closing windows' },
  { combos: ['Ctrl+Equal', 'Ctrl+Minus', 'Ctrl+Digit0'], use: 'zoom', desktopOnly: true },
  { combos: ['Ctrl+KeyF'], use: 'find', desktopOnly: true },
];

const TAB_DIGIT = /^(Ctrl|Alt)\+Digit[1-9]$/;
const BARE_ARROW = /^Arrow(Up|Down|Left|Right)$/;

/** Why a key binding may not take this combination, or null when it may. */
export function reservedKeyMessage(combo: string, arrowsMove: boolean, desktop: boolean): string | null {
  const label = keyLabel(combo);
  const reserved = RESERVED_KEYS.find((key) => key.combos.includes(combo) && (desktop || !key.desktopOnly));
  if (reserved) return `${label} is Quillmere's ${reserved.use}; choose another key.`;
  const digit = TAB_DIGIT.exec(combo);
  if (digit && digit[1] === tabModifier(desktop)) return `${label} is Quillmere's switching tabs; choose another key.`;
  if (!arrowsMove && BARE_ARROW.test(combo)) {
    return `${label} recalls commands, edits them and switches tabs (Settings › Input › Arrow keys); choose another key.`;
  }
  return null;
}
