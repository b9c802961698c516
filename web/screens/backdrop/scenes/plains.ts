// Plains and fields: open land under a far range, grass and crops in the wind, and what stands on it.
import { rgb, type Rgb } from '../grid';
import type { Scene, SceneEnv } from '../scene';
import { composeScene, glowAt, Stamp, plot, sizeOf, type Part, type SceneLook } from './kit';
import { crops, fence, grass, groundFog, plantTrees, profile, ridge, road, trees, type TreeKind } from './land';
import { fire, smoke } from './lore';
import { GREEN, NIGHT_SKY, ROCK, openSky } from './outdoor';
import { candles, floorOf, skyWindow, wall } from './room';

export interface PlainsOptions {
  /** Height of the mountain range in rows; 0 for none. */
  range?: number;
  snow?: boolean;
  /** A nearer line of low hills. */
  hills?: boolean;
  grass?: number;
  grassColour?: Rgb;
  trees?: { count: number; kinds: readonly TreeKind[]; height?: [number, number] };
  /** A hut with a lit window and smoke from its chimney. */
  hut?: boolean;
  windmill?: boolean;
  /** Standing stones in a ring. */
  stones?: number;
  crops?: Rgb;
  scarecrow?: boolean;
  road?: boolean;
  fence?: boolean;
  /** Lights of a wandering wisp. */
  wisp?: boolean;
  /** Tattered banners of an old battle. */
  banners?: number;
  wind?: number;
  look?: Partial<SceneLook>;
}

const HUT = ['   /\\ #', '  /  \\', ' /____\\', ' |  # |', ' |____|'];

export function plains(key: string, o: PlainsOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random } = env;
    const horizon = Math.round(rows * 0.56);
    const stamp = new Stamp(cols, rows);
    const parts: Part[] = openSky(env, horizon - (o.range ?? 0));
    if (o.range) {
      const top = profile(random, cols, horizon - o.range * 0.6, [
        [1.3, o.range * 0.3],
        [3.1, o.range * 0.2],
        [7.3, o.range * 0.08],
      ]);
      ridge(stamp, top, { edge: ROCK, fill: ROCK, alpha: 0.3, depth: 3, snowRow: o.snow === false ? undefined : horizon - o.range * 0.7 });
    }
    if (o.hills)
      ridge(
        stamp,
        profile(random, cols, horizon - 1, [
          [2.2, 1.2],
          [5, 0.5],
        ]),
        { edge: GREEN, fill: GREEN, alpha: 0.24, depth: 1 },
      );
    for (let c = 0; c < cols; c++) stamp.add(c, horizon, c % 3 ? '_' : '.', GREEN, 0.2);
    parts.unshift(stamp);
    const wind = o.wind ?? 1;
    if (o.crops) parts.push(crops(cols, rows, horizon + 2, o.crops));
    if (o.grass ?? 0.12) parts.push(grass(cols, rows, horizon + 1, o.grass ?? 0.12, o.grassColour ?? GREEN, wind));
    if (o.road) road(stamp, cols, rows, horizon, cols * 0.5);
    if (o.fence) fence(stamp, 0, cols - 1, horizon + 3);
    if (o.trees)
      parts.push(
        trees(
          plantTrees(random, cols, horizon, Math.min(rows - 2, horizon + 3), o.trees.count, o.trees.kinds, o.trees.height ?? [3, 6]),
          wind,
        ),
      );
    if (o.hut) {
      const c = Math.round(cols * 0.62);
      const r = horizon + 2;
      stamp.art(
        c,
        r - HUT.length + 1,
        HUT.map((line) => line.replace(/#/g, ' ')),
        rgb(170, 140, 110),
        0.36,
      );
      parts.push(litWindow(c + 4, r - 1), smoke(c + 6, r - 5, 6, 4 * wind));
    }
    if (o.windmill) parts.push(windmill(stamp, Math.round(cols * 0.3), horizon + 1, Math.max(4, Math.round(rows * 0.14))));
    if (o.stones) {
      for (let i = 0; i < o.stones; i++) {
        const a = (i / o.stones) * 6.283;
        const c = cols * 0.5 + Math.cos(a) * cols * 0.22;
        const r = horizon + 3 + Math.sin(a) * 2;
        const h = Math.sin(a) > 0 ? 3 : 2;
        for (let k = 0; k < h; k++) stamp.text(c - 1, r - k, k === h - 1 ? '._.' : '| |', rgb(160, 160, 170), 0.36);
      }
      parts.push(groundFog(cols, horizon + 1, horizon + 5));
    }
    if (o.scarecrow) {
      const c = Math.round(cols * 0.4);
      stamp.art(c - 2, horizon + 1, ['  o  ', '--|--', '  |  ', ' / \\ '], rgb(180, 150, 100), 0.38);
    }
    if (o.wisp) parts.push(wisp(cols, horizon + 2, rows - 2));
    if (o.banners) {
      for (let i = 0; i < o.banners; i++) {
        const c = Math.round(((i + 0.5) / o.banners) * cols);
        const r = horizon + 2 + (i % 3);
        stamp.add(c, r, '|', rgb(130, 110, 90), 0.34);
        stamp.add(c, r - 1, '|', rgb(130, 110, 90), 0.34);
        stamp.add(c + 1, r - 2, i % 2 ? '>' : 'F', rgb(170, 70, 60), 0.32);
      }
      parts.push(fire(Math.round(cols * 0.7), horizon + 4, 2, rgb(220, 120, 60), 0.6));
    }
    return composeScene(key, { sky: NIGHT_SKY, ...o.look }, parts);
  };
}

