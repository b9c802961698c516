// The town's pieces: house fronts placed by noise, windows switching on and off, a bell tower whose
// rings spread on every new hour, street lamps that dim until the lamplighter relights them, moths.
import { rgb, type Grid, type Rgb } from '../grid';
import type { HourState } from '../scene';
import { noise } from '../noise';
import { CELL_H, CELL_W } from '../scene';
import { between, glowAt, plot, type Part, type Stamp } from './kit';
import { onNewHour } from './sky';

const WALL = rgb(120, 120, 150);
const WARM = rgb(255, 196, 110);

export interface House {
  col: number;
  width: number;
  /** The top row of the wall, under the roof. */
  top: number;
  base: number;
}

/** A row of house fronts on `base`, their widths and heights from the noise function. */
export function houseRow(cols: number, base: number, height: [number, number], seed: number, width: [number, number] = [6, 11]): House[] {
  const houses: House[] = [];
  let col = Math.floor(noise(seed, 1) * 3);
  for (let i = 0; col < cols; i++) {
    const w = Math.round(width[0] + noise(seed + i, 2) * (width[1] - width[0]));
    const h = Math.round(height[0] + noise(seed + i, 3) * (height[1] - height[0]));
    houses.push({ col, width: w, top: base - h, base });
    col += w + 1 + Math.floor(noise(seed + i, 4) * 3);
  }
  return houses;
}

/** Walls, roofs and chimneys of the houses; their window cells, in rows of every other line. */
export function buildHouses(stamp: Stamp, houses: readonly House[], colour: Rgb = WALL, alpha = 0.3): [number, number][] {
  const windows: [number, number][] = [];
  for (const h of houses) {
    const right = h.col + h.width - 1;
    for (let r = h.top; r <= h.base; r++) {
      stamp.add(h.col, r, '|', colour, alpha);
      stamp.add(right, r, '|', colour, alpha);
    }
    const peak = Math.floor(h.width / 2);
    for (let k = 0; k <= peak; k++) {
      stamp.add(h.col + k, h.top - 1 - Math.floor(k / 2), k === peak ? '^' : '/', colour, alpha);
      stamp.add(right - k, h.top - 1 - Math.floor(k / 2), k === peak ? '^' : '\\', colour, alpha);
    }
    if (noise(h.col, h.top) > 0.5) stamp.add(h.col + 1, h.top - 2, '#', colour, alpha * 0.8);
    for (let r = h.top + 1; r < h.base; r += 2) for (let c = h.col + 2; c < right - 1; c += 3) windows.push([c, r]);
    stamp.add(h.col + peak, h.base, '[', colour, alpha * 0.8);
  }
  return windows;
}

export const WINDOW_SWITCH_S: readonly [number, number] = [8, 40];
export const BLINK_S = 2.5;

/** Windows that switch on and off every 8 to 40 s, and all blink for 2.5 s on each new game hour. */
export function windowLights(
  random: () => number,
  cells: readonly [number, number][],
  hour: Readonly<HourState>,
  lit = 0.5,
  glow = true,
): Part {
  const on = cells.map(() => random() < lit);
  const next = cells.map(() => between(random, WINDOW_SWITCH_S[0], WINDOW_SWITCH_S[1]));
  let blinkAt = -Infinity;
  const watch = onNewHour(hour, (t) => (blinkAt = t));
  return {
    draw(grid, t) {
      watch(t);
      const blinking = t - blinkAt < BLINK_S;
      cells.forEach(([c, r], i) => {
        if (t >= next[i]) {
          on[i] = !on[i];
          next[i] = t + between(random, WINDOW_SWITCH_S[0], WINDOW_SWITCH_S[1]);
        }
        const shown = blinking ? on[i] !== (Math.floor((t - blinkAt) * 4) % 2 === 1) : on[i];
        plot(grid, c, r, shown ? '#' : '.', shown ? WARM : WALL, shown ? 0.5 : 0.16);
        if (shown && glow) glowAt(grid, c, r, 14, WARM, 0.08);
      });
    },
  };
}

export const RING_SPEED = 4;
export const RING_S = 6;
export const SECOND_RING_S = 0.9;
const RING_DELAYS = [0, SECOND_RING_S];

