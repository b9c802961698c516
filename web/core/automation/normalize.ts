// Turns anything read from a saved document or an import file into a valid automation set.
// Never fails: a bad element is skipped, a bad field takes its default, lists past their limits are cut.
import { newId } from '../id';
import { boolOr, clamp, isRecord, member, nonEmptyText, textOr, toNumber } from '../values';
import {
  COLOUR_TEXT,
  DEFAULT_SOUND_VOLUME,
  MAX_LIST_ITEMS,
  MAX_SOUND_VOLUME,
  MAX_TIMER_SECONDS,
  MAX_VARIABLES_TOTAL,
  MAX_VARIABLE_LENGTH,
  MAX_VARIABLE_NAME_LENGTH,
  MIN_TIMER_SECONDS,
  UNTITLED_SCRIPT,
  VARIABLE_NAME,
  emptyAutomationSet,
  type ActionItem,
  type ActionSound,
  type AliasItem,
  type AutomationItem,
  type AutomationSet,
  type HighlightItem,
  type KeyItem,
  type ScriptItem,
  type TimerItem,
} from './items';
import { isMatchMode, type MatchMode } from './match-mode';

type Raw = Record<string, unknown>;

function common(raw: Raw, makeId: () => string): AutomationItem {
  const id = member(raw, 'id');
  return {
    id: nonEmptyText(id) ? id : makeId(),
    enabled: boolOr(member(raw, 'enabled'), true),
    folder: textOr(member(raw, 'folder'), ''),
  };
}

function text(raw: Raw, key: string, fallback = ''): string {
  return textOr(member(raw, key), fallback);
}

function bool(raw: Raw, key: string): boolean {
  return boolOr(member(raw, key), false);
}

function matchMode(raw: Raw, fallback: MatchMode): MatchMode {
  const match = member(raw, 'match');
  return isMatchMode(match) ? match : fallback;
}

function colour(raw: Raw, key: string): string {
  const value = member(raw, key);
  return typeof value === 'string' && COLOUR_TEXT.test(value) ? value : '';
}

/** A whole number within [low, high], or null when the value holds no finite number. */
function wholeNumber(value: unknown, low: number, high: number): number | null {
  const number = toNumber(value);
  return Number.isFinite(number) ? clamp(Math.round(number), low, high) : null;
}

function sound(value: unknown): ActionSound | null {
  if (!isRecord(value)) return null;
  const file = member(value, 'file');
  if (!nonEmptyText(file)) return null;
  const channel = member(value, 'channel');
  return {
    file,
    channel: channel === 'ambience' || channel === 'music' ? channel : 'effects',
    volume: wholeNumber(member(value, 'volume'), 0, MAX_SOUND_VOLUME) ?? DEFAULT_SOUND_VOLUME,
  };
}

type Rule<T> = (raw: Raw, makeId: () => string) => T | null;

const alias: Rule<AliasItem> = (raw, makeId) => ({
  ...common(raw, makeId),
  pattern: text(raw, 'pattern'),
  match: matchMode(raw, 'exact'),
  send: text(raw, 'send'),
  lua: bool(raw, 'lua'),
});

const action: Rule<ActionItem> = (raw, makeId) => ({
  ...common(raw, makeId),
  pattern: text(raw, 'pattern'),
  match: matchMode(raw, 'contains'),
  send: text(raw, 'send'),
  lua: bool(raw, 'lua'),
  gag: bool(raw, 'gag'),
  substitute: text(raw, 'substitute'),
  sound: sound(member(raw, 'sound')),
});

const highlight: Rule<HighlightItem> = (raw, makeId) => ({
  ...common(raw, makeId),
  pattern: text(raw, 'pattern'),
  match: matchMode(raw, 'contains'),
  fg: colour(raw, 'fg'),
  bg: colour(raw, 'bg'),
  wholeLine: bool(raw, 'wholeLine'),
});

const timer: Rule<TimerItem> = (raw, makeId) => {
  const seconds = wholeNumber(member(raw, 'seconds'), MIN_TIMER_SECONDS, MAX_TIMER_SECONDS);
  if (seconds === null) return null;
  return { ...common(raw, makeId), seconds, send: text(raw, 'send'), lua: bool(raw, 'lua') };
};

const key: Rule<KeyItem> = (raw, makeId) => {
  const combo = member(raw, 'key');
  if (!nonEmptyText(combo)) return null;
  return { ...common(raw, makeId), key: combo, send: text(raw, 'send'), lua: bool(raw, 'lua') };
};

const script: Rule<ScriptItem> = (raw, makeId) => {
  const name = member(raw, 'name');
  return { ...common(raw, makeId), name: nonEmptyText(name) ? name : UNTITLED_SCRIPT, code: text(raw, 'code') };
};

function list<T>(value: unknown, rule: Rule<T>, makeId: () => string, limit: number): T[] {
  const items: T[] = [];
  if (!Array.isArray(value)) return items;
  for (const element of value) {
    if (items.length >= limit) break;
    if (!isRecord(element)) continue;
    const item = rule(element, makeId);
    if (item !== null) items.push(item);
  }
  return items;
}

/** A variable's value as text; a list or object in a hand-made document becomes its JSON text. */
function variableText(value: unknown): string | null {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (value === null || value === undefined) return '';
  try {
    return JSON.stringify(value) ?? null;
  } catch {
    return null;
  }
}

function variables(value: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (!isRecord(value)) return out;
  let total = 0;
  for (const [name, raw] of Object.entries(value)) {
    if (name.length > MAX_VARIABLE_NAME_LENGTH || !VARIABLE_NAME.test(name)) continue;
    const text = variableText(raw);
    if (text === null || text.length > MAX_VARIABLE_LENGTH || total + text.length > MAX_VARIABLES_TOTAL) continue;
    total += text.length;
    // An own member even for "__proto__", which plain assignment would swallow.
    Object.defineProperty(out, name, { value: text, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

function folders(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.filter((name): name is string => typeof name === 'string').slice(0, MAX_LIST_ITEMS);
}

/**
 * A new, valid set built from anything. `listLimit` is for callers that count what a file holds
 * before cutting it themselves (the import); a stored set keeps `MAX_LIST_ITEMS` per list.
 */
export function normalizeAutomation(raw: unknown, makeId: () => string = newId, listLimit = MAX_LIST_ITEMS): AutomationSet {
  if (!isRecord(raw)) return emptyAutomationSet();
  return {
    aliases: list(member(raw, 'aliases'), alias, makeId, listLimit),
    actions: list(member(raw, 'actions'), action, makeId, listLimit),
    highlights: list(member(raw, 'highlights'), highlight, makeId, listLimit),
    timers: list(member(raw, 'timers'), timer, makeId, listLimit),
    keys: list(member(raw, 'keys'), key, makeId, listLimit),
    scripts: list(member(raw, 'scripts'), script, makeId, listLimit),
    variables: variables(member(raw, 'variables')),
    disabledFolders: folders(member(raw, 'disabledFolders')),
  };
}
