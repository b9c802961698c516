// What a backdrop scene is and what its constructor is given. A scene draws its picture into a
// grid of cells every frame; the layer colours the cells for the time, weather and dream.
import type { Grid } from './grid';

export type TimeOfDay = 'dawn' | 'day' | 'dusk' | 'night';
export type Weather = 'clear' | 'cloudy' | 'rain' | 'storm' | 'snow';
export type TimeWeights = Record<TimeOfDay, number>;

/** A gradient stop: position 0..1 from the top, colour as "#rrggbb". */
export type GradientStop = readonly [at: number, colour: string];

/** The game's hour; `stamp` counts new hours since the layer started. */
export interface HourState {
  n: number;
  stamp: number;
  next: number;
}

export interface Scene {
  key: string;
  sky: readonly GradientStop[];
  /** The outdoor sky seen through the scene's window panels. */
  out?: readonly GradientStop[];
  /** Pins the look of the scene to a time of day ("late": between day and dusk) or a weather. */
  hold?: { t?: TimeOfDay | 'late'; x?: Weather };
  /** Strength of the scene's characters; 1 unless set. */
  gain?: number;
  /** Water that neither bubbles nor sways. */
  calm?: boolean;
  draw(grid: Grid, seconds: number, ms: number, dt: number): void;
}

/** What a scene constructor is given: the grid size at build time, the live time weights and hour, a seeded random source. */
export interface SceneEnv {
  readonly cols: number;
  readonly rows: number;
  readonly T: Readonly<TimeWeights>;
  readonly hour: Readonly<HourState>;
  readonly random: () => number;
}

export type SceneCtor = (env: SceneEnv) => Scene;

/** One cell of the art area, in CSS px. */
export const CELL_W = 7.2;
export const CELL_H = 13;
