// Water: ripples running along a band of rows, lights mirrored in it, boats riding it, waves on a shore, falls.
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import { glowAt, plot, type Part, type Stamp } from './kit';

const WATER = rgb(110, 140, 190);

/** Ripples "~" and "-" over rows `top` to `bottom`, drifting sideways, slower further off. */
export function ripples(cols: number, top: number, bottom: number, colour: Rgb = WATER, density = 0.3, still = false): Part {
  return {
    draw(grid, t) {
      for (let r = Math.max(0, Math.round(top)); r <= bottom && r < grid.rows; r++) {
        const near = (r - top + 1) / Math.max(1, bottom - top + 1);
        const shift = still ? 0 : Math.floor(t * (0.6 + near * 1.6));
        for (let c = 0; c < cols && c < grid.cols; c++) {
          const n = noise(c + shift, r);
          if (n > density) continue;
          plot(grid, c, r, n < density * 0.4 ? '~' : '-', colour, 0.14 + 0.16 * near);
        }
      }
    },
  };
}

/** Lights mirrored in the water below them: broken streaks that waver with the ripples. */
export function reflections(lights: () => ArrayLike<number>, cols: readonly number[], top: number, bottom: number, colour: Rgb): Part {
  return {
    draw(grid, t) {
      const light = lights();
      cols.forEach((c, i) => {
        const b = light[i] ?? 1;
        for (let r = Math.round(top); r <= bottom; r++) {
          const waver = Math.round(Math.sin(t * 2.1 + r * 1.3 + i) * 0.7);
          if (noise(r, Math.floor(t * 3) + i) > 0.7) continue;
          plot(grid, c + waver, r, r % 2 ? ':' : '|', colour, (0.1 + 0.3 * b) * (1 - (r - top) / (bottom - top + 2)));
        }
      });
    },
  };
}

const HULL = rgb(150, 120, 90);

/** A boat with a mast bobbing at `col` on the water row. */
export function boat(col: number, row: number, size: number, phase: number, colour: Rgb = HULL): Part {
  const hull = '\\' + '_'.repeat(Math.max(2, size)) + '/';
  return {
    draw(grid, t) {
      const bob = Math.sin(t * 1.2 + phase) > 0.3 ? -1 : 0;
      const sway = Math.round(Math.sin(t * 0.9 + phase) * 0.6);
      const mid = col + Math.floor(hull.length / 2);
      for (let k = 0; k < hull.length; k++) plot(grid, col + k, row + bob, hull[k], colour, 0.36);
      for (let k = 1; k <= size + 1; k++) plot(grid, mid + (k > size / 2 ? sway : 0), row + bob - k, '|', colour, 0.3);
      for (let k = 1; k <= Math.floor(size / 2); k++)
        plot(grid, mid + 1 + (k > 1 ? sway : 0), row + bob - size + k, ')', rgb(200, 195, 180), 0.26);
    },
  };
}

/** Waves breaking on a shore: lines of "~" rolling in and foaming at `shore`. */
export function surf(cols: number, top: number, shore: number, colour: Rgb = WATER): Part {
  return {
    draw(grid, t) {
      for (let k = 0; k < 3; k++) {
        const phase = (t * 0.25 + k / 3) % 1;
        const r = Math.round(top + (shore - top) * phase);
        for (let c = 0; c < cols; c++) {
          if (noise(c, k) > 0.75) continue;
          plot(grid, c, r, phase > 0.85 ? '*' : '~', phase > 0.85 ? rgb(230, 235, 240) : colour, 0.3 * (1 - Math.abs(phase - 0.6)));
        }
      }
    },
  };
}

/** A waterfall falling from `top` to `bottom` over `width` columns, with spray at its foot. */
export function waterfall(col: number, width: number, top: number, bottom: number, colour: Rgb = rgb(170, 200, 230)): Part {
  return {
    draw(grid, t) {
      for (let r = Math.round(top); r <= bottom; r++)
        for (let c = 0; c < width; c++) {
          const flow = (r - t * 9 + c * 3.3) % 4;
          plot(grid, col + c, r, flow < 1 ? ':' : '|', colour, flow < 1 ? 0.4 : 0.24);
        }
      for (let c = -2; c < width + 2; c++)
        if (noise(c, Math.floor(t * 6)) > 0.5) plot(grid, col + c, bottom + 1, '*', rgb(230, 240, 250), 0.3);
    },
  };
}

/** A lighthouse on `base` whose lamp sweeps a beam to and fro across the sky. */
export function lighthouse(stamp: Stamp, col: number, base: number, height: number): Part {
  const wall = rgb(200, 190, 180);
  for (let r = base - height + 2; r <= base; r++) stamp.text(col - 1, r, r % 3 ? '| |' : '|=|', wall, 0.34);
  stamp.text(col - 1, base - height, '/^\\', wall, 0.34);
  const lamp = rgb(255, 230, 160);
  const r0 = base - height + 1;
  return {
    draw(grid, t) {
      const angle = Math.sin(t * 0.5) * 1.2;
      plot(grid, col, r0, '*', lamp, 0.55);
      glowAt(grid, col, r0, 50, lamp, 0.22);
      for (let d = 2; d < grid.cols; d += 2) {
        const c = col + Math.cos(angle) * d * (Math.sin(t * 0.5) >= 0 ? 1 : -1);
        const r = r0 - Math.abs(Math.sin(angle)) * d * 0.15;
        plot(grid, c, r, '-', lamp, Math.max(0, 0.3 - d * 0.006));
      }
    },
  };
}

/** A stone arch bridge over the water from `from` to `to`, its crown at `top`. */
export function bridge(stamp: Stamp, from: number, to: number, top: number, water: number, colour = rgb(160, 150, 140)): void {
  const span = to - from;
  for (let c = from; c <= to; c++) {
    stamp.add(c, top, '=', colour, 0.34);
    const x = (c - from) / Math.max(1, span);
    const arch = top + 1 + Math.round((water - top - 1) * (1 - Math.sin(x * 3.1416)));
    for (let r = top + 1; r < arch && r <= water; r++) if ((c + r) % 3 === 0) stamp.add(c, r, '#', colour, 0.22);
    if (arch <= water) stamp.add(c, arch, x < 0.5 ? '/' : '\\', colour, 0.3);
  }
}
