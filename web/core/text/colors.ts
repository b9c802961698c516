// WCAG contrast, readable colours against the theme, and the xterm 256-colour table.
// Colours are "#rrggbb" texts.

/** The least contrast ratio of adjusted text against the theme background. */
export const MIN_CONTRAST = 3.5;
/** Entries of the readable-colour cache; past this it is emptied before the next store. */
export const READABLE_CACHE_MAX = 4096;

const MIX_STEP = 0.1;
const CUBE_LEVELS = [0, 95, 135, 175, 215, 255];

type Rgb = [number, number, number];

function parseHex(color: string): Rgb {
  const value = parseInt(color.slice(1, 7), 16) || 0;
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

function hex2(channel: number): string {
  return channel.toString(16).padStart(2, '0');
}

export function rgbText(value: number): string {
  return '#' + (value & 0xffffff).toString(16).padStart(6, '0');
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance(color: string): number {
  const [r, g, b] = parseHex(color);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function contrastRatio(a: string, b: string): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** `a` mixed toward `b` by t, each channel rounded with halves upward. */
function mix(a: Rgb, b: Rgb, t: number): string {
  let text = '#';
  for (let i = 0; i < 3; i++) text += hex2(Math.round(a[i] + (b[i] - a[i]) * t));
  return text;
}

/** The colour itself when it is readable on `background`, else the first mix toward `foreground` that is. */
export function readableColor(color: string, background: string, foreground: string, minimum: number): string {
  if (contrastRatio(color, background) >= minimum) return color;
  const from = parseHex(color);
  const to = parseHex(foreground);
  // Adding the step (not i / 10) gives ten steps, the last just below 1.
  for (let t = MIX_STEP; t < 1; t += MIX_STEP) {
    const mixed = mix(from, to, t);
    if (contrastRatio(mixed, background) >= minimum) return mixed;
  }
  return foreground;
}

let themeBackground = '#0f1115';
let themeForeground = '#c9ccd3';
const readableCache = new Map<string, string>();

/** New theme colours empty the cache; true when they changed. */
export function setThemeColors(background: string, foreground: string): boolean {
  if (background === themeBackground && foreground === themeForeground) return false;
  themeBackground = background;
  themeForeground = foreground;
  readableCache.clear();
  return true;
}

export function readableOnTheme(color: string): string {
  const cached = readableCache.get(color);
  if (cached !== undefined) return cached;
  const readable = readableColor(color, themeBackground, themeForeground, MIN_CONTRAST);
  if (readableCache.size > READABLE_CACHE_MAX) readableCache.clear();
  readableCache.set(color, readable);
  return readable;
}

/** For tests: how many answers the cache holds. */
export function readableCacheSize(): number {
  return readableCache.size;
}

/** Colours 16..255: the 6×6×6 cube, then the grey ramp. */
export function xtermColor(index: number): string {
  if (index >= 232) return grey(8 + 10 * (index - 232));
  const i = index - 16;
  return '#' + hex2(CUBE_LEVELS[Math.floor(i / 36)]) + hex2(CUBE_LEVELS[Math.floor(i / 6) % 6]) + hex2(CUBE_LEVELS[i % 6]);
}

function grey(level: number): string {
  return '#' + hex2(level).repeat(3);
}
