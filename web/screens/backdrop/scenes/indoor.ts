// Every room scene's frame: a back wall and floor, window panels onto the sky, pillars, lights and
// furniture chosen by options, and the room's own features added on top.
import { rgb, type Rgb } from '../grid';
import type { GradientStop, Scene, SceneEnv } from '../scene';
import { composeScene, sizeOf, Stamp, type Part, type SceneLook } from './kit';
import { NIGHT_SKY } from './outdoor';
import {
  arch,
  banners,
  barrels,
  candles,
  chandelier,
  floorOf,
  hearth,
  pillars,
  shelves,
  skyWindow,
  table,
  torches,
  wall,
  type FloorKind,
  type WallKind,
} from './room';

export interface RoomOptions {
  wall: WallKind;
  wallColour: Rgb;
  floor?: FloorKind;
  /** The floor line as a share of the rows. */
  floorAt?: number;
  sky: readonly GradientStop[];
  /** Window panels across the back wall, spread evenly or at the given shares of the width; "sky" is one skylight in the ceiling. */
  windows?: { count: number; kind: 'tall' | 'wide' | 'sky' | 'round'; at?: readonly number[] };
  pillars?: number;
  arches?: number;
  torches?: number;
  candles?: number;
  chandelier?: boolean;
  hearth?: boolean;
  shelves?: 'left' | 'right' | 'both';
  goods?: string;
  tables?: number;
  barrels?: number;
  banners?: readonly Rgb[];
  light?: Rgb;
  look?: Partial<SceneLook>;
}

/** What a room's own features are built from. */
export interface RoomPlan {
  env: SceneEnv;
  cols: number;
  rows: number;
  floor: number;
  stamp: Stamp;
}

export function indoor(key: string, o: RoomOptions, features: (plan: RoomPlan) => Part[] = () => []) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const stamp = new Stamp(cols, rows);
    const floor = Math.round(rows * (o.floorAt ?? 0.74));
    const parts: Part[] = [stamp];
    wall(stamp, floor, o.wall, o.wallColour);
    if (o.floor) floorOf(stamp, floor, o.floor, o.wallColour);
    const frame = rgb(170, 160, 150);
    const panes: [number, number, number, number][] = [];
    if (o.windows) {
      const { count, kind, at } = o.windows;
      if (kind === 'sky') {
        const half = Math.max(3, Math.round(cols * 0.12));
        panes.push([Math.round(cols / 2) - half, 0, Math.round(cols / 2) + half, Math.max(3, Math.round(rows * 0.16))]);
      } else
        for (let i = 0; i < count; i++) {
          const c = Math.round((at?.[i] ?? (i + 0.5) / count) * cols);
          const w = kind === 'wide' ? Math.max(3, Math.round(cols / count / 3)) : 2;
          const top = Math.round(rows * (kind === 'round' ? 0.12 : 0.18));
          const bottom = kind === 'wide' ? Math.round(rows * 0.4) : Math.round(floor * 0.62);
          if (kind === 'round') arch(stamp, c - w - 1, c + w + 1, top - 2, top, frame);
          panes.push([c - w, top, c + w, bottom]);
        }
      for (const [c0, r0, c1, r1] of panes) stamp.erase(c0, r0, c1, r1);
    }
    const spots = (n: number, offset = 0) => Array.from({ length: n }, (_, i) => Math.round(((i + 0.5 + offset) / n) * cols));
    if (o.pillars) pillars(stamp, spots(o.pillars), Math.round(rows * 0.08), floor, o.wallColour, 0.26);
    if (o.arches)
      spots(o.arches).forEach((c) =>
        arch(
          stamp,
          c - Math.round(cols / o.arches! / 3),
          c + Math.round(cols / o.arches! / 3),
          Math.round(rows * 0.2),
          floor,
          o.wallColour,
        ),
      );
    if (o.shelves) {
      const w = Math.max(6, Math.round(cols * 0.22));
      if (o.shelves !== 'right') shelves(stamp, 1, w, Math.round(rows * 0.2), floor - 1, o.goods);
      if (o.shelves !== 'left') shelves(stamp, cols - w - 2, cols - 2, Math.round(rows * 0.2), floor - 1, o.goods);
    }
    if (o.tables) spots(o.tables, 0.1).forEach((c) => table(stamp, c - 4, c + 4, floor + 2, Math.min(rows - 1, floor + 4)));
    if (o.barrels) barrels(stamp, Math.max(0, cols - o.barrels * 4 - 1), floor, o.barrels);
    const light = o.light ?? rgb(255, 170, 80);
    if (o.torches)
      parts.push(
        torches(
          spots(o.torches, 0.5).map((c) => [c % cols, Math.round(rows * 0.35)]),
          light,
        ),
      );
    if (o.candles)
      parts.push(
        candles(
          spots(o.candles).map((c, i) => [c, floor - 1 - (i % 2)]),
          light,
        ),
      );
    if (o.chandelier) parts.push(chandelier(Math.round(cols / 2), Math.round(rows * 0.18), Math.max(3, Math.round(cols * 0.06)), light));
    if (o.hearth) parts.push(hearth(stamp, Math.round(cols * 0.15), floor, Math.max(4, Math.round(cols * 0.08))));
    if (o.banners)
      parts.push(
        banners(
          spots(o.banners.length, 0.5).map((c) => Math.min(cols - 2, c)),
          Math.round(rows * 0.1),
          Math.max(3, Math.round(rows * 0.2)),
          o.banners,
        ),
      );
    parts.push(...features({ env, cols, rows, floor, stamp }));
    // Whatever the room's features laid over a window, the sky shows through it.
    for (const [c0, r0, c1, r1] of panes) {
      stamp.erase(c0, r0, c1, r1);
      parts.push(skyWindow(stamp, c0, r0, c1, r1, frame));
    }
    return composeScene(key, { sky: o.sky, out: o.windows ? NIGHT_SKY : undefined, ...o.look }, parts);
  };
}

export const WARM_ROOM: readonly GradientStop[] = [
  [0, '#0c0907'],
  [1, '#1d140d'],
];
export const STONE_ROOM: readonly GradientStop[] = [
  [0, '#08090c'],
  [1, '#15161c'],
];
export const BLUE_ROOM: readonly GradientStop[] = [
  [0, '#07090f'],
  [1, '#111a28'],
];
