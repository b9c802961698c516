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
  /** The current room's box, when it is placed. */
  here: Point | null;
}

export function cellSize(width: number, height: number): number {
  return Math.max(MIN_CELL_PX, Math.floor(Math.min(width, height) / CELLS_ACROSS));
}

const isPlaced = (room: MapRoom | undefined): room is MapRoom & { x: number; y: number } =>
  room !== undefined && room.x !== null && room.y !== null;

export function drawMap(map: RoomMap, trail: readonly number[], width: number, height: number): MapDrawing {
  const cell = cellSize(width, height);
  const size = Math.round(cell * BOX_SHARE);
  const half = size / 2;
  const byNumber = new Map(map.rooms.map((room) => [room.vnum, room]));
  const current = byNumber.get(map.at);
  const [ox, oy] = isPlaced(current) ? [current.x, current.y] : [0, 0];
  const centreOf = (room: { x: number; y: number }): Point => ({
    x: width / 2 + (room.x - ox) * cell,
    y: height / 2 + (room.y - oy) * cell,
  });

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
        connections.push({ key, from: centre, to: centreOf(target), faint: !room.seen || !target.seen, door: exit.door });
      } else if (room.seen) {
        const pick = exit.zone ?? (target ? target.vnum : null);
        const reach = (pick === null ? LOOSE_STUB_REACH : STUB_REACH) * cell;
        stubs.push({
          key: `${room.vnum}${direction}`,
          direction,
          from: { x: centre.x + dx * half, y: centre.y + dy * half },
          to: { x: centre.x + dx * reach, y: centre.y + dy * reach },
          pick,
          zone: exit.zone,
          door: exit.door,
        });
      }
    }
    rooms.push({
      room,
      centre,
      here: room.vnum === map.at,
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
  return { cell, size, rooms, connections, stubs, trail: trailLines, here: isPlaced(current) ? centreOf(current) : null };
}

function placed(rooms: Map<number, MapRoom>, vnum: number): { x: number; y: number } {
  const room = rooms.get(vnum)!;
  return { x: room.x!, y: room.y! };
}
