// The storied pieces: the schoolroom's chalkboard lessons, a hoard with its sleeping dragon, smoke, fire.
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import { glowAt, plot, plotText, type Part, type Stamp } from './kit';

export const CHALK_PER_S = 5;
export const LESSON_HOLD_S = 9;
export const BELL_S = 2.5;
export const WIPE_COLS_PER_S = 7;

/** Lessons of the game's own commands, one command a line. */
export const LESSONS: readonly (readonly string[])[] = [
  ['look', 'look at lamp', 'north', 'get lamp'],
  ['say Good evening!', 'tell Mara hello', 'emote bows low.', 'who'],
  ['inventory', 'wear cloak', 'wield staff', 'score'],
  ['open door', 'unlock gate', 'n;n;e;e', 'recall'],
  ['kill rat', 'flee', 'cast light', 'rest'],
];

export type BoardPhase = 'write' | 'hold' | 'bell' | 'wipe';

/** Where a board stands `elapsed` seconds into its lessons: the lesson, the phase, the characters written, the columns wiped. */
export function boardAt(
  elapsed: number,
  lessons: readonly (readonly string[])[],
  width: number,
): { lesson: number; phase: BoardPhase; written: number; wiped: number } {
  let t = Math.max(0, elapsed);
  for (let lesson = 0; ; lesson = (lesson + 1) % lessons.length) {
    const chars = lessons[lesson].reduce((n, line) => n + line.length, 0);
    const write = chars / CHALK_PER_S;
    const wipe = width / WIPE_COLS_PER_S;
    if (t < write) return { lesson, phase: 'write', written: Math.floor(t * CHALK_PER_S), wiped: 0 };
    t -= write;
    if (t < LESSON_HOLD_S) return { lesson, phase: 'hold', written: chars, wiped: 0 };
    t -= LESSON_HOLD_S;
    if (t < BELL_S) return { lesson, phase: 'bell', written: chars, wiped: 0 };
    t -= BELL_S;
    if (t < wipe) return { lesson, phase: 'wipe', written: chars, wiped: Math.floor(t * WIPE_COLS_PER_S) };
    t -= wipe;
  }
}

const CHALK = rgb(235, 235, 225);
const HAND = rgb(220, 180, 150);

/** A chalkboard over columns c0..c1 and rows r0..r1 (frame included) that writes, holds, rings and wipes its lessons. */
export function chalkboard(stamp: Stamp, c0: number, r0: number, c1: number, r1: number, bell: [number, number]): Part {
  const frame = rgb(150, 110, 70);
  stamp.erase(c0, r0, c1, r1);
  for (let c = c0; c <= c1; c++) {
    stamp.add(c, r0, c === c0 || c === c1 ? '+' : '-', frame, 0.4);
    stamp.add(c, r1, c === c0 || c === c1 ? '+' : '=', frame, 0.4);
  }
  for (let r = r0 + 1; r < r1; r++) {
    stamp.add(c0, r, '|', frame, 0.4);
    stamp.add(c1, r, '|', frame, 0.4);
  }
  const width = Math.max(1, c1 - c0 - 3);
  const lines = Math.max(1, Math.floor((r1 - r0 - 1) / 2));
  const lessons = LESSONS.map((lesson) => lesson.slice(0, lines).map((line) => ('> ' + line).slice(0, width)));
  return {
    draw(grid, t) {
      const state = boardAt(t, lessons, width);
      let left = state.written;
      lessons[state.lesson].forEach((line, i) => {
        const shown = Math.min(line.length, Math.max(0, left));
        for (let k = state.wiped; k < shown; k++) if (line[k] !== ' ') plot(grid, c0 + 2 + k, r0 + 1 + i * 2, line[k], CHALK, 0.5);
        if (state.phase === 'write' && left >= 0 && left < line.length) plot(grid, c0 + 2 + shown, r0 + 2 + i * 2, ',', HAND, 0.35);
        left -= line.length;
      });
      if (state.phase === 'wipe') for (let r = r0 + 1; r < r1; r++) plot(grid, c0 + 2 + state.wiped, r, '#', rgb(200, 190, 170), 0.3);
      const ringing = state.phase === 'bell';
      const swing = ringing ? (Math.floor(t * 8) % 2 ? 1 : -1) : 0;
      plot(grid, bell[0] + swing, bell[1], 'A', rgb(220, 190, 100), 0.45);
      plot(grid, bell[0], bell[1] + 1, '|', frame, 0.35);
      if (ringing) {
        plot(grid, bell[0] - 2, bell[1], '(', rgb(220, 190, 100), 0.3);
        plot(grid, bell[0] + 2, bell[1], ')', rgb(220, 190, 100), 0.3);
      }
    },
  };
}

