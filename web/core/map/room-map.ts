// The built-in game's "Dovetide.Map" message read by an allow-list with hard limits: whatever the
// server sends, a map holds at most 64 rooms within a 21 x 21 grid and short texts.
import { clampedInt, firstChars, textField } from '../panes/wire';
import { isRecord, member } from '../values';
import { DIRECTIONS, MAX_SECTOR, ROOM_FLAG_LETTERS, SERVICE_LETTERS, type Direction } from './legend';

export const MAX_ROOMS = 64;
export const MAX_VNUM = 1_000_000;
export const GRID_LIMIT = 10;
export const ZONE_CHARS = 60;
export const ROOM_NAME_CHARS = 100;
export const LETTER_CHARS = 40;
export const MAX_HEADS = 999;
export const MAX_MATES = 99;

export interface MapExit {
  to: number | null;
  door: boolean;
  /** Set when the exit leads into another zone; `to` is then null. */
  zone: string | null;
}

export interface MapRoom {
  vnum: number;
  /** Both set, or both null (the room is unplaced). */
  x: number | null;
  y: number | null;
  seen: boolean;
  name: string;
  sector: number;
  flags: string;
  services: string;
  heads: number;
  mates: number;
  corpse: boolean;
  dark: boolean;
  exits: Partial<Record<Direction, MapExit>>;
}

export interface RoomMap {
  zone: string;
  at: number;
  blind: boolean;
  asleep: boolean;
  rooms: MapRoom[];
  corpseZone: string | null;
}

/** The first 40 characters, each allowed letter once in order of first appearance. */
function letters(value: unknown, allowed: string): string {
  if (typeof value !== 'string') return '';
  let kept = '';
  for (const char of firstChars(value, LETTER_CHARS)) if (allowed.includes(char) && !kept.includes(char)) kept += char;
  return kept;
}

const isOne = (value: unknown) => value === 1;

export function parseMapExit(value: unknown): MapExit | null {
  if (typeof value === 'number') return Number.isInteger(value) && value > 0 ? { to: value, door: false, zone: null } : null;
  if (!isRecord(value)) return null;
  const doorValue = member(value, 'door');
  const door = doorValue === 1 || doorValue === true;
  const zone = member(value, 'zone');
  if (typeof zone === 'string') return { to: null, door, zone: firstChars(zone, ZONE_CHARS) };
  const to = clampedInt(member(value, 'to'), 0, MAX_VNUM);
  return to > 0 ? { to, door, zone: null } : null;
}

function parseExits(value: unknown): MapRoom['exits'] {
  const exits: MapRoom['exits'] = {};
  if (!isRecord(value)) return exits;
  for (const direction of DIRECTIONS) {
    const exit = parseMapExit(member(value, direction));
    if (exit) exits[direction] = exit;
  }
  return exits;
}

function parseRoom(raw: Record<string, unknown>, vnum: number): MapRoom {
  const rawX = member(raw, 'x');
  const rawY = member(raw, 'y');
  const placed = typeof rawX === 'number' && typeof rawY === 'number';
  const seen = isOne(member(raw, 's'));
  const read = (key: string, max: number) => (seen ? clampedInt(member(raw, key), 0, max) : 0);
  return {
    vnum,
    x: placed ? clampedInt(rawX, -GRID_LIMIT, GRID_LIMIT) : null,
    y: placed ? clampedInt(rawY, -GRID_LIMIT, GRID_LIMIT) : null,
    seen,
    name: seen ? textField(member(raw, 'n'), ROOM_NAME_CHARS, '') : '',
    sector: read('t', MAX_SECTOR),
    flags: seen ? letters(member(raw, 'f'), ROOM_FLAG_LETTERS) : '',
    services: seen ? letters(member(raw, 'g'), SERVICE_LETTERS) : '',
    heads: read('h', MAX_HEADS),
    mates: read('m', MAX_MATES),
    corpse: isOne(member(raw, 'c')),
    dark: isOne(member(raw, 'dk')),
    exits: parseExits(member(raw, 'e')),
  };
}

/** Null when the value is not an object or has no valid `at`; a bad room drops only itself. */
export function parseRoomMap(value: unknown): RoomMap | null {
  if (!isRecord(value)) return null;
  const at = clampedInt(member(value, 'at'), 0, MAX_VNUM);
  if (at === 0) return null;
  const list = member(value, 'rm');
  const rooms: MapRoom[] = [];
  const listed = new Set<number>();
  for (const raw of Array.isArray(list) ? list.slice(0, MAX_ROOMS) : []) {
    if (!isRecord(raw)) continue;
    const vnum = clampedInt(member(raw, 'i'), 0, MAX_VNUM);
    if (vnum === 0 || listed.has(vnum)) continue;
    listed.add(vnum);
    rooms.push(parseRoom(raw, vnum));
  }
  return {
    zone: textField(member(value, 'z'), ZONE_CHARS, ''),
    at,
    blind: isOne(member(value, 'blind')),
    asleep: isOne(member(value, 'asleep')),
    rooms,
    corpseZone: textField(member(value, 'cz'), ZONE_CHARS, null),
  };
}
