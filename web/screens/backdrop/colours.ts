// The sky's colour at a height and a character's colour, both blended by the frame's weights.
// A frame asks for the same few colours thousands of times, so characters are memoised per frame.
import type { Rgb } from './grid';
import {
  DREAM_GLYPH_TINTS,
  DREAM_SKY_TINTS,
  TIME_LOOKS,
  WEATHER_LOOKS,
  blue,
  clampRgb,
  feverColour,
  green,
  hexRgb,
  mix,
  red,
  wildColour,
  type Dream,
} from './looks';
import type { GradientStop, TimeOfDay, Weather } from './scene';
import { dreamEffect, type Weights } from './weights';

const DAYLIT: readonly TimeOfDay[] = ['dawn', 'day', 'dusk'];
const WEATHER_KEYS: readonly Weather[] = ['cloudy', 'rain', 'storm', 'snow'];
const TINTED = Object.keys(DREAM_SKY_TINTS) as Exclude<Dream, 'none'>[];

/** The gradient's colour at y (0 top .. 1 bottom), as floats. */
function gradientAt(stops: readonly GradientStop[], y: number): [number, number, number] {
  if (stops.length === 0) return [0, 0, 0];
  let i = 0;
  while (i < stops.length - 1 && stops[i + 1][0] < y) i += 1;
  const [at, colour] = stops[i];
  const next = stops[Math.min(i + 1, stops.length - 1)];
  const span = next[0] - at;
  return mix(hexRgb(colour), hexRgb(next[1]), span > 0 ? Math.min(1, Math.max(0, (y - at) / span)) : 0);
}

function toward(c: [number, number, number], target: Rgb, k: number): void {
  c[0] += (red(target) - c[0]) * k;
  c[1] += (green(target) - c[1]) * k;
  c[2] += (blue(target) - c[2]) * k;
}

export function maskSky(w: Weights, stops: readonly GradientStop[], y: number, outdoors: boolean): Rgb {
  const c = gradientAt(stops, y);
  if (outdoors) {
    for (const time of DAYLIT) {
      const look = TIME_LOOKS[time];
      const weight = w.T[time];
      if (weight <= 0 || !look.sky) continue;
      const [top, middle, bottom] = look.sky;
      const [r, g, b] = y < 0.6 ? mix(top, middle, y / 0.6) : mix(middle, bottom, ((y - 0.6) / 0.4) ** 1.5);
      toward(c, clampRgb(r, g, b), look.sk * weight);
    }
    for (const weather of WEATHER_KEYS) {
      const weight = w.X[weather];
      if (weight <= 0) continue;
      const { grey, dark } = WEATHER_LOOKS[weather];
      const mean = (c[0] + c[1] + c[2]) / 3;
      const greyed = [c[0] + (mean + 6 - c[0]) * grey, c[1] + (mean + 6 - c[1]) * grey, c[2] + (mean + 10 - c[2]) * grey];
      for (let i = 0; i < 3; i += 1) c[i] += (greyed[i] * (1 - dark) - c[i]) * weight;
    }
  }
  for (const dream of TINTED) {
    const effect = dreamEffect(w, dream);
    if (effect <= 0) continue;
    const tint = DREAM_SKY_TINTS[dream];
    const low = dream === 'golden' ? Math.max(0, (y - 0.45) / 0.55) * 1.6 : 1;
    toward(c, tint.colour, Math.min(1, tint.strength * effect * low));
  }
  return clampRgb(c[0], c[1], c[2]);
}

/** A character's drawn colour and alpha factor. */
export interface CharLook {
  colour: Rgb;
  alpha: number;
}

/** `maskChar` for one frame: the weights and seconds are fixed, answers are memoised. */
export class CharMasks {
  private readonly memo = new Map<number, CharLook>();
  private perColumn = false;
  private seconds = 0;

  constructor(private readonly w: Weights) {}

  /** A new frame: forget the last frame's answers. */
  frame(seconds: number): void {
    this.memo.clear();
    this.seconds = seconds;
    this.perColumn = dreamEffect(this.w, 'fever') > 0 || dreamEffect(this.w, 'wild') > 0;
  }

  maskChar(colour: Rgb, star: boolean, col: number, outdoors: boolean): CharLook {
    const key = (this.perColumn ? col + 1 : 0) * 0x4000000 + colour * 4 + (star ? 2 : 0) + (outdoors ? 1 : 0);
    let look = this.memo.get(key);
    if (!look) {
      look = this.compute(colour, star, col, outdoors);
      this.memo.set(key, look);
    }
    return look;
  }

  private compute(colour: Rgb, star: boolean, col: number, outdoors: boolean): CharLook {
    const w = this.w;
    const c: [number, number, number] = [red(colour), green(colour), blue(colour)];
    let bright = 1;
    let stars = 1;
    if (outdoors) {
      for (const time of DAYLIT) {
        const look = TIME_LOOKS[time];
        const weight = w.T[time];
        if (weight <= 0) continue;
        toward(c, look.tint, look.tk * weight);
        bright *= 1 + (look.mul - 1) * weight;
        stars *= 1 - (1 - look.stars) * weight;
      }
      for (const weather of WEATHER_KEYS) {
        const weight = w.X[weather];
        if (weight <= 0) continue;
        bright *= 1 - WEATHER_LOOKS[weather].dark * 0.8 * weight;
        stars *= 1 - 0.9 * weight;
      }
    }
    for (const dream of TINTED) {
      const effect = dreamEffect(w, dream);
      if (effect <= 0) continue;
      const tint = DREAM_GLYPH_TINTS[dream];
      const tintColour =
        tint.colour === 'fever' ? feverColour(this.seconds, col) : tint.colour === 'wild' ? wildColour(this.seconds, col) : tint.colour;
      toward(c, tintColour, tint.strength * effect);
      bright *= 1 + (tint.brightness - 1) * effect;
      if (dream === 'lucent') stars += (1 - stars) * effect;
      if (dream === 'blackout') stars *= 1 - effect;
    }
    return { colour: clampRgb(c[0] * bright, c[1] * bright, c[2] * bright), alpha: star ? stars : 1 };
  }
}

/** Fill styles by colour, and the luma of each; both bounded. */
export const FILL_CACHE_LIMIT = 2048;
const fills = new Map<Rgb, string>();

export function fillStyle(colour: Rgb): string {
  let style = fills.get(colour);
  if (style === undefined) {
    if (fills.size >= FILL_CACHE_LIMIT) fills.clear();
    style = `rgb(${red(colour)},${green(colour)},${blue(colour)})`;
    fills.set(colour, style);
  }
  return style;
}
