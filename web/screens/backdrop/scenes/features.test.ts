import { describe, expect, it } from 'vitest';
import { Grid, rgb } from '../grid';
import { seededRandom } from '../noise';
import type { HourState } from '../scene';
import { Stamp, type Part } from './kit';
import { boardAt, chalkboard, LESSONS } from './lore';
import { circlingBird, shootingStar } from './sky';
import { bellTower, streetLamps, windowLights } from './town';

/** Draws a part from t = 0 in steps of dt up to `until`, calling `look` after every step. */
function run(part: Part, grid: Grid, until: number, dt: number, look: (t: number) => void = () => {}): void {
  for (let t = dt; t <= until + 1e-9; t += dt) {
    grid.clear();
    part.draw(grid, t, dt);
    look(t);
  }
}

const count = (grid: Grid, char: string): number => [...grid.ch].filter((code) => code === char.codePointAt(0)).length;

describe('the chalkboard', () => {
  const lesson = ['> look', '> get lamp'];
  const width = 20;
  it.each([
    [0, 'write', 0, 0],
    [1, 'write', 5, 0],
    [2.19, 'write', 10, 0],
    [3.1, 'write', 15, 0],
    [3.2, 'hold', 16, 0],
    [3.2 + 8.9, 'hold', 16, 0],
    [3.2 + 9.1, 'bell', 16, 0],
    [3.2 + 9 + 2.4, 'bell', 16, 0],
    [3.2 + 9 + 2.5 + 1, 'wipe', 16, 7],
    [3.2 + 9 + 2.5 + 2, 'wipe', 16, 14],
  ])('at %f s it is in %s with %i characters written and %i columns wiped', (t, phase, written, wiped) => {
    expect(boardAt(t, [lesson], width)).toMatchObject({ phase, written, wiped });
  });

  it('starts the next lesson once the wipe has crossed the board', () => {
    const end = 16 / 5 + 9 + 2.5 + width / 7;
    expect(boardAt(end + 0.01, [lesson, ['> north']], width)).toMatchObject({ lesson: 1, phase: 'write', written: 0 });
    expect(boardAt(end + 0.01, [lesson], width)).toMatchObject({ lesson: 0, phase: 'write' });
  });

  it('shows its chalk at 5 characters a second, spaces taking their time', () => {
    const grid = new Grid(60, 20);
    const stamp = new Stamp(60, 20);
    const board = chalkboard(stamp, 2, 1, 50, 12, [55, 14]);
    const chalk = rgb(235, 235, 225);
    const written = (g: Grid) => [...g.ch].filter((code, i) => code && g.rgb[i] === chalk).length;
    const first = LESSONS[0].map((line) => '> ' + line);
    const seen: number[] = [];
    run(board, grid, 4, 0.1, (t) => {
      if (Math.abs(t - 2) < 1e-6 || Math.abs(t - 4) < 1e-6) seen.push(written(grid));
    });
    const visible = (n: number) => first.join('').slice(0, n).replace(/ /g, '').length;
    expect(seen).toEqual([visible(10), visible(20)]);
  });

  it('rings its bell only between holding and wiping', () => {
    const grid = new Grid(60, 20);
    const board = chalkboard(new Stamp(60, 20), 2, 1, 50, 12, [55, 14]);
    const chars = LESSONS[0].reduce((n, line) => n + line.length + 2, 0);
    const ringing: number[] = [];
    run(board, grid, chars / 5 + 9 + 3, 0.05, (t) => {
      if (count(grid, '(') && count(grid, ')')) ringing.push(t);
    });
    expect(ringing[0]).toBeCloseTo(chars / 5 + 9, 1);
    expect(ringing.at(-1)! - ringing[0]).toBeCloseTo(2.5, 1);
  });
});

