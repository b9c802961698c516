// The words and marks with which the map explains its rooms: directions, sectors and their
// ground colours' groups, the hazard and rule corners, and the service letters.
import type { MapRoom } from './room-map';

export type Direction = 'n' | 'e' | 's' | 'w' | 'u' | 'd';

export const DIRECTION_NAMES: readonly (readonly [Direction, string])[] = [
  ['n', 'north'],
  ['e', 'east'],
  ['s', 'south'],
  ['w', 'west'],
  ['u', 'up'],
  ['d', 'down'],
];

export const DIRECTIONS: readonly Direction[] = DIRECTION_NAMES.map(([key]) => key);

/** The only letters a room keeps; case counts ("D" deepdark, "d" dark). */
export const ROOM_FLAG_LETTERS = 'lwDdmqr21HNFchxskaiL';
export const SERVICE_LETTERS = 'hCQ+BS$VGgTOP~R';

export const SECTOR_NAMES: readonly string[] = [
  'sheltered',
  'city',
  'field',
  'forest',
  'hills',
  'mountain',
  'water you can swim',
  'deep water',
  'cave',
  'open air',
  'desert',
  'ley line',
  'crystal',
];

export const MAX_SECTOR = SECTOR_NAMES.length - 1;

export type SectorGroup = 'built' | 'open' | 'wild' | 'peaks' | 'under' | 'water' | 'air' | 'ley';

export const SECTOR_GROUPS: readonly { key: SectorGroup; label: string; sectors: readonly number[] }[] = [
  { key: 'built', label: 'city or sheltered', sectors: [0, 1] },
  { key: 'open', label: 'field or desert', sectors: [2, 10] },
  { key: 'wild', label: 'forest or hills', sectors: [3, 4] },
  { key: 'peaks', label: 'mountain', sectors: [5] },
  { key: 'under', label: 'cave', sectors: [8] },
  { key: 'water', label: 'water', sectors: [6, 7] },
  { key: 'air', label: 'open air', sectors: [9] },
  { key: 'ley', label: 'ley line or crystal', sectors: [11, 12] },
];

export function sectorGroupOf(sector: number): SectorGroup {
  return SECTOR_GROUPS.find((group) => group.sectors.includes(sector))?.key ?? 'built';
}

export type HazardKind = 'hurt' | 'dim' | 'rule' | 'good';

export interface HazardEntry {
  kind: HazardKind;
  /** A room-flag letter, or a sector number. */
  test: { flag: string } | { sector: number };
  words: string;
}

/** In order of severity: the first that applies is the room's corner mark. */
export const HAZARD_LEGEND: readonly HazardEntry[] = [
  { kind: 'hurt', test: { flag: 'l' }, words: "Lava: it burns unless you're attuned" },
  { kind: 'hurt', test: { flag: 'w' }, words: 'Underwater: you need water breathing' },
  { kind: 'hurt', test: { sector: 9 }, words: 'Open air: you need to fly' },
  { kind: 'hurt', test: { sector: 7 }, words: 'Deep water: you need a boat or flight' },
  { kind: 'dim', test: { flag: 'D' }, words: 'Deepdark: only night eyes see here' },
  { kind: 'dim', test: { flag: 'd' }, words: 'Dark: you need a light' },
  { kind: 'rule', test: { flag: 'm' }, words: 'No magic' },
  { kind: 'rule', test: { flag: 'q' }, words: 'Silent: nothing can be said or cast' },
  { kind: 'rule', test: { flag: 'r' }, words: 'No recall' },
  { kind: 'rule', test: { flag: '2' }, words: 'Two at a time' },
  { kind: 'rule', test: { flag: '1' }, words: 'One at a time' },
  { kind: 'rule', test: { flag: 'H' }, words: 'Heroes only' },
  { kind: 'rule', test: { flag: 'N' }, words: 'Newcomers only' },
  { kind: 'rule', test: { flag: 'F' }, words: "Its faction's members only" },
  { kind: 'rule', test: { flag: 'c' }, words: 'Cold: you hunger faster' },
  { kind: 'rule', test: { flag: 'h' }, words: 'Hot: you thirst faster' },
  { kind: 'rule', test: { flag: 'x' }, words: 'Desecrated: the undead feed, healing is weaker' },
  { kind: 'good', test: { flag: 's' }, words: 'Safe: no fighting' },
  { kind: 'good', test: { flag: 'k' }, words: 'Consecrated: the undead are weakened' },
  { kind: 'good', test: { flag: 'a' }, words: 'An altar: worship and offerings' },
];

export const HAZARD_KINDS: readonly (readonly [HazardKind, string])[] = [
  ['hurt', 'can hurt or stop you: lava, underwater, open air, deep water'],
  ['dim', 'dark or deepdark'],
  [
    'rule',
    'changes the rules: no magic, silent, no recall, two or one at a time, heroes or newcomers only, members only, cold, hot, desecrated',
  ],
  ['good', 'good news: safe, consecrated, an altar'],
];

/** [letter, glyph, words]. */
export const SERVICE_LEGEND: readonly (readonly [string, string, string])[] = [
  ['h', '⌂', 'your house'],
  ['C', 'C', "your clan's hall"],
  ['Q', 'Q', 'a Questmaster'],
  ['+', '+', 'a healer'],
  ['B', 'B', 'a bank'],
  ['S', 'S', 'a guide'],
  ['$', '$', 'a shop'],
  ['V', 'V', "a Vendor's stall"],
  ['g', 'G', 'your guild'],
  ['G', 'G', 'a guild'],
  ['T', 'T', 'a trainer'],
  ['O', 'O', 'a portal'],
  ['P', 'P', 'the pit'],
  ['~', '~', 'water to drink'],
  ['R', 'R', 'where recall takes you'],
];

/** Read by the pane directly; no legend entry. */
export const INDOORS_FLAG = 'i';
export const LAW_FLAG = 'L';

export function roomHazards(room: Pick<MapRoom, 'flags' | 'sector'>): HazardEntry[] {
  return HAZARD_LEGEND.filter(({ test }) => ('flag' in test ? room.flags.includes(test.flag) : room.sector === test.sector));
}

export function roomServices(room: Pick<MapRoom, 'services'>): (readonly [string, string, string])[] {
  return SERVICE_LEGEND.filter(([letter]) => room.services.includes(letter));
}
