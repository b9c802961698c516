// The map's drawing worked out from a `RoomMap` and the board's size: where each room's box sits,
// the lines between neighbours, the stubs of other exits, the trail and each room's marks. The
// pane turns this into SVG; nothing here touches the page.
import { roomHazards, roomServices, sectorGroupOf, type Direction, type HazardKind, type SectorGroup } from './legend';
import type { MapExit, MapRoom, RoomMap } from './room-map';
import { trailSegments } from './trail';

export const MIN_CELL_PX = 24;
export const CELLS_ACROSS = 7.4;
export const BOX_SHARE = 0.62;
export const STUB_REACH = 0.45;
export const LOOSE_STUB_REACH = 0.55;

const FLAT: readonly (readonly [Direction, number, number])[] = [
  ['n', 0, -1],
  ['e', 1, 0],
  ['s', 0, 1],
  ['w', -1, 0],
];

export interface Point {
  x: number;
  y: number;
}

export interface Connection {
  key: string;
  from: Point;
  to: Point;
  /** Either room is unseen. */
  faint: boolean;
  door: boolean;
}

export interface Stub {
  key: string;
  direction: Direction;
  from: Point;
  to: Point;
  /** A room number or a zone name; null for an exit to a room the map does not hold. */
  pick: number | string | null;
  zone: string | null;
  door: boolean;
}

export interface DrawnRoom {
  room: MapRoom;
  centre: Point;
  /** The box's side, here too so that a room's drawing reads nothing that every message renews. */
  size: number;
  here: boolean;
  group: SectorGroup;
  corner: HazardKind | null;
  glyph: string | null;
  up: boolean;
  down: boolean;
}

export interface MapDrawing {
  cell: number;
  /** The box's side. */
  size: number;
  rooms: DrawnRoom[];
  connections: Connection[];
  stubs: Stub[];
  trail: [Point, Point][];
  /**
   * Where the grid's (0, 0) sits on the board: every point above is on the grid, so a move of the
   * current room changes this shift and leaves the rooms' own drawing alone.
   */
  shift: Point;
  /** The current room is placed, so it sits at the board's centre. */
  herePlaced: boolean;
}

export function cellSize(width: number, height: number): number {
  return Math.max(MIN_CELL_PX, Math.floor(Math.min(width, height) / CELLS_ACROSS));
}

const isPlaced = (room: MapRoom | undefined): room is MapRoom & { x: number; y: number } =>
  room !== undefined && room.x !== null && room.y !== null;

/**
 * `previous`, the last drawing, lends its objects to rooms, lines and stubs that have not changed,
 * and its lists of lines and stubs while none of them changed, so that the view redraws only what a
 * message changed.
 */