describe('the bell tower', () => {
  const beacon = rgb(255, 210, 130);
  const ringDots = (grid: Grid) => [...grid.ch].filter((code, i) => code === 46 && grid.rgb[i] === beacon).length;

  it('rings two spreading rings on a new hour, the second 0.9 s later, for 6 s each', () => {
    const hour: HourState = { n: 21, stamp: 0, next: 0 };
    const tower = bellTower(new Stamp(120, 80), 60, 60, 20, hour);
    const grid = new Grid(120, 80);
    const dots: [number, number][] = [];
    run(tower, grid, 3, 0.1, (t) => dots.push([t, ringDots(grid)]));
    expect(dots.every(([, n]) => n === 0)).toBe(true);
    hour.stamp += 1;
    hour.n = 22;
    const after: number[] = [];
    run(tower, grid, 8, 0.1, () => after.push(ringDots(grid)));
    // One ring before 0.9 s, two until the first fades at 6 s, none after 6.9 s.
    expect(after[5]).toBeGreaterThan(0);
    expect(after[20]).toBeGreaterThan(after[5]);
    expect(after[72]).toBe(0);
  });

  it('does not ring for a repeated hour, and rings only its set hours when it has some', () => {
    const hour: HourState = { n: 5, stamp: 3, next: 0 };
    const grid = new Grid(120, 80);
    const tower = bellTower(new Stamp(120, 80), 60, 60, 20, hour, [6, 12]);
    let rang = 0;
    const watch = () => (rang += ringDots(grid));
    run(tower, grid, 1, 0.1, watch);
    hour.stamp = 4;
    hour.n = 7;
    run(tower, grid, 1, 0.1, watch);
    expect(rang).toBe(0);
    hour.stamp = 5;
    hour.n = 12;
    run(tower, grid, 1, 0.1, watch);
    expect(rang).toBeGreaterThan(0);
  });

  it('sends its rings out at 4 cells a second', () => {
    const hour: HourState = { n: 1, stamp: 0, next: 0 };
    const grid = new Grid(120, 80);
    const tower = bellTower(new Stamp(120, 80), 60, 60, 20, hour);
    tower.draw(grid, 0, 0);
    hour.stamp = 1;
    tower.draw(grid, 0.05, 0.05);
    grid.clear();
    tower.draw(grid, 0.55, 0.5);
    let widest = 0;
    grid.ch.forEach((code, i) => {
      if (code === 46 && grid.rgb[i] === beacon) widest = Math.max(widest, Math.abs((i % 120) - 60));
    });
    expect(widest).toBe(2);
  });
});

describe('street lamps and the lamplighter', () => {
  it('dim by 0.004 a second and never below 0.2 while nobody relights them', () => {
    const lamps = streetLamps(seededRandom(1), [10, 30, 50], 40, 5, false);
    const start = [...lamps.light];
    const grid = new Grid(60, 45);
    run(lamps, grid, 10, 0.25);
    lamps.light.forEach((b, i) => expect(b).toBeCloseTo(Math.max(0.2, start[i] - 0.04), 4));
    run(lamps, grid, 400, 0.25);
    expect([...lamps.light]).toEqual([0.2, 0.2, 0.2].map(Math.fround));
  });

  it('walks to the first lamp at 2.2 cells a second and relights it after 2.5 to 5 s on the ladder', () => {
    const lamps = streetLamps(seededRandom(4), [20, 40], 40, 5, true);
    const grid = new Grid(60, 45);
    let relit = -1;
    run(lamps, grid, 30, 0.05, (t) => {
      if (relit < 0 && lamps.light[0] === 1) relit = t;
    });
    // From four cells before the first lamp to the cell beside it: 3 cells at 2.2 a second.
    const walk = 3 / 2.2;
    expect(relit).toBeGreaterThanOrEqual(walk + 2.5 - 0.1);
    expect(relit).toBeLessThanOrEqual(walk + 5 + 0.1);
  });
});

describe('timed events', () => {
  it('blinks the windows for 2.5 s on each new hour', () => {
    const hour: HourState = { n: 3, stamp: 0, next: 0 };
    const lights = windowLights(
      seededRandom(2),
      [
        [1, 1],
        [3, 1],
        [5, 1],
        [7, 1],
      ],
      hour,
      1,
      false,
    );
    const grid = new Grid(10, 3);
    const lit: number[] = [];
    run(lights, grid, 2, 0.125, () => lit.push(count(grid, '#')));
    expect(lit.every((n) => n === 4)).toBe(true);
    hour.stamp = 1;
    const blink: number[] = [];
    run(lights, grid, 4, 0.125, () => blink.push(count(grid, '#')));
    expect(blink.slice(0, 19)).toContain(0);
    expect(blink.slice(21)).toEqual(blink.slice(21).map(() => 4));
  });

  it.each([
    ['a bird circles for 14 s after 14 to 22 s', () => circlingBird(seededRandom(5), [30, 10], [10, 4]), 14, 22, 14],
    ['a shooting star crosses after 22 to 38 s', () => shootingStar(seededRandom(5), 60, 40), 22, 38, 0.9],
  ])('%s', (_, make, earliest, latest, length) => {
    const grid = new Grid(60, 40);
    const shown: number[] = [];
    run(make(), grid, 140, 0.05, (t) => {
      if (grid.ch.some((code) => code !== 0)) shown.push(t);
    });
    expect(shown[0]).toBeGreaterThanOrEqual(earliest);
    expect(shown[0]).toBeLessThanOrEqual(latest + 0.05);
    const gap = shown.findIndex((t, i) => i > 0 && t - shown[i - 1] > 0.2);
    const first = shown[gap - 1] - shown[0];
    expect(first).toBeGreaterThan(length * 0.6);
    expect(first).toBeLessThanOrEqual(length + 0.1);
    // The next one waits again as long.
    expect(shown[gap] - shown[gap - 1]).toBeGreaterThanOrEqual(earliest - 0.1);
  });
});
