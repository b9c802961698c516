// The records of the user's automation: one set per scope, holding the items of each kind.
import { newId } from '../id';
import type { MatchMode } from './match-mode';

export type AutomationScope = 'global' | 'profile' | 'character';

/** Items kept in each list of a set, and names kept in `disabledFolders`, when a set is loaded. */
export const MAX_LIST_ITEMS = 5000;
export const MAX_VARIABLE_NAME_LENGTH = 64;
export const MAX_VARIABLE_LENGTH = 65536;
/** Characters of all variable values of one set together. */
export const MAX_VARIABLES_TOTAL = 524288;
export const MIN_TIMER_SECONDS = 1;
export const MAX_TIMER_SECONDS = 86400;
export const MAX_SOUND_VOLUME = 100;
export const DEFAULT_SOUND_VOLUME = 50;
export const UNTITLED_SCRIPT = 'Untitled script';

/** An ASCII letter or "_", then ASCII letters, digits and "_". */
export const VARIABLE_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
/** "#" and six hexadecimal digits, or "" for no colour. */
export const COLOUR_TEXT = /^(?:#[0-9a-fA-F]{6})?$/;

export interface AutomationItem {
  id: string;
  enabled: boolean;
  /** "" = no folder. */
  folder: string;
}

export interface AliasItem extends AutomationItem {
  pattern: string;
  match: MatchMode;
  send: string;
  lua: boolean;
}

export type SoundChannelName = 'effects' | 'ambience' | 'music';

export interface ActionSound {
  file: string;
  channel: SoundChannelName;
  /** 0 to 100. */
  volume: number;
}

export interface ActionItem extends AutomationItem {
  pattern: string;
  match: MatchMode;
  send: string;
  lua: boolean;
  gag: boolean;
  /** "" = none. */
  substitute: string;
  sound: ActionSound | null;
}

export interface HighlightItem extends AutomationItem {
  pattern: string;
  match: MatchMode;
  /** Colour texts; "" = none. */
  fg: string;
  bg: string;
  wholeLine: boolean;
}

export interface TimerItem extends AutomationItem {
  /** 1 to 86400. */
  seconds: number;
  send: string;
  lua: boolean;
}

export interface KeyItem extends AutomationItem {
  /** A combination text made by `keyCombo`. */
  key: string;
  send: string;
  lua: boolean;
}

export interface ScriptItem extends AutomationItem {
  name: string;
  code: string;
}

export interface AutomationSet {
  aliases: AliasItem[];
  actions: ActionItem[];
  highlights: HighlightItem[];
  timers: TimerItem[];
  keys: KeyItem[];
  scripts: ScriptItem[];
  /** Own members only: read it with `Object.hasOwn`, never through the prototype. */
  variables: Record<string, string>;
  disabledFolders: string[];
}

export function emptyAutomationSet(): AutomationSet {
  return { aliases: [], actions: [], highlights: [], timers: [], keys: [], scripts: [], variables: {}, disabledFolders: [] };
}

const DEFAULT_KEYS: readonly [key: string, send: string, folder: string][] = [
  ['Numpad8', 'north', 'Keypad'],
  ['Numpad2', 'south', 'Keypad'],
  ['Numpad4', 'west', 'Keypad'],
  ['Numpad6', 'east', 'Keypad'],
  ['Numpad9', 'up', 'Keypad'],
  ['Numpad3', 'down', 'Keypad'],
  ['Numpad5', 'look', 'Keypad'],
  ['ArrowUp', 'north', 'Arrow keys'],
  ['ArrowDown', 'south', 'Arrow keys'],
  ['ArrowLeft', 'west', 'Arrow keys'],
  ['ArrowRight', 'east', 'Arrow keys'],
  ['PageUp', 'up', 'Arrow keys'],
  ['PageDown', 'down', 'Arrow keys'],
];

/** The global set of a fresh store document: keypad and arrow-key movement. */
export function defaultGlobalAutomation(makeId: () => string = newId): AutomationSet {
  const set = emptyAutomationSet();
  set.keys = DEFAULT_KEYS.map(([key, send, folder]) => ({ id: makeId(), enabled: true, folder, key, send, lua: false }));
  return set;
}