export function drawMap(
  map: RoomMap,
  trail: readonly number[],
  width: number,
  height: number,
  previous: MapDrawing | null = null,
): MapDrawing {
  const cell = cellSize(width, height);
  const size = Math.round(cell * BOX_SHARE);
  const half = size / 2;
  const byNumber = new Map(map.rooms.map((room) => [room.vnum, room]));
  const current = byNumber.get(map.at);
  const [ox, oy] = isPlaced(current) ? [current.x, current.y] : [0, 0];
  const centreOf = (room: { x: number; y: number }): Point => ({ x: room.x * cell, y: room.y * cell });

  const oldRooms = new Map((previous?.rooms ?? []).map((drawn) => [drawn.room.vnum, drawn]));
  const oldLines = new Map((previous?.connections ?? []).map((line) => [line.key, line]));
  const oldStubs = new Map((previous?.stubs ?? []).map((stub) => [stub.key, stub]));
  const connections: Connection[] = [];
  const stubs: Stub[] = [];
  const joined = new Set<string>();
  const rooms: DrawnRoom[] = [];
  for (const room of map.rooms) {
    if (!isPlaced(room)) continue;
    const centre = centreOf(room);
    for (const [direction, dx, dy] of FLAT) {
      const exit: MapExit | undefined = room.exits[direction];
      if (!exit) continue;
      const target = exit.to === null ? undefined : byNumber.get(exit.to);
      if (isPlaced(target) && target.x === room.x + dx && target.y === room.y + dy) {
        const key = `${Math.min(room.vnum, target.vnum)}-${Math.max(room.vnum, target.vnum)}`;
        if (joined.has(key)) continue;
        joined.add(key);
        const line = { key, from: centre, to: centreOf(target), faint: !room.seen || !target.seen, door: exit.door };
        connections.push(kept(oldLines, line, (a, b) => a.faint === b.faint));
      } else if (room.seen) {
        const pick = exit.zone ?? (target ? target.vnum : null);
        const reach = (pick === null ? LOOSE_STUB_REACH : STUB_REACH) * cell;
        stubs.push(
          kept(
            oldStubs,
            {
              key: `${room.vnum}${direction}`,
              direction,
              from: { x: centre.x + dx * half, y: centre.y + dy * half },
              to: { x: centre.x + dx * reach, y: centre.y + dy * reach },
              pick,
              zone: exit.zone,
              door: exit.door,
            },
            (a, b) => a.pick === b.pick && a.zone === b.zone,
          ),
        );
      }
    }
    const here = room.vnum === map.at;
    const old = oldRooms.get(room.vnum);
    if (old !== undefined && old.here === here && previous!.cell === cell && sameRoom(old.room, room)) {
      rooms.push(old);
      continue;
    }
    rooms.push({
      room,
      centre,
      size,
      here,
      group: sectorGroupOf(room.sector),
      corner: room.seen ? (roomHazards(room)[0]?.kind ?? null) : null,
      glyph: room.seen ? (room.corpse ? '✕' : (roomServices(room)[0]?.[1] ?? null)) : null,
      up: room.seen && room.exits.u !== undefined,
      down: room.seen && room.exits.d !== undefined,
    });
  }
  const trailLines = trailSegments(trail, map).map(([a, b]): [Point, Point] => [
    centreOf(placed(byNumber, a)),
    centreOf(placed(byNumber, b)),
  ]);
  const shift = { x: width / 2 - ox * cell, y: height / 2 - oy * cell };
  return {
    cell,
    size,
    rooms,
    connections: keptList(previous?.connections, connections),
    stubs: keptList(previous?.stubs, stubs),
    trail: trailLines,
    shift,
    herePlaced: isPlaced(current),
  };
}

/** The old list itself when it holds the very same objects, so that the view has nothing to compare. */
function keptList<T>(old: T[] | undefined, fresh: T[]): T[] {
  return old !== undefined && old.length === fresh.length && fresh.every((item, i) => item === old[i]) ? old : fresh;
}

const ROOM_FIELDS = ['x', 'y', 'seen', 'name', 'sector', 'flags', 'services', 'heads', 'mates', 'corpse', 'dark'] as const;

function sameRoom(a: MapRoom, b: MapRoom): boolean {
  if (ROOM_FIELDS.some((field) => a[field] !== b[field])) return false;
  for (const direction of ['n', 'e', 's', 'w', 'u', 'd'] as const) {
    const [p, q] = [a.exits[direction], b.exits[direction]];
    if (p === q) continue;
    if (!p || !q || p.to !== q.to || p.door !== q.door || p.zone !== q.zone) return false;
  }
  return true;
}

const samePoint = (a: Point, b: Point) => a.x === b.x && a.y === b.y;

/** The old object when it draws the same (its other fields follow from these), else the fresh one. */
function kept<T extends { key: string; from: Point; to: Point; door: boolean }>(
  old: Map<string, T>,
  fresh: T,
  same: (a: T, b: T) => boolean,
): T {
  const before = old.get(fresh.key);
  return before !== undefined &&
    before.door === fresh.door &&
    samePoint(before.from, fresh.from) &&
    samePoint(before.to, fresh.to) &&
    same(before, fresh)
    ? before
    : fresh;
}

function placed(rooms: Map<number, MapRoom>, vnum: number): { x: number; y: number } {
  const room = rooms.get(vnum)!;
  return { x: room.x!, y: room.y! };
}
