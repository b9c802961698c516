// The kinds the automation panel shows, in its order, with their labels, singulars and help lines,
// and the new item of each kind.
import { newId } from '../../id';
import type { ActionItem, AliasItem, AutomationSet, HighlightItem, KeyItem, ScriptItem, TimerItem } from '../items';

export type AutomationKind = 'aliases' | 'actions' | 'highlights' | 'timers' | 'keys' | 'variables' | 'scripts';
/** The kinds held as lists of items. */
export type ItemKind = Exclude<AutomationKind, 'variables'>;

export interface ItemOf {
  aliases: AliasItem;
  actions: ActionItem;
  highlights: HighlightItem;
  timers: TimerItem;
  keys: KeyItem;
  scripts: ScriptItem;
}
export type AnyItem = ItemOf[ItemKind];

export interface KindInfo {
  kind: AutomationKind;
  label: string;
  singular: string;
  help: string;
}

export const KINDS: readonly KindInfo[] = [
  {
    kind: 'aliases',
    label: 'Aliases',
    singular: 'alias',
    help: 'Typed shortcuts. %1–%9 capture words, @name inserts a variable, ; stacks commands.',
  },
  {
    kind: 'actions',
    label: 'Actions',
    singular: 'action',
    help: 'React to lines from the MUD: send commands, hide the line, or replace text. %1–%9 capture.',
  },
  { kind: 'highlights', label: 'Highlights', singular: 'highlight', help: 'Colour text that matches, or the whole line.' },
  { kind: 'timers', label: 'Timers', singular: 'timer', help: 'Send commands every so often while connected.' },
  {
    kind: 'keys',
    label: 'Keys',
    singular: 'key',
    help: "Keys that send commands. The keypad and Page keys move you when you aren't editing a command, and the arrows do too when Settings › Input › Arrow keys is set to move.",
  },
  {
    kind: 'variables',
    label: 'Variables',
    singular: 'variable',
    help: 'Values used as @name in aliases, actions, timers and keys. The most specific level wins.',
  },
  {
    kind: 'scripts',
    label: 'Scripts',
    singular: 'script',
    help: "Lua that loads when a tab opens: your own functions and event handlers. Every MUD's load first, then this MUD's, then the character's, top to bottom. Drag ⠿ to reorder.",
  },
];

export function kindInfo(kind: AutomationKind): KindInfo {
  return KINDS.find((info) => info.kind === kind)!;
}

/** The item lists in the order an import appends them. */
export const ITEM_KINDS: readonly ItemKind[] = ['aliases', 'actions', 'highlights', 'timers', 'keys', 'scripts'];

export const PATTERN_KINDS: readonly ItemKind[] = ['aliases', 'actions', 'highlights'];

export function hasPattern(kind: ItemKind): kind is 'aliases' | 'actions' | 'highlights' {
  return PATTERN_KINDS.includes(kind);
}

export function hasSend(kind: ItemKind): kind is 'aliases' | 'actions' | 'timers' | 'keys' {
  return kind === 'aliases' || kind === 'actions' || kind === 'timers' || kind === 'keys';
}

export function listOf<K extends ItemKind>(set: AutomationSet, kind: K): ItemOf[K][] {
  return set[kind] as ItemOf[K][];
}

export const NEW_SCRIPT_CODE = '-- Runs when the tab opens.\n';
export const DEFAULT_HIGHLIGHT_FG = '#f0d58c';

export function newItem(kind: ItemKind, makeId: () => string = newId): AnyItem {
  const base = { id: makeId(), enabled: true, folder: '' };
  switch (kind) {
    case 'aliases':
      return { ...base, pattern: '', match: 'exact', send: '', lua: false };
    case 'actions':
      return { ...base, pattern: '', match: 'contains', send: '', lua: false, gag: false, substitute: '', sound: null };
    case 'highlights':
      return { ...base, pattern: '', match: 'contains', fg: DEFAULT_HIGHLIGHT_FG, bg: '', wholeLine: false };
    case 'timers':
      return { ...base, seconds: 60, send: '', lua: false };
    case 'keys':
      return { ...base, key: '', send: '', lua: false };
    case 'scripts':
      return { ...base, name: 'New script', code: NEW_SCRIPT_CODE };
  }
}
