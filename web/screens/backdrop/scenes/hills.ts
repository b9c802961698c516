// Hills and mountains: ridges behind ridges, and the place's own mark on them (falls, a gorge,
// a cliff road, a beacon, terraces, barrows, an eyrie).
import { rgb } from '../grid';
import type { Scene, SceneEnv } from '../scene';
import { composeScene, Stamp, plot, sizeOf, type Part, type SceneLook } from './kit';
import { grass, groundFog, profile, ridge, road } from './land';
import { fire } from './lore';
import { GREEN, NIGHT_SKY, ROCK, openSky } from './outdoor';
import { circlingBird } from './sky';
import { ripples, waterfall } from './water';

export interface HillsOptions {
  /** Ridges from far to near. */
  ridges: number;
  /** Height of the farthest ridge, as a share of the rows. */
  height?: number;
  snow?: boolean;
  falls?: boolean;
  /** A gorge: cliff walls on both sides and a river far below. */
  gorge?: boolean;
  /** A sheer cliff on the right with a road along its edge. */
  cliff?: boolean;
  beacon?: boolean;
  terraces?: boolean;
  barrows?: number;
  /** A great bird of prey circling close. */
  eagle?: boolean;
  pass?: boolean;
  fog?: boolean;
  look?: Partial<SceneLook>;
}

export function hills(key: string, o: HillsOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random } = env;
    const stamp = new Stamp(cols, rows);
    const far = Math.round(rows * (0.55 - (o.height ?? 0.3)));
    const parts: Part[] = [stamp, ...openSky(env, far, { bird: !o.eagle })];
    let nearest = profile(random, cols, far, []);
    for (let i = 0; i < o.ridges; i++) {
      const base = far + (i * rows * 0.4) / Math.max(1, o.ridges);
      const amp = rows * (0.14 - i * 0.025);
      nearest = profile(
        random,
        cols,
        base + amp,
        o.pass && i === 0
          ? [[1, amp * 1.4]]
          : [
              [1.1 + i * 0.7, amp],
              [3.7, amp * 0.35],
              [9, amp * 0.1],
            ],
      );
      const shade = 1 - i * 0.15;
      ridge(stamp, nearest, {
        edge: i === o.ridges - 1 ? GREEN : ROCK,
        fill: ROCK,
        alpha: 0.22 + i * 0.05,
        depth: 2 + i,
        snowRow: o.snow && i < 2 ? base + amp * 0.4 : undefined,
        fillChars: shade > 0.8 ? '.:' : '.,',
      });
    }
    const ground = Math.round(Math.max(...nearest)) + 1;
    if (ground < rows) parts.push(grass(cols, rows, ground, 0.12, GREEN));
    if (o.falls) {
      const c = Math.round(cols * 0.45);
      parts.push(
        waterfall(c, 3, Math.round(nearest[c] ?? far), Math.min(rows - 3, Math.round(rows * 0.8))),
        ripples(cols, Math.round(rows * 0.82), rows - 1, undefined, 0.25),
      );
    }
    if (o.gorge) {
      for (let r = 0; r < rows; r++) {
        const w = Math.round(cols * 0.18 * (0.6 + 0.4 * Math.sin(r * 0.3)));
        for (let c = 0; c < w; c++) if ((c + r) % 3 === 0 || c === w - 1) stamp.add(c, r, c === w - 1 ? '|' : '#', ROCK, 0.26);
        for (let c = cols - w; c < cols; c++)
          if ((c + r) % 3 === 0 || c === cols - w) stamp.add(c, r, c === cols - w ? '|' : '#', ROCK, 0.26);
      }
      parts.push(ripples(cols, rows - 3, rows - 1, undefined, 0.4));
    }
    if (o.cliff) {
      const edge = Math.round(cols * 0.7);
      for (let r = Math.round(rows * 0.45); r < rows; r++) {
        const c = edge + Math.round(Math.sin(r * 0.5) * 1.5);
        stamp.add(c, r, r % 2 ? '|' : '(', ROCK, 0.34);
        for (let k = c + 1; k < cols; k++) if ((k + r) % 4 === 0) stamp.add(k, r, '#', ROCK, 0.2);
      }
      road(stamp, Math.round(cols * 0.6), rows, Math.round(rows * 0.45), cols * 0.45);
      parts.push(groundFog(cols, rows - 4, rows - 1));
    }
    if (o.beacon) {
      const c = Math.round(cols * 0.6);
      const top = Math.round(nearest[c] ?? far) - 1;
      stamp.art(c - 1, top - 3, ['|#|', '|#|', '/_\\'], rgb(160, 150, 140), 0.34);
      parts.push(fire(c - 1, top - 4, 3, rgb(255, 150, 60), 1.4));
    }
    if (o.terraces)
      for (let r = Math.round(rows * 0.55); r < rows; r += 3)
        for (let c = 0; c < cols; c++) stamp.add(c, r, c % 3 === 0 ? 'Y' : '_', c % 3 === 0 ? rgb(140, 90, 140) : GREEN, 0.26);
    if (o.barrows)
      for (let i = 0; i < o.barrows; i++) {
        const c = Math.round(((i + 0.5) / o.barrows) * cols);
        const r = Math.round(rows * (0.68 + 0.08 * (i % 2)));
        stamp.art(c - 4, r - 2, ['  .---.  ', ' /     \\ ', '/  [ ]  \\'], GREEN, 0.3);
      }
    if (o.eagle)
      parts.push(circlingBird(random, [cols * 0.5, rows * 0.25], [cols * 0.3, rows * 0.1], rgb(70, 60, 50)), eagleNear(cols, rows));
    if (o.pass) stamp.art(Math.round(cols * 0.5) - 1, ground - 3, [' o ', '/O\\', 'ooo'], rgb(150, 150, 160), 0.34);
    if (o.fog) parts.push(groundFog(cols, Math.round(rows * 0.5), Math.round(rows * 0.7)));
    return composeScene(key, { sky: NIGHT_SKY, ...o.look }, parts);
  };
}

/** A large bird gliding slowly across nearer the viewer. */
function eagleNear(cols: number, rows: number): Part {
  const colour = rgb(90, 80, 70);
  return {
    draw(grid, t) {
      const c = ((t * 3) % (cols + 10)) - 5;
      const r = rows * 0.35 + Math.sin(t * 0.5) * 2;
      const flap = Math.floor(t * 2) % 2;
      plot(grid, c - 2, r + (flap ? 0 : -1), '\\', colour, 0.4);
      plot(grid, c - 1, r, '_', colour, 0.4);
      plot(grid, c, r, 'v', colour, 0.45);
      plot(grid, c + 1, r, '_', colour, 0.4);
      plot(grid, c + 2, r + (flap ? 0 : -1), '/', colour, 0.4);
    },
  };
}
