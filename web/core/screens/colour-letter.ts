// A character's colour in the built-in game's code of letters, from the style the ANSI parser gave it.
import type { TextStyle } from '../text/styles';
import type { ColourLetter } from './login-screen-types';
import { XTERM_LETTERS, xtermRgb } from './xterm-rgb';

const PLAIN = 'xrgybmcw';
const BRIGHT = 'DRGYBMCW';
const LETTER_OF_INDEX = new Map(Object.entries(XTERM_LETTERS).map(([letter, index]) => [index, letter]));

export function colourLetterOf(style: TextStyle): ColourLetter {
  const fg = style.fg;
  if (fg === null) return 'x';
  if (fg.kind === 'rgb') return `#${fg.value.toString(16).padStart(6, '0')}`;
  const index = fg.index;
  if (index < 8) return style.bold ? BRIGHT[index] : PLAIN[index];
  if (index < 16) return BRIGHT[index - 8];
  return LETTER_OF_INDEX.get(index) ?? xtermRgb(index);
}
