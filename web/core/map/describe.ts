// The words under the map for the picked room or zone, or for the current room.
import { DIRECTION_NAMES, INDOORS_FLAG, LAW_FLAG, SECTOR_NAMES, roomHazards, roomServices, type HazardKind } from './legend';
import type { RoomMap } from './room-map';

export type Pick = number | string | null;

export interface Chip {
  /** A corner kind's mark, or a glyph. */
  mark: { corner: HazardKind } | { glyph: string } | null;
  words: string;
}

export interface PickWords {
  title: string;
  /** "you are here" after the title. */
  here: boolean;
  /** Bold, then the rest of the sentence. */
  sector: string | null;
  text: string;
  chips: Chip[];
  /** The current room's ways out, joined. */
  exits: string | null;
  /** With nothing picked, where the player's corpse lies. */
  corpse: string | null;
}

const plain = (title: string, text: string): PickWords => ({
  title,
  here: false,
  sector: null,
  text,
  chips: [],
  exits: null,
  corpse: null,
});

export function describePick(map: RoomMap, pick: Pick): PickWords | null {
  const words = describeRoom(map, pick);
  const corpse = pick === null && map.corpseZone !== null ? `Your corpse lies in ${map.corpseZone}.` : null;
  if (corpse === null) return words;
  // Without a room to describe the corpse's place is all there is to say.
  return words === null ? plain('', corpse) : { ...words, corpse };
}

function describeRoom(map: RoomMap, pick: Pick): PickWords | null {
  if (typeof pick === 'string') return plain(pick, 'The way into another zone.');
  const vnum = pick ?? map.at;
  const room = map.rooms.find((each) => each.vnum === vnum);
  const here = vnum === map.at;
  if (room === undefined) return null;
  if (!room.seen)
    return here
      ? plain('Too dark to see', "You don't know this room yet, and it's dark.")
      : plain('Not explored', 'Walk in once and it fills in.');
  const chips: Chip[] = [
    ...roomHazards(room).map((entry): Chip => ({ mark: { corner: entry.kind }, words: entry.words })),
    ...roomServices(room).map(([, glyph, words]): Chip => ({ mark: { glyph }, words })),
  ];
  if (room.mates > 0) chips.push({ mark: null, words: room.mates === 1 ? 'a groupmate' : `${room.mates} groupmates` });
  if (room.corpse) chips.push({ mark: null, words: 'your corpse lies here' });
  if (!here && room.heads > 0) chips.push({ mark: null, words: `${room.heads} you can see` });
  const text = `, ${room.flags.includes(INDOORS_FLAG) ? 'indoors' : 'outdoors'}${room.flags.includes(LAW_FLAG) ? ', and the law keeps the peace' : ''}${room.dark ? ", too dark to see what's there now" : ''}.`;
  return {
    title: room.name,
    here,
    sector: SECTOR_NAMES[room.sector],
    text,
    chips,
    exits: here ? exitWords(map, vnum) : null,
    corpse: null,
  };
}

function exitWords(map: RoomMap, vnum: number): string {
  const room = map.rooms.find((each) => each.vnum === vnum)!;
  const ways = DIRECTION_NAMES.flatMap(([key, name]) => {
    const exit = room.exits[key];
    if (!exit) return [];
    const target = exit.to === null ? undefined : map.rooms.find((each) => each.vnum === exit.to);
    return [`${name}: ${exit.zone ?? (target?.seen ? target.name : 'not explored')}`];
  });
  return ways.length > 0 ? ways.join(' · ') : 'No way out you can see.';
}
