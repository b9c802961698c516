// The standard colours of the 256-colour palette above the sixteen, as CSS colour text.

const CUBE_LEVELS = [0, 95, 135, 175, 215, 255] as const;

/** rgb(r,g,b) of a 256-colour index of 16 to 255 (the 6×6×6 cube, then the greys). */
export function xtermRgb(index: number): string {
  if (index >= 232) {
    const grey = 8 + 10 * (index - 232);
    return `rgb(${grey},${grey},${grey})`;
  }
  const cube = index - 16;
  const red = CUBE_LEVELS[Math.floor(cube / 36)];
  const green = CUBE_LEVELS[Math.floor(cube / 6) % 6];
  const blue = CUBE_LEVELS[cube % 6];
  return `rgb(${red},${green},${blue})`;
}

/** The built-in game's 18 letters for 256-colour indexes. */
export const XTERM_LETTERS: Readonly<Record<string, number>> = {
  o: 208,
  O: 214,
  k: 32,
  K: 153,
  i: 62,
  I: 99,
  p: 132,
  P: 211,
  s: 161,
  S: 198,
  v: 134,
  V: 171,
  u: 94,
  U: 173,
  l: 106,
  L: 154,
  a: 43,
  A: 85,
};
