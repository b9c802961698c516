// The blend weights of time of day, weather and dream, moved toward their targets each frame.
import { DREAMS, SEVERITIES, TIMES, WEATHERS, type Dream } from './looks';
import type { Scene, TimeOfDay, TimeWeights, Weather } from './scene';

export interface Weights {
  T: TimeWeights;
  X: Record<Weather, number>;
  DR: Record<Dream, number>;
  SS: number;
  tT: TimeOfDay;
  tX: Weather;
  tD: Dream;
  tS: number;
}

const one = <K extends string>(keys: readonly K[], on: K): Record<K, number> =>
  Object.fromEntries(keys.map((key) => [key, key === on ? 1 : 0])) as Record<K, number>;

export function startWeights(): Weights {
  return {
    T: one(TIMES, 'night'),
    X: one(WEATHERS, 'clear'),
    DR: one(DREAMS, 'none'),
    SS: 0.9,
    tT: 'night',
    tX: 'clear',
    tD: 'none',
    tS: 0.9,
  };
}

/** Dreams' severity by strength: rounded and clamped to 0..4, not a number counting as 0. */
export function severity(strength: number): number {
  const step = Number.isFinite(strength) ? Math.min(4, Math.max(0, Math.round(strength))) : 0;
  return SEVERITIES[step];
}

const snap = (value: number): number => (value < 0.001 ? 0 : value > 0.999 ? 1 : value);

function toward<K extends string>(weights: Record<K, number>, targets: Partial<Record<K, number>>, k: number): void {
  for (const key of Object.keys(weights) as K[]) {
    const target = targets[key] ?? 0;
    weights[key] = snap(weights[key] + (target - weights[key]) * k);
  }
}

/** The time-of-day aims: the scene's held look, else the game's; "late" is between day and dusk. */
function timeTargets(w: Weights, scene: Scene | null): Partial<TimeWeights> {
  const held = scene?.hold?.t;
  if (held === 'late') return { day: 0.55, dusk: 0.45 };
  return { [held ?? w.tT]: 1 };
}

/** One drawn frame's move, dt in seconds; `instant` sets every weight to its target. */
export function stepWeights(w: Weights, dt: number, scene: Scene | null, instant = false): void {
  const k = (span: number) => (instant ? 1 : Math.min(1, dt / span));
  toward(w.T, timeTargets(w, scene), k(1.6));
  toward(w.X, { [scene?.hold?.x ?? w.tX]: 1 }, k(1.6));
  toward(w.DR, { [w.tD]: 1 }, k(3));
  const ss = w.SS + (w.tS - w.SS) * k(2);
  w.SS = Math.abs(ss - w.tS) < 0.001 ? w.tS : ss;
}

/** A dream's effect strength. */
export const dreamEffect = (w: Weights, dream: Dream): number => w.DR[dream] * w.SS;

/** A dream shows while "none" has not taken over fully. */
export const dreamShows = (w: Weights): boolean => w.DR.none < 0.999;

export const isTime = (value: string): value is TimeOfDay => (TIMES as readonly string[]).includes(value);
export const isDream = (value: string): value is Dream => (DREAMS as readonly string[]).includes(value);
