// The colour tables: how each time of day, weather and dream tints the sky and the characters.
import { rgb, type Rgb } from './grid';
import type { TimeOfDay, Weather } from './scene';

export type Dream = 'none' | 'blood' | 'golden' | 'fever' | 'lucent' | 'wild' | 'blackout' | 'hunger';
export const DREAMS: readonly Dream[] = ['none', 'blood', 'golden', 'fever', 'lucent', 'wild', 'blackout', 'hunger'];
export const TIMES: readonly TimeOfDay[] = ['dawn', 'day', 'dusk', 'night'];
export const WEATHERS: readonly Weather[] = ['clear', 'cloudy', 'rain', 'storm', 'snow'];

/** Severity by dream strength 0 to 4. */
export const SEVERITIES: readonly number[] = [0.35, 0.55, 0.75, 0.9, 1];

export interface TimeLook {
  /** Top, middle and bottom of the sky; none at night. */
  sky: readonly [Rgb, Rgb, Rgb] | null;
  tint: Rgb;
  tk: number;
  mul: number;
  stars: number;
  sk: number;
  beams: number;
}

export const TIME_LOOKS: Readonly<Record<TimeOfDay, TimeLook>> = {
  dawn: {
    sky: [rgb(12, 15, 32), rgb(18, 20, 40), rgb(70, 46, 58)],
    tint: rgb(255, 205, 185),
    tk: 0.2,
    mul: 1.4,
    stars: 0.25,
    sk: 0.92,
    beams: 0.7,
  },
  day: {
    sky: [rgb(13, 19, 38), rgb(17, 25, 46), rgb(24, 32, 54)],
    tint: rgb(255, 224, 170),
    tk: 0.2,
    mul: 1.55,
    stars: 0,
    sk: 0.9,
    beams: 1,
  },
  dusk: {
    sky: [rgb(12, 12, 30), rgb(20, 16, 36), rgb(84, 42, 34)],
    tint: rgb(255, 180, 120),
    tk: 0.24,
    mul: 1.4,
    stars: 0.35,
    sk: 0.92,
    beams: 0.7,
  },
  night: { sky: null, tint: 0, tk: 0, mul: 1, stars: 1, sk: 0, beams: 0 },
};

export const WEATHER_LOOKS: Readonly<Record<Weather, { grey: number; dark: number }>> = {
  clear: { grey: 0, dark: 0 },
  cloudy: { grey: 0.35, dark: 0.12 },
  rain: { grey: 0.5, dark: 0.22 },
  storm: { grey: 0.6, dark: 0.32 },
  snow: { grey: 0.5, dark: -0.05 },
};

type Tinted = Exclude<Dream, 'none'>;

export const DREAM_SKY_TINTS: Readonly<Record<Tinted, { colour: Rgb; strength: number }>> = {
  blood: { colour: rgb(34, 6, 12), strength: 0.4 },
  golden: { colour: rgb(58, 40, 12), strength: 0.3 },
  fever: { colour: rgb(18, 28, 12), strength: 0.2 },
  lucent: { colour: rgb(24, 28, 44), strength: 0.3 },
  wild: { colour: rgb(26, 10, 36), strength: 0.32 },
  blackout: { colour: rgb(2, 2, 4), strength: 0.6 },
  hunger: { colour: rgb(30, 20, 12), strength: 0.25 },
};

/** A glyph tint's colour: fixed, or cycling by time and column. */
export type GlyphColour = Rgb | 'fever' | 'wild';

export const DREAM_GLYPH_TINTS: Readonly<Record<Tinted, { colour: GlyphColour; strength: number; brightness: number }>> = {
  blood: { colour: rgb(235, 70, 80), strength: 0.32, brightness: 1 },
  golden: { colour: rgb(255, 215, 120), strength: 0.28, brightness: 1.1 },
  fever: { colour: 'fever', strength: 0.32, brightness: 1 },
  lucent: { colour: rgb(230, 236, 250), strength: 0.25, brightness: 1.2 },
  wild: { colour: 'wild', strength: 0.32, brightness: 1.05 },
  blackout: { colour: rgb(120, 120, 130), strength: 0.2, brightness: 0.5 },
  hunger: { colour: rgb(205, 180, 125), strength: 0.25, brightness: 0.9 },
};

const FEVER_COLOURS: readonly Rgb[] = [rgb(175, 255, 0), rgb(255, 135, 175), rgb(0, 215, 175), rgb(240, 213, 140)];
const WILD_COLOURS: readonly Rgb[] = [rgb(255, 79, 208), rgb(200, 110, 255), rgb(147, 219, 224)];

export const red = (c: Rgb): number => (c >> 16) & 255;
export const green = (c: Rgb): number => (c >> 8) & 255;
export const blue = (c: Rgb): number => c & 255;

/** Mixes two colours by k (0: a, 1: b), as floats, unclamped. */
export function mix(a: Rgb, b: Rgb, k: number): [number, number, number] {
  return [red(a) + (red(b) - red(a)) * k, green(a) + (green(b) - green(a)) * k, blue(a) + (blue(b) - blue(a)) * k];
}

export function clampRgb(r: number, g: number, b: number): Rgb {
  const c = (v: number) => Math.max(0, Math.min(255, Math.round(v)));
  return rgb(c(r), c(g), c(b));
}

/** Fever's colour, smoothly through its four, by seconds and column. */
export function feverColour(seconds: number, col: number): Rgb {
  const at = (((seconds * 0.25 + col * 0.04) % 4) + 4) % 4;
  const i = Math.floor(at);
  const [r, g, b] = mix(FEVER_COLOURS[i], FEVER_COLOURS[(i + 1) % 4], at - i);
  return clampRgb(r, g, b);
}

/** Wild's colour, one of three in steps by column and seconds. */
export function wildColour(seconds: number, col: number): Rgb {
  return WILD_COLOURS[((Math.floor(col / 5 + seconds * 0.6) % 3) + 3) % 3];
}

/** "#rrggbb" as a packed colour; anything else is black. */
export function hexRgb(hex: string): Rgb {
  const value = /^#([0-9a-f]{6})$/i.exec(hex);
  return value ? parseInt(value[1], 16) : 0;
}
