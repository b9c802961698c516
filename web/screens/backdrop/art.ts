// The scene kit the layer builds scenes from: its constructors by key, the grid size and gain.
import { Grid } from './grid';
import { NightSky } from './night-sky';
import { seededRandom } from './noise';
import type { HourState, Scene, SceneCtor, TimeWeights } from './scene';
import { SCENE_CTORS } from './scenes';

export const BASE_CTORS: Readonly<Record<string, SceneCtor>> = { night: NightSky, ...SCENE_CTORS };

export interface SceneArt {
  setSize(cols: number, rows: number): void;
  setGain(gain: number): void;
  readonly Grid: typeof Grid;
  readonly ctors: Readonly<Record<string, SceneCtor>>;
  /** A new scene of that constructor (the night sky for an unknown one) for the current size. */
  make(ctor: string): Scene;
  /** A new grid of the current size and gain. */
  grid(): Grid;
}

/** Each scene gets its own seed from its constructor's key, so a place looks the same every visit. */
function seedOf(key: string): number {
  let hash = 2166136261;
  for (let i = 0; i < key.length; i += 1) hash = Math.imul(hash ^ key.charCodeAt(i), 16777619);
  return hash >>> 0;
}

export function createSceneArt(
  T: Readonly<TimeWeights>,
  hour: Readonly<HourState>,
  ctors: Readonly<Record<string, SceneCtor>> = BASE_CTORS,
): SceneArt {
  let cols = 0;
  let rows = 0;
  let gain = 1;
  return {
    setSize(c, r) {
      cols = c;
      rows = r;
    },
    setGain(g) {
      gain = g;
    },
    Grid,
    ctors,
    make(ctor) {
      const make = Object.hasOwn(ctors, ctor) ? ctors[ctor] : NightSky;
      return make({ cols, rows, T, hour, random: seededRandom(seedOf(ctor)) });
    },
    grid: () => new Grid(cols, rows, gain),
  };
}
