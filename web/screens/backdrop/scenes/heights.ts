// Sky and crystal: places above the clouds (a stair, drifting isles, a spire in the wind) and the
// glittering halls within the rock (grottos of crystal, a frozen mere, a vault of stars, prisms).
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import type { GradientStop, Scene, SceneEnv } from '../scene';
import { composeScene, sizeOf, Stamp, plot, type Part, type SceneLook } from './kit';
import { aurora, crystals, floatingIsle } from './deep';
import { indoor, type RoomOptions } from './indoor';
import { openSky } from './outdoor';
import { clouds, starField } from './sky';
import { ripples } from './water';

const HIGH_SKY: readonly GradientStop[] = [
  [0, '#050716'],
  [0.6, '#101838'],
  [1, '#232c4e'],
];

export interface HeightsOptions {
  isles?: number;
  stair?: boolean;
  spire?: boolean;
  aurora?: readonly Rgb[];
  look?: Partial<SceneLook>;
}

/** Above the clouds: a sea of cloud below, and what rises out of it. */
export function heights(key: string, o: HeightsOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random } = env;
    const stamp = new Stamp(cols, rows);
    const sea = Math.round(rows * 0.7);
    const parts: Part[] = [
      stamp,
      ...openSky(env, sea, { stars: 3, clouds: 0 }),
      clouds(random, cols, sea, rows - 1, Math.round(cols / 4), 0.5, rgb(180, 190, 215)),
    ];
    if (o.aurora) parts.push(aurora(cols, 2, 3, o.aurora));
    for (let i = 0; i < (o.isles ?? 0); i++)
      parts.push(
        floatingIsle(
          Math.round(((i + 0.2) / (o.isles ?? 1)) * cols),
          Math.round(rows * (0.3 + 0.15 * (i % 2))),
          Math.max(6, Math.round(cols * 0.12)),
          i * 2,
        ),
      );
    if (o.stair)
      for (let k = 0; k < rows; k++) {
        const c = Math.round(cols * 0.2 + k * 1.6);
        if (c < cols) stamp.text(c, rows - 1 - k, '_|', rgb(200, 200, 220), 0.3 - k * 0.004);
      }
    if (o.spire) {
      const c = Math.round(cols * 0.6);
      const top = Math.round(rows * 0.15);
      for (let r = top; r < sea; r++) {
        const w = Math.floor((r - top) / 8);
        stamp.text(c - 1 - w, r, '|' + ' '.repeat(1 + 2 * w) + '|', rgb(180, 180, 200), 0.32);
      }
      stamp.add(c, top - 1, '^', rgb(180, 180, 200), 0.36);
      parts.push(windStreaks(cols, rows));
    }
    return composeScene(key, { sky: HIGH_SKY, ...o.look }, parts);
  };
}

function windStreaks(cols: number, rows: number): Part {
  const colour = rgb(190, 200, 230);
  return {
    draw(grid, t) {
      for (let k = 0; k < 6; k++) {
        const r = Math.round(rows * (0.1 + k * 0.1));
        const c = ((t * (14 + k * 3) + k * 37) % (cols + 10)) - 5;
        for (let d = 0; d < 5; d++) plot(grid, c - d, r, '-', colour, 0.22 - d * 0.04);
      }
    },
  };
}

export interface CrystalOptions extends RoomOptions {
  crystals: number;
  colours: readonly Rgb[];
  /** Still water under ice. */
  mere?: boolean;
  stars?: boolean;
  prisms?: boolean;
  aurora?: boolean;
}

/** A hall of crystals glowing in turn. */
export function crystalHall(key: string, o: CrystalOptions) {
  return indoor(key, o, ({ env, cols, rows, floor }) => {
    const { random } = env;
    const cells: [number, number, number][] = [];
    const tall = Math.max(2, Math.round(rows * 0.14));
    for (let i = 0; i < o.crystals; i++) {
      // Clusters: a tall crystal with a short one either side.
      const c = Math.round(((i + 0.5) / o.crystals) * cols);
      const r = i % 2 === 0 ? floor - 1 : floor + 1 + (i % 3);
      const h = Math.round(tall * (0.5 + 0.5 * noise(i, 3)));
      cells.push([c - 3, r, Math.max(1, Math.round(h / 2))], [c, r, h], [c + 3, r, Math.max(1, Math.round(h / 3))]);
    }
    const parts: Part[] = [crystals(cells, o.colours)];
    if (o.mere) parts.push(ripples(cols, floor + 1, rows - 1, rgb(170, 200, 230), 0.1, true));
    if (o.stars) parts.push(starField(random, cols, floor, (cols * floor) / 25, rgb(220, 225, 255)));
    if (o.prisms) parts.push(prismBeams(cols, floor, o.colours));
    if (o.aurora) parts.push(aurora(cols, 1, 2, o.colours));
    return parts;
  });
}

function prismBeams(cols: number, floor: number, colours: readonly Rgb[]): Part {
  return {
    draw(grid, t) {
      colours.forEach((colour, i) => {
        const a = 0.5 + i * 0.18 + Math.sin(t * 0.2) * 0.1;
        for (let d = 2; d < floor; d += 2) plot(grid, cols * 0.5 + Math.cos(a) * d * 2 - d, d, '\\', colour, 0.16);
      });
    },
  };
}
