// One theme's effects on top of the lanterns, the same module for the narrow and the wide layout.
import type { BannerScreen } from '../banner-screen';

export interface ScreenEffect {
  /** Before the rows become elements: lifts cells of its own out of the rows. */
  lift?(): void;
  /** After the rows, lanterns and flames exist. */
  build?(): void;
  /** One frame: `ms` since the start, `dt` seconds since the last frame. */
  frame(ms: number, dt: number): void;
  /** The effect's particles are dropped when the screen stops. */
  drop?(): void;
}

export type EffectMaker = (screen: BannerScreen) => ScreenEffect;