/** A window lit from inside, its light breathing a little. */
function litWindow(c: number, r: number, colour: Rgb = rgb(255, 200, 110)): Part {
  return {
    draw(grid, t) {
      plot(grid, c, r, '#', colour, 0.55);
      glowAt(grid, c, r, 24 + 3 * Math.sin(t * 1.7), colour, 0.2);
    },
  };
}

/** A windmill whose four sails turn slowly about the top of its tower. */
function windmill(stamp: Stamp, col: number, base: number, height: number): Part {
  const wood = rgb(180, 160, 130);
  for (let k = 0; k < height; k++)
    stamp.text(col - 1 - Math.floor(k / 3), base - k, '/' + ' '.repeat(1 + 2 * Math.floor(k / 3)) + '\\', wood, 0.32);
  const hub = base - height;
  stamp.add(col, hub, 'o', wood, 0.4);
  const arm = Math.round(height * 0.9);
  return {
    draw(grid, t) {
      for (let s = 0; s < 4; s++) {
        const a = t * 0.5 + (s * Math.PI) / 2;
        const char = Math.abs(Math.cos(a)) > 0.92 ? '-' : Math.abs(Math.sin(a)) > 0.92 ? '|' : Math.cos(a) * Math.sin(a) > 0 ? '\\' : '/';
        for (let k = 1; k <= arm; k++) plot(grid, col + Math.cos(a) * k * 1.8, hub + Math.sin(a) * k, k === arm ? '#' : char, wood, 0.32);
      }
    },
  };
}

/** A pale light wandering low over the ground. */
function wisp(cols: number, top: number, bottom: number): Part {
  return {
    draw(grid, t) {
      const c = cols * (0.5 + 0.35 * Math.sin(t * 0.13));
      const r = (top + bottom) / 2 + ((bottom - top) / 2) * Math.sin(t * 0.31);
      plot(grid, c, r, 'o', rgb(170, 230, 210), 0.45);
      glowAt(grid, Math.round(c), Math.round(r), 26, rgb(170, 230, 210), 0.2);
    },
  };
}

/** A barn inside: plank walls, hay, an open door onto the fields and an owl on the beam. */
export function barn(key: string, look: Partial<SceneLook> = {}) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const floor = Math.round(rows * 0.78);
    const stamp = new Stamp(cols, rows);
    const wood = rgb(160, 120, 80);
    wall(stamp, floor, 'plank', wood, 0.16);
    floorOf(stamp, floor, 'boards', rgb(190, 160, 90));
    const door = skyWindow(stamp, Math.round(cols * 0.35), Math.round(rows * 0.3), Math.round(cols * 0.65), floor, wood, false);
    for (let c = 0; c < cols; c++) stamp.add(c, Math.round(rows * 0.15), '=', wood, 0.3);
    for (let i = 0; i < 3; i++) stamp.art(2 + i * 5, floor - 2, ['####', '####'], rgb(200, 180, 90), 0.3);
    const owl = Math.round(cols * 0.75);
    const beam = Math.round(rows * 0.15) - 1;
    return composeScene(
      key,
      {
        sky: [
          [0, '#0c0a08'],
          [1, '#1a140c'],
        ],
        out: NIGHT_SKY,
        ...look,
      },
      [
        stamp,
        door,
        grass(cols, rows, floor + 1, 0.1, rgb(200, 180, 90), 0.3),
        candles([[Math.round(cols * 0.85), floor - 1]], rgb(255, 190, 100), 34),
        {
          draw(grid, t) {
            const blink = t % 6 < 0.2;
            plot(grid, owl - 1, beam, blink ? '-' : 'O', rgb(200, 180, 140), 0.45);
            plot(grid, owl, beam, 'v', rgb(200, 180, 140), 0.45);
            plot(grid, owl + 1, beam, blink ? '-' : 'O', rgb(200, 180, 140), 0.45);
          },
        },
      ],
    );
  };
}
