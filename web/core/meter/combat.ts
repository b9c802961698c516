// The built-in game's "Dovetide.Combat" round read by a strict validator: one malformed part (a
// member, a counter, a source entry, a watched name without its breakdown) drops the whole round.
import { clampedInt, firstChars, textField } from '../panes/wire';
import { isRecord, member } from '../values';

export const MAX_MEMBERS = 8;
export const MAX_SOURCES = 10;
export const NAME_CHARS = 60;

export interface CombatMember {
  name: string;
  cls: string;
  dealt: number;
  healed: number;
  overheal: number;
  taken: number;
  soaked: number;
  avoided: number;
  hits: number;
  misses: number;
  best: number;
}

export type SourceList = [string, number][];

/** Dealt, healed, taken, soaked and avoided, each by source. */
export interface SourceBreakdown {
  d: SourceList;
  h: SourceList;
  k: SourceList;
  s: SourceList;
  a: SourceList;
}

export interface CombatRound {
  round: number;
  seconds: number;
  target: string;
  cond: string | null;
  pct: number | null;
  group: number;
  end: boolean;
  members: CombatMember[];
  watched: string | null;
  src: SourceBreakdown | null;
}

const INVALID = Symbol('invalid');

/** Absent is 0, a finite number its integer part floored at 0, anything else invalid. */
function counter(value: unknown): number | typeof INVALID {
  if (value === undefined) return 0;
  if (typeof value !== 'number' || !Number.isFinite(value)) return INVALID;
  return Math.max(0, Math.trunc(value));
}

function name(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? firstChars(value, NAME_CHARS) : null;
}

const MEMBER_COUNTERS = [
  ['dealt', 'd'],
  ['healed', 'h'],
  ['overheal', 'o'],
  ['taken', 'k'],
  ['soaked', 'sk'],
  ['avoided', 'a'],
  ['hits', 'hi'],
  ['misses', 'mi'],
  ['best', 'b'],
] as const;

export function parseMember(value: unknown): CombatMember | null {
  if (!isRecord(value)) return null;
  const memberName = name(member(value, 'n'));
  if (memberName === null) return null;
  const parsed: CombatMember = {
    name: memberName,
    cls: textField(member(value, 'c'), NAME_CHARS, ''),
    dealt: 0,
    healed: 0,
    overheal: 0,
    taken: 0,
    soaked: 0,
    avoided: 0,
    hits: 0,
    misses: 0,
    best: 0,
  };
  for (const [field, key] of MEMBER_COUNTERS) {
    const read = counter(member(value, key));
    if (read === INVALID) return null;
    parsed[field] = read;
  }
  return parsed;
}

/** Absent is an empty list; of the first 10 entries each must be [name, finite number]. */
export function parseSources(value: unknown): SourceList | null {
  if (value === undefined) return [];
  if (!Array.isArray(value)) return null;
  const list: SourceList = [];
  for (const entry of value.slice(0, MAX_SOURCES)) {
    if (!Array.isArray(entry)) return null;
    const source = name(entry[0]);
    const amount: unknown = entry[1];
    if (source === null || typeof amount !== 'number' || !Number.isFinite(amount)) return null;
    list.push([source, Math.max(0, Math.trunc(amount))]);
  }
  return list;
}

function parseBreakdown(value: unknown): SourceBreakdown | null {
  if (!isRecord(value)) return null;
  const breakdown: Partial<SourceBreakdown> = {};
  for (const key of ['d', 'h', 'k', 's', 'a'] as const) {
    const list = parseSources(member(value, key));
    if (list === null) return null;
    breakdown[key] = list;
  }
  return breakdown as SourceBreakdown;
}

export function parseCombat(value: unknown): CombatRound | null {
  if (!isRecord(value)) return null;
  const rawRound = member(value, 'r');
  if (typeof rawRound !== 'number' || !Number.isFinite(rawRound)) return null;
  const round = counter(rawRound);
  const seconds = counter(member(value, 's'));
  const group = counter(member(value, 'g'));
  if (round === INVALID || seconds === INVALID || group === INVALID) return null;
  const list = member(value, 'm');
  if (!Array.isArray(list)) return null;
  const members: CombatMember[] = [];
  for (const raw of list.slice(0, MAX_MEMBERS)) {
    const parsed = parseMember(raw);
    if (parsed === null) return null;
    members.push(parsed);
  }
  let watched: string | null = null;
  let src: SourceBreakdown | null = null;
  if (member(value, 'w') !== undefined || member(value, 'src') !== undefined) {
    watched = name(member(value, 'w'));
    src = parseBreakdown(member(value, 'src'));
    if (watched === null || src === null) return null;
  }
  const [target, cond, pct] = [member(value, 't'), member(value, 'tc'), member(value, 'tp')];
  if ((target !== undefined && typeof target !== 'string') || (cond !== undefined && typeof cond !== 'string')) return null;
  if (pct !== undefined && (typeof pct !== 'number' || !Number.isFinite(pct))) return null;
  return {
    round,
    seconds,
    target: textField(target, NAME_CHARS, ''),
    cond: textField(cond, NAME_CHARS, null),
    pct: pct === undefined ? null : clampedInt(Math.round(pct as number), 0, 100),
    group,
    end: member(value, 'end') === 1,
    members,
    watched,
    src,
  };
}
