// What every open-air scene shares: a night-blue sky with its stars and clouds, and the sky's
// timed events (a circling bird, a shooting star).
import { rgb, type Rgb } from '../grid';
import type { GradientStop, SceneEnv } from '../scene';
import type { Part } from './kit';
import { circlingBird, clouds, shootingStar, starField } from './sky';

export const NIGHT_SKY: readonly GradientStop[] = [
  [0, '#070a16'],
  [0.55, '#0d1430'],
  [1, '#18203a'],
];

export interface SkyOptions {
  /** Stars per hundred cells of the sky. */
  stars?: number;
  clouds?: number;
  bird?: boolean;
  shooting?: boolean;
  starColour?: Rgb;
}

/** The sky's parts over the rows above `horizon`. */
export function openSky(env: SceneEnv, horizon: number, o: SkyOptions = {}): Part[] {
  const { cols, random } = env;
  const h = Math.max(1, Math.round(horizon));
  const parts: Part[] = [starField(random, cols, h, ((o.stars ?? 2) * cols * h) / 100, o.starColour)];
  if (o.clouds ?? 3) parts.push(clouds(random, cols, 1, Math.max(1, h * 0.4), o.clouds ?? 3));
  if (o.bird ?? true)
    parts.push(circlingBird(random, [cols * (0.3 + 0.4 * random()), h * 0.45], [Math.max(2, cols * 0.12), Math.max(1, h * 0.15)]));
  if (o.shooting ?? true) parts.push(shootingStar(random, cols, env.rows));
  return parts;
}

export const GREEN = rgb(110, 150, 100);
export const ROCK = rgb(120, 125, 150);
