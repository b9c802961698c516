// Harbour and river scenes: water with its ripples and reflections, boats at their moorings, and
// each shore's own mark (a lighthouse, a quay and crane, a bridge, reeds, a wreck, a mill wheel).
import { rgb } from '../grid';
import type { Scene, SceneEnv } from '../scene';
import { composeScene, plot, sizeOf, Stamp, type Part, type SceneLook } from './kit';
import { grass, plantTrees, profile, ridge, trees } from './land';
import { GREEN, NIGHT_SKY, ROCK, openSky } from './outdoor';
import { skyWindow, wall } from './room';
import { circlingBird } from './sky';
import { buildHouses, houseRow, streetLamps, windowLights } from './town';
import { boat, bridge, lighthouse, reflections, ripples, surf } from './water';

export interface ShoreOptions {
  /** Where the water starts, as a share of the rows. */
  water: number;
  boats?: number;
  town?: boolean;
  lighthouse?: boolean;
  quay?: boolean;
  bridge?: boolean;
  reeds?: boolean;
  beach?: boolean;
  wreck?: boolean;
  wheel?: boolean;
  gulls?: boolean;
  /** Water as still as glass, mirroring the sky. */
  still?: boolean;
  hills?: boolean;
  look?: Partial<SceneLook>;
}

export function shore(key: string, o: ShoreOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random, hour } = env;
    const stamp = new Stamp(cols, rows);
    const water = Math.round(rows * o.water);
    const parts: Part[] = [stamp, ...openSky(env, water - 3, { bird: !o.gulls })];
    if (o.hills)
      ridge(
        stamp,
        profile(random, cols, water - 4, [
          [1.5, 3],
          [4, 1],
        ]),
        { edge: ROCK, fill: ROCK, alpha: 0.22, depth: 2 },
      );
    if (o.town) {
      const houses = houseRow(cols, water - 1, [3, 6], key.length, [5, 8]);
      const cells = buildHouses(stamp, houses, undefined, 0.24);
      parts.push(
        windowLights(
          random,
          cells.filter((_, i) => i % 2 === 0),
          hour,
          0.6,
        ),
      );
    }
    if (o.beach) {
      for (let c = 0; c < cols; c++)
        for (let r = Math.round(rows * 0.85); r < rows; r++) if ((c * 7 + r * 3) % 5 === 0) stamp.add(c, r, '.', rgb(200, 180, 130), 0.24);
      parts.push(surf(cols, water, Math.round(rows * 0.85)));
    } else parts.push(ripples(cols, water, rows - 1, rgb(110, 140, 190), o.still ? 0.12 : 0.3, o.still));
    if (o.still) parts.push(mirroredStars(random, cols, water, rows));
    for (let i = 0; i < (o.boats ?? 0); i++)
      parts.push(boat(Math.round(((i + 0.3) / (o.boats ?? 1)) * cols), water + 1 + (i % 2) * 2, 3 + (i % 3), i * 1.7));
    if (o.lighthouse) {
      const c = Math.round(cols * 0.8);
      for (let k = -4; k <= 4; k++) stamp.add(c + k, water, '#', ROCK, 0.3);
      parts.push(lighthouse(stamp, c, water - 1, Math.max(7, Math.round(rows * 0.35))));
    }
    if (o.quay) {
      for (let c = 0; c < cols * 0.55; c++) {
        stamp.add(c, water, '=', rgb(150, 120, 90), 0.34);
        if (c % 5 === 0) stamp.add(c, water + 1, '|', rgb(150, 120, 90), 0.3);
      }
      stamp.art(2, water - 2, ['[#][#]', '[#][#][#]'], rgb(170, 140, 100), 0.32);
      parts.push(crane(stamp, Math.round(cols * 0.4), water - 1, Math.max(6, Math.round(rows * 0.25))));
      const lamps = streetLamps(random, [Math.round(cols * 0.15), Math.round(cols * 0.3)], water - 1, 3, false);
      parts.push(
        lamps,
        reflections(() => lamps.light, lamps.cols, water + 2, rows - 1, rgb(255, 196, 110)),
      );
    }
    if (o.bridge) bridge(stamp, Math.round(cols * 0.15), Math.round(cols * 0.85), water - 3, water + 2);
    if (o.reeds) {
      parts.push(grass(cols, rows, water + 2, 0.12, GREEN, 0.7));
      parts.push(trees(plantTrees(random, cols, water - 1, water, 3, ['willow'], [4, 6]), 0.6));
      parts.push(heron(Math.round(cols * 0.35), water + 1));
    }
    if (o.wreck)
      stamp.art(Math.round(cols * 0.55), water - 3, ['    |\\', '  __|_\\___', '  \\ _ . ./', '   \\_/~~~'], rgb(140, 110, 80), 0.34);
    if (o.wheel) parts.push(millWheel(stamp, Math.round(cols * 0.6), water - 1, Math.max(3, Math.round(rows * 0.1))));
    if (o.gulls)
      for (let i = 0; i < 3; i++)
        parts.push(circlingBird(random, [cols * (0.25 + i * 0.25), rows * 0.25], [cols * 0.1, rows * 0.06], rgb(200, 200, 210)));
    return composeScene(key, { sky: NIGHT_SKY, ...o.look }, parts);
  };
}

