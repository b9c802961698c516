// The player's last moves, drawn as a dotted line between the rooms they walked through.
import type { RoomMap } from './room-map';

export const TRAIL_LENGTH = 6;

/** Moving from `previous` to `current`: current leaves the trail, previous joins its end. */
export function extendTrail(trail: readonly number[], previous: number | null, current: number): number[] {
  if (previous === null || previous === current) return [...trail];
  return [...trail.filter((vnum) => vnum !== current), previous].slice(-TRAIL_LENGTH);
}

/** Consecutive steps of trail then the current room that join placed rooms one cell apart. */
export function trailSegments(trail: readonly number[], map: RoomMap): [number, number][] {
  const placed = new Map<number, { x: number; y: number }>();
  for (const room of map.rooms) if (room.x !== null && room.y !== null) placed.set(room.vnum, { x: room.x, y: room.y });
  const walk = [...trail, map.at];
  const segments: [number, number][] = [];
  for (let i = 1; i < walk.length; i++) {
    const a = placed.get(walk[i - 1]);
    const b = placed.get(walk[i]);
    if (a && b && Math.abs(a.x - b.x) + Math.abs(a.y - b.y) === 1) segments.push([walk[i - 1], walk[i]]);
  }
  return segments;
}
