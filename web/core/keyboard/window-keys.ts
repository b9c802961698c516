// The page-wide key rules, in their order, as decisions on a key event and what the page knows.
import { SETTINGS_BOUNDS } from '../settings/settings';
import { clamp } from '../values';
import { isPlain, isTabKey, typesCharacter, type KeyEventLike } from './key-event';

export type WindowKeyAction =
  | { do: 'zoom'; step: number }
  | { do: 'settings' }
  | { do: 'answer-no' }
  | { do: 'close-prompts' }
  | { do: 'mute' }
  | { do: 'map' }
  | { do: 'find' }
  | { do: 'panel' }
  | { do: 'debug' }
  /** Back to the newest text, closing the split. */
  | { do: 'bottom' }
  /** Closes the automation panel, else the open side panes. */
  | { do: 'close-pane' }
  | { do: 'cycle'; step: 1 | -1 }
  | { do: 'tab'; index: number }
  | { do: 'scroll'; dir: 1 | -1 }
  /** A bound key was pressed: the command input takes the focus. */
  | { do: 'bound' }
  /** The key moves the focus to the command input, where it then lands (not prevented). */
  | { do: 'focus-input' };

export interface WindowKeyContext {
  desktop: boolean;
  /** Something earlier (the command input) handled the key. */
  handled: boolean;
  asking: boolean;
  /** The link, quit or update prompt is open. */
  promptOpen: boolean;
  dialogOpen: boolean;
  /** The automation panel or a side pane is open. */
  paneOpen: boolean;
  /** The active tab is of the built-in game. */
  gameTab: boolean;
  /** The key's target is inside the automation panel, the tab strip or the find bar. */
  inOwnKeys: boolean;
  focusInInput: boolean;
  /** The target is a control that Enter and Space activate. */
  onControl: boolean;
  /** The target is the game output, which scrolls by the keys while it has the focus. */
  inOutput: boolean;
  /** The active tab is connected and not secret. */
  typing: boolean;
  arrowsMove: boolean;
  /** Presses the key's binding on the active tab; true when one took it. */
  pressBound(): boolean;
}

const ZOOM_KEYS: Readonly<Record<string, number>> = { '=': 0.1, '+': 0.1, '-': -0.1, _: -0.1, '0': 0 };
const ARROWS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);
const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);
const TAB_DIGIT = /^Digit([1-9])$/;

/** The zoom after a step; step 0 goes back to 1. */
export function zoomStep(zoom: number, step: number): number {
  const [low, high] = SETTINGS_BOUNDS.zoom;
  return clamp(step === 0 ? 1 : Math.round((zoom + step) * 10) / 10, low, high);
}

/** The tab index (0 to 8) a tab-digit press selects, or null. */
export function tabSwitchDigit(event: KeyEventLike, desktop: boolean): number | null {
  const modifier = desktop ? event.ctrlKey && !event.altKey : event.altKey && !event.ctrlKey;
  if (!modifier || event.shiftKey || event.metaKey) return null;
  const digit = TAB_DIGIT.exec(event.code);
  return digit ? Number(digit[1]) - 1 : null;
}

function ctrlOnly(event: KeyEventLike): boolean {
  return event.ctrlKey && !event.shiftKey && !event.altKey;
}

/** The first page-wide rule that applies to the key, or null when none does. */
export function windowKeyAction(event: KeyEventLike, page: WindowKeyContext): WindowKeyAction | null {
  if (page.desktop && !page.handled && event.ctrlKey && !event.altKey && event.key in ZOOM_KEYS) {
    return { do: 'zoom', step: ZOOM_KEYS[event.key] };
  }
  if (ctrlOnly(event) && event.key === ',') return { do: 'settings' };
  if (event.key === 'Escape' && page.asking) return { do: 'answer-no' };
  if (event.key === 'Escape' && page.promptOpen) return { do: 'close-prompts' };
  // Also over the Connect dialog, so a first connection's negotiation can be watched.
  if (!page.inOwnKeys && event.ctrlKey && event.shiftKey && !event.altKey && event.code === 'KeyD') return { do: 'debug' };
  if (page.dialogOpen) return null;
  if (ctrlOnly(event) && event.code === 'KeyM') return { do: 'mute' };
  if (event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey && event.code === 'KeyM' && page.gameTab) return { do: 'map' };
  if (page.desktop && ctrlOnly(event) && event.code === 'KeyF') return { do: 'find' };
  if (event.ctrlKey && !event.shiftKey && event.code === 'KeyK') return { do: 'panel' };
  if (event.key === 'Escape' && page.paneOpen && !page.handled) return { do: 'close-pane' };
  if (page.inOwnKeys) return null;
  if (event.ctrlKey && !event.shiftKey && !event.altKey && event.key === 'End') return { do: 'bottom' };
  if (event.ctrlKey && !event.altKey && isTabKey(event)) return { do: 'cycle', step: event.shiftKey ? -1 : 1 };
  const index = tabSwitchDigit(event, page.desktop);
  if (index !== null) return { do: 'tab', index };
  if (page.focusInInput || page.handled) return null;
  if (event.shiftKey && (event.key === 'PageUp' || event.key === 'PageDown')) return { do: 'scroll', dir: event.key === 'PageUp' ? -1 : 1 };
  // A player who moved to the output to read scrolls it, even with those keys bound to walking.
  if (page.inOutput && isPlain(event) && !event.shiftKey && SCROLL_KEYS.has(event.key)) return null;
  if (page.typing && (!ARROWS.has(event.key) || page.arrowsMove) && page.pressBound()) return { do: 'bound' };
  // Enter and Space stay with the control they activate.
  if (page.onControl && (event.key === 'Enter' || event.key === ' ')) return null;
  if ((isPlain(event) && typesCharacter(event)) || event.key === 'Enter') return { do: 'focus-input' };
  return null;
}

const BROWSER_KEYS = new Set(['r', 'p', 'f', 'g', 'u', 'j', 's', 'o', 'h']);
const BROWSER_FUNCTION_KEYS = new Set(['F3', 'F5', 'F7']);

/** Desktop app: the web view's own reload, print, find, save and similar keys, switched off. */
export function isBrowserKey(event: KeyEventLike): boolean {
  if (BROWSER_FUNCTION_KEYS.has(event.key)) return true;
  return (event.ctrlKey || event.metaKey) && BROWSER_KEYS.has(event.key.toLowerCase());
}
