// What moves in an open sky: twinkling stars, drifting clouds, a circling bird, a shooting star.
import { rgb, type Rgb } from '../grid';
import { between, plot, type Part } from './kit';

const STAR = rgb(210, 220, 255);

/** Stars scattered over the rows above `bottom`, each twinkling at its own pace. */
export function starField(random: () => number, cols: number, bottom: number, count: number, colour: Rgb = STAR): Part {
  const n = Math.max(0, Math.round(count));
  const col = new Float32Array(n);
  const row = new Float32Array(n);
  const phase = new Float32Array(n);
  const chars: string[] = [];
  for (let i = 0; i < n; i++) {
    col[i] = Math.floor(random() * cols);
    row[i] = Math.floor(random() * Math.max(1, bottom));
    phase[i] = random() * 6.283;
    chars.push(random() < 0.8 ? '.' : random() < 0.5 ? '*' : '+');
  }
  return {
    draw(grid, t) {
      for (let i = 0; i < n; i++) {
        const a = 0.22 + 0.18 * Math.sin(t * (0.7 + (i % 5) * 0.23) + phase[i]);
        if (col[i] < grid.cols && row[i] < grid.rows) grid.star(col[i], row[i], chars[i], colour, a);
      }
    },
  };
}

/** Clouds of "~" and "-" drifting to the right at `speed` cells a second, wrapping round. */
export function clouds(
  random: () => number,
  cols: number,
  top: number,
  bottom: number,
  count: number,
  speed = 0.4,
  colour = rgb(150, 160, 190),
): Part {
  const n = Math.max(0, Math.round(count));
  const x = new Float32Array(n);
  const y = new Float32Array(n);
  const w = new Float32Array(n);
  for (let i = 0; i < n; i++) {
    x[i] = random() * cols;
    y[i] = Math.round(between(random, top, Math.max(top, bottom)));
    w[i] = Math.round(between(random, 5, 12));
  }
  const span = cols + 14;
  return {
    draw(grid, t) {
      for (let i = 0; i < n; i++) {
        const left = ((x[i] + t * speed * (0.6 + (i % 3) * 0.2)) % span) - 12;
        for (let k = 0; k < w[i]; k++) {
          const c = Math.round(left + k);
          if (c < 0 || c >= grid.cols) continue;
          const edge = k === 0 || k === w[i] - 1;
          plot(grid, c, y[i], edge ? '-' : '~', colour, edge ? 0.12 : 0.2);
          if (k > 1 && k < w[i] - 2 && (k + i) % 3 === 0) plot(grid, c, y[i] - 1, '~', colour, 0.14);
        }
      }
    },
  };
}

/** The length of one flight and the wait before the next. */
export const BIRD_FLIGHT_S = 14;
export const BIRD_WAIT_S: readonly [number, number] = [14, 22];

/** A bird that circles an oval for 14 s, then is gone for 14 to 22 s. */
export function circlingBird(random: () => number, centre: [number, number], radius: [number, number], colour = rgb(40, 44, 60)): Part {
  let next = between(random, BIRD_WAIT_S[0], BIRD_WAIT_S[1]);
  let start = -1;
  return {
    draw(grid, t) {
      if (start < 0 && t >= next) start = t;
      if (start < 0) return;
      const age = t - start;
      if (age > BIRD_FLIGHT_S) {
        start = -1;
        next = t + between(random, BIRD_WAIT_S[0], BIRD_WAIT_S[1]);
        return;
      }
      const angle = (age / BIRD_FLIGHT_S) * 6.283 * 2;
      const c = centre[0] + Math.cos(angle) * radius[0];
      const r = centre[1] + Math.sin(angle) * radius[1];
      plot(grid, c, r, Math.floor(age * 4) % 2 ? 'v' : '^', colour, 0.5);
    },
  };
}

export const SHOOTING_WAIT_S: readonly [number, number] = [22, 38];
const SHOOTING_S = 0.9;

/** A star that streaks down across the upper sky every 22 to 38 s. */
export function shootingStar(random: () => number, cols: number, rows: number, colour = rgb(235, 240, 255)): Part {
  let next = between(random, SHOOTING_WAIT_S[0], SHOOTING_WAIT_S[1]);
  let c0 = Math.floor(random() * cols * 0.7);
  let r0 = Math.floor(random() * rows * 0.2);
  return {
    draw(grid, t) {
      if (t < next) return;
      const age = t - next;
      if (age > SHOOTING_S) {
        next = t + between(random, SHOOTING_WAIT_S[0], SHOOTING_WAIT_S[1]);
        c0 = Math.floor(random() * cols * 0.7);
        r0 = Math.floor(random() * rows * 0.2);
        return;
      }
      const head = age * 36;
      for (let k = 0; k < 5; k++) {
        const d = head - k * 1.4;
        if (d < 0) break;
        plot(grid, c0 + d, r0 + d * 0.35, k === 0 ? '*' : '-', colour, 0.55 - k * 0.1);
      }
    },
  };
}

/** Calls back once for every new game hour seen after the scene was built. */
export function onNewHour(hour: { readonly stamp: number }, ring: (t: number) => void): (t: number) => void {
  let seen = hour.stamp;
  return (t) => {
    if (hour.stamp !== seen) {
      seen = hour.stamp;
      ring(t);
    }
  };
}
