// The forest: tree fields of one kind or mixed, and each wood's own corner (a camp, a shrine, a
// fairy ring, a brook, a sinkhole, fireflies, fog).
import { rgb, type Rgb } from '../grid';
import type { Scene, SceneEnv } from '../scene';
import { composeScene, glowAt, Stamp, plot, sizeOf, type Part, type SceneLook } from './kit';
import { grass, groundFog, plantTrees, trees, type TreeKind } from './land';
import { fire, smoke } from './lore';
import { GREEN, NIGHT_SKY, openSky } from './outdoor';
import { ripples } from './water';

export interface ForestOptions {
  kinds: readonly TreeKind[];
  /** Trees per hundred columns. */
  density: number;
  camp?: boolean;
  shrine?: boolean;
  /** A ring of glowing mushrooms. */
  ring?: boolean;
  brook?: boolean;
  sinkhole?: boolean;
  fireflies?: number;
  fog?: boolean;
  crows?: boolean;
  moss?: boolean;
  look?: Partial<SceneLook>;
}

export function forest(key: string, o: ForestOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random } = env;
    const stamp = new Stamp(cols, rows);
    const horizon = Math.round(rows * 0.45);
    const parts: Part[] = [stamp, ...openSky(env, horizon - 4, { clouds: 2 })];
    const count = Math.round((o.density * cols) / 100);
    const height: [number, number] = [Math.max(3, Math.round(rows * 0.12)), Math.max(5, Math.round(rows * 0.4))];
    const floor = Math.round(rows * 0.82);
    parts.push(trees(plantTrees(random, cols, horizon, floor, count, o.kinds, height), 0.8));
    parts.push(grass(cols, rows, floor, o.moss ? 0.35 : 0.18, o.moss ? rgb(90, 160, 90) : GREEN, 0.6));
    const mid = Math.round(cols * 0.5);
    if (o.camp) {
      stamp.art(mid - 5, floor - 1, ['=_=     =_=', '    ___    '], rgb(150, 110, 70), 0.32);
      parts.push(fire(mid - 1, floor - 1, 3), smoke(mid, floor - 3, 8, 2));
    }
    if (o.shrine) {
      stamp.art(mid - 4, floor - 5, ['  /^^^\\', ' /_____\\', '  |   |', '  | o |', '__|___|__'], rgb(170, 170, 150), 0.34);
      parts.push(glimmer(mid, floor - 2, rgb(150, 230, 160)));
    }
    if (o.ring) parts.push(mushroomRing(mid, floor - 1, Math.max(4, cols * 0.15)));
    if (o.brook) parts.push(ripples(cols, floor + 1, Math.min(rows - 1, floor + 3), rgb(120, 160, 200), 0.35));
    if (o.sinkhole) {
      const half = Math.max(4, Math.round(cols * 0.15));
      for (let c = -half; c <= half; c++) {
        const depth = Math.round(Math.sqrt(Math.max(0, 1 - (c / half) ** 2)) * 3);
        stamp.add(mid + c, floor, c < 0 ? '\\' : '/', rgb(140, 120, 100), 0.34);
        if (depth > 0) stamp.add(mid + c, floor + depth, '_', rgb(90, 80, 70), 0.3);
      }
      for (let k = 1; k <= 4; k++) stamp.add(mid - 2 + k, floor + 1 + (k % 2), '.', rgb(90, 80, 70), 0.3);
    }
    if (o.fireflies) parts.push(fireflies(random, cols, horizon, floor, o.fireflies));
    if (o.fog) parts.push(groundFog(cols, floor - 4, rows - 1));
    if (o.crows) parts.push(crows(random, cols, horizon));
    return composeScene(key, { sky: NIGHT_SKY, ...o.look }, parts);
  };
}

/** A soft light pulsing on one cell. */
function glimmer(c: number, r: number, colour: Rgb): Part {
  return {
    draw(grid, t) {
      const p = 0.5 + 0.5 * Math.sin(t * 1.3);
      plot(grid, c, r, '*', colour, 0.3 + 0.25 * p);
      glowAt(grid, c, r, 24 + 10 * p, colour, 0.18);
    },
  };
}

function mushroomRing(cx: number, cy: number, radius: number): Part {
  const colours = [rgb(170, 120, 230), rgb(120, 220, 210), rgb(230, 140, 200)];
  return {
    draw(grid, t) {
      for (let i = 0; i < 10; i++) {
        const a = (i / 10) * 6.283;
        const c = Math.round(cx + Math.cos(a) * radius);
        const r = Math.round(cy + Math.sin(a) * radius * 0.3);
        const p = 0.5 + 0.5 * Math.sin(t * 1.1 + i);
        plot(grid, c, r, 'n', colours[i % 3], 0.3 + 0.25 * p);
        if (i % 3 === 0) glowAt(grid, c, r, 16 + 6 * p, colours[i % 3], 0.16);
      }
      const mote = (t * 0.2) % 1;
      plot(grid, cx + Math.sin(t) * radius * 0.5, cy - mote * 8, '.', colours[1], 0.4 * (1 - mote));
    },
  };
}

function fireflies(random: () => number, cols: number, top: number, bottom: number, count: number): Part {
  const seeds = Array.from({ length: count }, () => [random() * cols, top + random() * (bottom - top), random() * 6.283] as const);
  const colour = rgb(220, 240, 130);
  return {
    draw(grid, t) {
      for (const [c, r, phase] of seeds) {
        const on = Math.sin(t * 1.4 + phase);
        if (on < 0.2) continue;
        plot(grid, c + Math.sin(t * 0.3 + phase) * 3, r + Math.cos(t * 0.4 + phase), '.', colour, 0.5 * on);
      }
    },
  };
}

function crows(random: () => number, cols: number, horizon: number): Part {
  const colour = rgb(50, 50, 60);
  const perch = Array.from({ length: 3 }, () => [Math.round(random() * cols), Math.round(horizon * (0.8 + random() * 0.4))] as const);
  return {
    draw(grid, t) {
      perch.forEach(([c, r], i) => {
        const away = Math.sin(t * 0.15 + i * 2) > 0.7;
        plot(grid, c + (away ? Math.sin(t) * 6 : 0), r - (away ? 4 : 0), away ? (Math.floor(t * 4) % 2 ? 'v' : '^') : 'v', colour, 0.45);
      });
    },
  };
}