/** The stars of the sky mirrored upside down in still water. */
function mirroredStars(random: () => number, cols: number, water: number, rows: number): Part {
  const stars = Array.from(
    { length: Math.round(cols / 5) },
    () => [Math.floor(random() * cols), Math.floor(random() * Math.max(1, water))] as const,
  );
  const colour = rgb(180, 190, 230);
  return {
    draw(grid, t) {
      stars.forEach(([c, r], i) => {
        const mr = 2 * water - r;
        if (mr < rows) grid.star(c, mr, '.', colour, 0.16 + 0.08 * Math.sin(t + i));
      });
    },
  };
}

function crane(stamp: Stamp, col: number, base: number, height: number): Part {
  const iron = rgb(150, 140, 130);
  for (let k = 0; k < height; k++) stamp.add(col, base - k, k % 2 ? '|' : '#', iron, 0.32);
  for (let k = 1; k < height; k++) stamp.add(col + k, base - height + 1, '=', iron, 0.3);
  return {
    draw(grid, t) {
      const len = Math.round(height * (0.5 + 0.3 * Math.sin(t * 0.3)));
      for (let k = 0; k < len; k++) plot(grid, col + height - 2, base - height + 2 + k, ':', iron, 0.26);
      plot(grid, col + height - 2, base - height + 2 + len, '#', rgb(170, 140, 100), 0.34);
    },
  };
}

function heron(col: number, row: number): Part {
  const colour = rgb(190, 190, 200);
  return {
    draw(grid, t) {
      const dip = Math.sin(t * 0.4) > 0.8;
      plot(grid, col, row - 3, dip ? '_' : '(', colour, 0.4);
      plot(grid, col + 1, row - 3, dip ? ',' : '>', colour, 0.4);
      plot(grid, col, row - 2, '|', colour, 0.36);
      plot(grid, col, row - 1, 'W', colour, 0.38);
      plot(grid, col, row, '|', colour, 0.3);
    },
  };
}

function millWheel(stamp: Stamp, col: number, row: number, radius: number): Part {
  const wood = rgb(160, 120, 80);
  stamp.art(col + radius + 1, row - radius - 4, ['/\\', '||', '||', '||'], wood, 0.3);
  return {
    draw(grid, t) {
      for (let s = 0; s < 8; s++) {
        const a = t * 0.6 + (s * Math.PI) / 4;
        for (let k = 1; k <= radius; k++)
          plot(grid, col + Math.cos(a) * k * 1.8, row + Math.sin(a) * k, k === radius ? '#' : '.', wood, 0.32);
      }
      plot(grid, col, row, 'O', wood, 0.4);
    },
  };
}

/** A boathouse inside: the slip of water running out under the doors, a boat on it, nets and oars. */
export function boathouse(key: string, look: Partial<SceneLook> = {}) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const stamp = new Stamp(cols, rows);
    const floor = Math.round(rows * 0.6);
    const wood = rgb(150, 115, 80);
    wall(stamp, floor, 'plank', wood, 0.15);
    const doors = skyWindow(stamp, Math.round(cols * 0.3), Math.round(rows * 0.25), Math.round(cols * 0.7), floor, wood, false);
    for (let r = 2; r < floor - 2; r += 2) stamp.text(2, r, r % 4 ? '#+#+#' : '+#+#+', rgb(150, 150, 130), 0.2);
    stamp.art(cols - 6, floor - 6, ['|  |', '|  |', '|  |', 'O  O'], wood, 0.3);
    return composeScene(
      key,
      {
        sky: [
          [0, '#0a0c10'],
          [1, '#141a22'],
        ],
        out: NIGHT_SKY,
        ...look,
      },
      [stamp, doors, ripples(cols, floor + 1, rows - 1, rgb(110, 140, 190), 0.35), boat(Math.round(cols * 0.4), floor + 3, 5, 0.5)],
    );
  };
}