const GOLD = rgb(240, 200, 90);

/** A heap of coins and cups over columns c0..c1 on `base`, up to `height` rows, with glints twinkling on it. */
export function hoard(stamp: Stamp, random: () => number, c0: number, c1: number, base: number, height: number): Part {
  const glints: [number, number, number][] = [];
  const half = (c1 - c0) / 2;
  for (let c = c0; c <= c1; c++) {
    const x = (c - c0 - half) / Math.max(1, half);
    const top = base - Math.round(height * Math.sqrt(Math.max(0, 1 - x * x)));
    for (let r = top; r <= base; r++) {
      const n = noise(c, r);
      stamp.add(
        c,
        r,
        r === top ? (n > 0.5 ? 'o' : '_') : n > 0.8 ? '$' : n > 0.6 ? 'o' : n > 0.4 ? '*' : '.',
        GOLD,
        0.3 + 0.2 * ((base - r) / Math.max(1, height)),
      );
      if (random() < 0.05) glints.push([c, r, random() * 6.283]);
    }
  }
  return {
    draw(grid, t) {
      for (const [c, r, phase] of glints) {
        const s = Math.sin(t * 0.8 + phase);
        if (s > 0.85) grid.star(c, r, '+', rgb(255, 245, 200), 0.5 * s);
      }
      glowAt(grid, (c0 + c1) / 2, base, Math.max(30, (c1 - c0) * 4.3), GOLD, 0.12);
    },
  };
}

const DRAGON = [
  '        _/\\/\\/\\_',
  '   ___ /  ~ ~ ~ \\______',
  ' <(- -)>_ ~ ~ ~ ~ ~ ~  \\~~~~.',
  "   `--' \\_/\\_/\\_/\\_/\\__/  ,-'",
  "          ^^    ^^     `~'",
];
export const DRAGON_WIDTH = 30;

/** A dragon asleep with its top left at (col, row): its back rises and falls, and "z"s drift up from its nose. */
export function sleepingDragon(col: number, row: number, colour: Rgb = rgb(150, 190, 120)): Part {
  return {
    draw(grid, t) {
      const breath = Math.sin(t * 0.9);
      DRAGON.forEach((line, i) => {
        const lift = i < 2 && breath > 0.2 ? -1 : 0;
        plotText(grid, col, row + i + lift, line, colour, 0.36 + (i === 2 ? 0.06 : 0));
      });
      for (let k = 0; k < 3; k++) {
        const age = (t * 0.3 + k / 3) % 1;
        plot(grid, col + 2 - age * 3, row + 1 - age * 4, age > 0.5 ? 'Z' : 'z', rgb(200, 210, 230), 0.35 * (1 - age));
      }
    },
  };
}

/** Smoke rising from (col, row) and drifting with the wind. */
export function smoke(col: number, row: number, rise = 6, drift = 3, colour: Rgb = rgb(170, 170, 180)): Part {
  return {
    draw(grid, t) {
      for (let k = 0; k < 7; k++) {
        const age = (t * 0.3 + k / 7) % 1;
        const c = col + age * drift + Math.sin(t * 1.3 + k * 2) * 0.6;
        plot(grid, c, row - age * rise, age < 0.3 ? 'o' : age < 0.65 ? '~' : '.', colour, 0.3 * (1 - age));
      }
    },
  };
}

const FLAME = rgb(255, 150, 60);

/** A fire `width` wide on `row`: flickering flames, sparks and a glow. */
export function fire(col: number, row: number, width: number, colour: Rgb = FLAME, glow = 1): Part {
  return {
    draw(grid, t) {
      const flick = Math.floor(t * 9);
      for (let c = 0; c < width; c++) {
        const n = noise(col + c, flick);
        plot(grid, col + c, row, n > 0.5 ? '^' : '*', colour, 0.5);
        if (n > 0.35) plot(grid, col + c, row - 1, n > 0.7 ? '"' : "'", colour, 0.35);
      }
      const spark = (t * 0.8) % 1;
      plot(grid, col + width / 2 + Math.sin(t * 3) * width * 0.4, row - 2 - spark * 3, '.', rgb(255, 210, 140), 0.4 * (1 - spark));
      glowAt(grid, col + width / 2, row, (26 + width * 6) * glow * (0.9 + 0.1 * Math.sin(t * 11)), colour, 0.24);
    },
  };
}
