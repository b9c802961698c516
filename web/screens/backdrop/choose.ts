// Which scene a room shows, and which kind of change brings it in.
import type { BackdropRoom } from '../../core/screens/backdrop-types';
import { FALL_EXITS, NAMED_CHANGES, type ChangeKind } from './change';
import { SCENE_TABLE, type SceneRow } from './scene-table';

export interface SceneFound {
  row: SceneRow;
  /** The where-item's own caption, when it has one. */
  title?: string;
}

export interface SceneChoice {
  key: string;
  ctor: string;
  mask: 'in' | 'out';
  title: string;
  change: ChangeKind;
}

export const NIGHT_KEY = 'night';
export const NIGHT_CTOR = 'night';

/** The first where-item of the area whose ranges hold the room, in table order; else the area's "rest" item. */
export function findScene(area: string, vnum: number, table: readonly SceneRow[] = SCENE_TABLE): SceneFound | null {
  let rest: SceneFound | null = null;
  for (const row of table) {
    for (const where of row.where) {
      if (where.area !== area) continue;
      if (where.rooms === 'rest') rest ??= { row, title: where.title };
      else if (where.rooms.some(([low, high]) => vnum >= low && vnum <= high)) return { row, title: where.title };
    }
  }
  return rest;
}

function changeKind(room: BackdropRoom, previous: BackdropRoom | null): ChangeKind {
  if (NAMED_CHANGES.has(room.how)) return room.how as ChangeKind;
  if (previous && FALL_EXITS.some(([from, to]) => from === previous.vnum && to === room.vnum)) return 'fall';
  return previous?.area === room.area ? 'region' : 'walk';
}

export function sceneForRoom(room: BackdropRoom, previous: BackdropRoom | null, table: readonly SceneRow[] = SCENE_TABLE): SceneChoice {
  const change = changeKind(room, previous);
  const found = findScene(room.area, room.vnum, table);
  if (!found) return { key: NIGHT_KEY, ctor: NIGHT_CTOR, mask: 'out', title: room.title, change };
  const { row } = found;
  return {
    key: row.key,
    ctor: row.ctor,
    mask: row.mask === 'in' ? 'in' : 'out',
    title: found.title || row.title || room.title,
    change,
  };
}
