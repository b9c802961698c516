// SGR (Select Graphic Rendition) parameters applied to a text style.
import { paletteColor, resetStyle, rgbColor, type AnsiColor, type TextStyle } from './styles';
import { toNumber } from '../values';

const CHANNEL_MAX = 255;
/** Underline styles 1-5 of the "4:n" sub-parameter (single, double, curly, dotted, dashed). */
const UNDERLINE_STYLE_MAX = 5;

// One parameter list, reused: each field's number (0 when empty, NaN when not a number) and its
// flags: empty, and joined (a ":" came before it, so it is a sub-parameter).
const values: number[] = [];
const flags: number[] = [];
const EMPTY = 1;
const JOINED = 2;
const SEMICOLON = 0x3b;
const COLON = 0x3a;

/** Splits text[from, to) at every ";" and ":" into the fields above; answers their count. */
function readFields(text: string, from: number, to: number): number {
  let count = 0;
  let start = from;
  let value = 0;
  let digitsOnly = true;
  let joined = 0;
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    const digit = c - 0x30;
    if (digit >= 0 && digit <= 9) {
      value = value * 10 + digit;
    } else if (c === SEMICOLON || c === COLON) {
      values[count] = digitsOnly ? value : toNumber(text.slice(start, i));
      flags[count++] = joined | (i === start ? EMPTY : 0);
      joined = c === COLON ? JOINED : 0;
      start = i + 1;
      value = 0;
      digitsOnly = true;
    } else {
      digitsOnly = false;
    }
  }
  values[count] = digitsOnly ? value : toNumber(text.slice(start, to));
  flags[count++] = joined | (to === start ? EMPTY : 0);
  return count;
}

/** A colour channel or palette index: not a finite number gives 0, the rest is cut to 0..255. */
function channel(value: number): number {
  if (!Number.isFinite(value) || value < 0) return 0;
  return value > CHANNEL_MAX ? CHANNEL_MAX : Math.trunc(value);
}

function rgb(at: number): AnsiColor {
  return rgbColor(channel(values[at]) * 65536 + channel(values[at + 1]) * 256 + channel(values[at + 2]));
}

/** "38:2::R:G:B", the standard form whose colour-space field is left empty. */
function isColonRgb(at: number, count: number): boolean {
  return (
    at + 5 < count &&
    (flags[at + 1] & JOINED) !== 0 &&
    flags[at + 2] === (JOINED | EMPTY) &&
    (flags[at + 3] & flags[at + 4] & flags[at + 5] & JOINED) !== 0
  );
}

/** Applies one SGR parameter text, text[from, to) (what stands between ESC "[" and "m"), to `style`. */
export function applySgrParams(style: TextStyle, text: string, from = 0, to = text.length): void {
  if (from >= to) {
    resetStyle(style);
    return;
  }
  const count = readFields(text, from, to);
  for (let i = 0; i < count; i++) {
    const code = values[i];
    if (code === 38 || code === 48) {
      let color: AnsiColor;
      if (values[i + 1] === 5 && i + 2 < count) {
        color = paletteColor(channel(values[i + 2]));
        i += 2;
      } else if (values[i + 1] === 2 && isColonRgb(i, count)) {
        color = rgb(i + 3);
        i += 5;
      } else if (values[i + 1] === 2 && i + 4 < count) {
        color = rgb(i + 2);
        i += 4;
      } else {
        return;
      }
      if (code === 38) style.fg = color;
      else style.bg = color;
      continue;
    }
    if (code === 4 && i + 1 < count && (flags[i + 1] & JOINED) !== 0 && (flags[i] & JOINED) === 0) {
      const kind = values[i + 1];
      if (kind === 0) style.underline = false;
      else if (Number.isInteger(kind) && kind >= 1 && kind <= UNDERLINE_STYLE_MAX) style.underline = true;
      i += 1;
      continue;
    }
    applyCode(style, code);
  }
}

function applyCode(style: TextStyle, code: number): void {
  // The table holds whole codes only: "31.5" is a number, and matches none.
  if (!Number.isInteger(code)) return;
  if (code >= 30 && code <= 37) style.fg = paletteColor(code - 30);
  else if (code >= 40 && code <= 47) style.bg = paletteColor(code - 40);
  else if (code >= 90 && code <= 97) style.fg = paletteColor(code - 90 + 8);
  else if (code >= 100 && code <= 107) style.bg = paletteColor(code - 100 + 8);
  else {
    switch (code) {
      case 0:
        resetStyle(style);
        break;
      case 1:
        style.bold = true;
        break;
      case 2:
        style.dim = true;
        break;
      case 3:
        style.italic = true;
        break;
      case 4:
        style.underline = true;
        break;
      case 7:
        style.inverse = true;
        break;
      case 22:
        style.bold = false;
        style.dim = false;
        break;
      case 23:
        style.italic = false;
        break;
      case 24:
        style.underline = false;
        break;
      case 27:
        style.inverse = false;
        break;
      case 39:
        style.fg = null;
        break;
      case 49:
        style.bg = null;
        break;
    }
  }
}