/** A bell tower with a beacon at its top; each new game hour (or only the hours in `only`) sends two rings of dots out. */
export function bellTower(
  stamp: Stamp,
  col: number,
  base: number,
  height: number,
  hour: Readonly<HourState>,
  only?: readonly number[],
): Part {
  for (let r = base - height + 2; r <= base; r++) {
    stamp.add(col - 2, r, '|', WALL, 0.34);
    stamp.add(col + 2, r, '|', WALL, 0.34);
  }
  const top = base - height;
  stamp.text(col - 2, top + 1, '/###\\', WALL, 0.34);
  stamp.text(col - 1, top + 3, '(o)', rgb(210, 180, 110), 0.4);
  stamp.add(col, top, 'A', WALL, 0.34);
  let rungAt = -Infinity;
  const watch = onNewHour(hour, (t) => {
    if (!only || only.includes(hour.n)) rungAt = t;
  });
  const beacon = rgb(255, 210, 130);
  const cx = col;
  const cy = top + 3;
  return {
    draw(grid, t) {
      watch(t);
      const pulse = 0.5 + 0.5 * Math.sin(t * 1.8);
      plot(grid, cx, top - 1, '*', beacon, 0.35 + 0.25 * pulse);
      glowAt(grid, cx, top - 1, 40 + 14 * pulse, beacon, 0.14);
      for (const delay of RING_DELAYS) {
        const age = t - rungAt - delay;
        if (age < 0 || age > RING_S) continue;
        ring(grid, cx, cy, age * RING_SPEED, 0.5 * (1 - age / RING_S), beacon);
      }
    },
  };
}

/** Dots on a circle of `radius` cells, squashed for cells taller than wide. */
export function ring(grid: Grid, cx: number, cy: number, radius: number, alpha: number, colour: Rgb): void {
  const dots = Math.max(8, Math.round(radius * 4));
  const squash = CELL_W / CELL_H;
  for (let k = 0; k < dots; k++) {
    const a = (k / dots) * 6.283;
    plot(grid, cx + Math.cos(a) * radius, cy + Math.sin(a) * radius * squash, '.', colour, alpha);
  }
}

export const LAMP_DIM_PER_S = 0.004;
export const LAMP_FLOOR = 0.2;
export const LIGHTER_SPEED = 2.2;
export const LADDER_S: readonly [number, number] = [2.5, 5];

export interface StreetLamps extends Part {
  /** Each lamp's brightness, 0.2 to 1. */
  readonly light: Float32Array;
  readonly cols: readonly number[];
  readonly head: number;
}

/** Street lamps on `street` that dim by 0.004 a second down to 0.2, and a lamplighter walking from lamp to lamp
 * at 2.2 cells a second who climbs each one and relights it after 2.5 to 5 s on the ladder. */
export function streetLamps(
  random: () => number,
  cols: readonly number[],
  street: number,
  height: number,
  lighter = true,
  colour = WARM,
): StreetLamps {
  const light = Float32Array.from(cols, () => between(random, 0.35, 1));
  const head = street - height;
  let at = cols.length ? cols[0] - 4 : 0;
  let target = 0;
  let step = 1;
  let climb = -1;
  let climbFor = 0;
  const walker = rgb(190, 170, 140);
  return {
    light,
    cols,
    head,
    draw(grid, _t, dt) {
      for (let i = 0; i < light.length; i++) light[i] = Math.max(LAMP_FLOOR, light[i] - LAMP_DIM_PER_S * dt);
      if (lighter && cols.length) {
        if (climb >= 0) {
          climb += dt;
          if (climb >= climbFor) {
            light[target] = 1;
            climb = -1;
            if (target + step < 0 || target + step >= cols.length) step = -step;
            target = Math.max(0, Math.min(cols.length - 1, target + step));
          }
        } else {
          const goal = cols[target] - 1;
          const move = LIGHTER_SPEED * dt;
          if (Math.abs(goal - at) <= move) {
            at = goal;
            climb = 0;
            climbFor = between(random, LADDER_S[0], LADDER_S[1]);
          } else at += Math.sign(goal - at) * move;
        }
      }
      cols.forEach((c, i) => {
        for (let r = head + 1; r <= street; r++) plot(grid, c, r, '|', WALL, 0.34);
        const b = light[i];
        plot(grid, c, head, b > 0.5 ? '*' : 'o', colour, 0.2 + 0.4 * b);
        glowAt(grid, c, head, 20 + 34 * b, colour, 0.22 * b);
      });
      if (!lighter || !cols.length) return;
      const rung = climb >= 0 ? Math.min(1, climb / 1.2) * (height - 2) : 0;
      if (climb >= 0) for (let r = head + 1; r <= street; r++) plot(grid, at, r, 'H', rgb(150, 120, 90), 0.3);
      plot(grid, at, street - 1 - rung, 'o', walker, 0.45);
      plot(grid, at, street - rung, climb >= 0 ? '|' : Math.floor(at * 2) % 2 ? '/' : '\\', walker, 0.42);
    },
  };
}

/** Two moths circling each lamp that is lit above half. */
export function moths(lamps: StreetLamps): Part {
  const colour = rgb(220, 210, 190);
  return {
    draw(grid, t) {
      lamps.cols.forEach((c, i) => {
        if (lamps.light[i] <= 0.5) return;
        for (let m = 0; m < 2; m++) {
          const a = t * (2.6 + m * 0.9) + i * 1.7 + m * 3.1;
          plot(grid, c + Math.cos(a) * (1.6 + m), lamps.head + Math.sin(a) * 0.9, m ? '`' : '.', colour, 0.4);
        }
      });
    },
  };
}
