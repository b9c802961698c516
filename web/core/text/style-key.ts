// A style as two small integers: a line kept as data holds numbers for its pieces rather than an
// object each, and a run finds its span template without a string made for it.
import { paletteColor, rgbColor, type AnsiColor, type TextStyle } from './styles';

/** Keys from here on are 0xRRGGBB values; below it, none (0) or a palette index plus one. */
const RGB_FROM = 257;
const FLAGS = 32;

function colorKey(color: AnsiColor | null): number {
  if (color === null) return 0;
  return color.kind === 'palette' ? color.index + 1 : RGB_FROM + color.value;
}

function colorOfKey(key: number): AnsiColor | null {
  if (key === 0) return null;
  return key < RGB_FROM ? paletteColor(key - 1) : rgbColor(key - RGB_FROM);
}

/** The foreground and the five flags; below 2^30, so a small integer to the engine. */
export function foreKey(style: TextStyle): number {
  const flags = +style.bold | (+style.dim << 1) | (+style.italic << 2) | (+style.underline << 3) | (+style.inverse << 4);
  return colorKey(style.fg) * FLAGS + flags;
}

export function backKey(style: TextStyle): number {
  return colorKey(style.bg);
}

/** The style the two keys were made from. */
export function keyedStyle(fore: number, back: number): TextStyle {
  const flags = fore % FLAGS;
  return {
    fg: colorOfKey(Math.floor(fore / FLAGS)),
    bg: colorOfKey(back),
    bold: (flags & 1) !== 0,
    dim: (flags & 2) !== 0,
    italic: (flags & 4) !== 0,
    underline: (flags & 8) !== 0,
    inverse: (flags & 16) !== 0,
  };
}

/** Values made from a style's two keys, each made once; past `limit` of them the cache starts again. */
export class ByStyleKeys<T> {
  private readonly byFore = new Map<number, Map<number, T>>();
  private size = 0;

  constructor(
    private readonly limit: number,
    private readonly make: (fore: number, back: number) => T,
  ) {}

  of(fore: number, back: number): T {
    let byBack = this.byFore.get(fore);
    const known = byBack?.get(back);
    if (known !== undefined) return known;
    if (this.size >= this.limit) {
      this.clear();
      byBack = undefined;
    }
    if (!byBack) {
      byBack = new Map();
      this.byFore.set(fore, byBack);
    }
    const made = this.make(fore, back);
    byBack.set(back, made);
    this.size++;
    return made;
  }

  clear(): void {
    this.byFore.clear();
    this.size = 0;
  }
}

/** Distinct run styles kept shared; true colour can make many, and the cache then starts again. */
const MAX_SHARED_STYLES = 1024;

const shared = new ByStyleKeys(MAX_SHARED_STYLES, (fore, back) => Object.freeze(keyedStyle(fore, back)));

/**
 * A frozen copy of the style, the same object for every run of that style: a flood's runs then
 * make no style object each.
 */
export function sharedStyle(style: TextStyle): TextStyle {
  return shared.of(foreKey(style), backKey(style));
}
