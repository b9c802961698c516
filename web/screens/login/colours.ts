// The colours of the built-in game's colour letters on a login screen.
import type { ColourLetter } from '../../core/screens/login-screen-types';
import { XTERM_LETTERS, xtermRgb } from '../../core/screens/xterm-rgb';

const NAMED: Record<string, string> = {
  x: '#c9ccd3',
  w: '#c9ccd3',
  W: '#eef0f4',
  D: '#6c7280',
  r: '#d26a6a',
  R: '#ef8a8a',
  y: '#d6b56d',
  Y: '#f0d58c',
  g: '#7fb77e',
  G: '#a3d69a',
  b: '#6f9fd8',
  B: '#93bdf0',
  m: '#b58ad6',
  M: '#d3aef0',
  c: '#6fbcc4',
  C: '#93dbe0',
};

export const COLOUR_LETTERS: Readonly<Record<string, string>> = {
  ...NAMED,
  ...Object.fromEntries(Object.entries(XTERM_LETTERS).map(([letter, index]) => [letter, xtermRgb(index)])),
};

/** The colour of a letter; a "letter" longer than one character is itself a colour. */
export function colourOf(letter: ColourLetter): string {
  if (Object.hasOwn(COLOUR_LETTERS, letter)) return COLOUR_LETTERS[letter];
  return letter.length > 1 ? letter : COLOUR_LETTERS.x;
}
