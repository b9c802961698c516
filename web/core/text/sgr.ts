// SGR (Select Graphic Rendition) parameters applied to a text style.
import { defaultStyle, type AnsiColor, type TextStyle } from './styles';
import { toNumber } from '../values';

const CHANNEL_MAX = 255;
/** Underline styles 1-5 of the "4:n" sub-parameter (single, double, curly, dotted, dashed). */
const UNDERLINE_STYLE_MAX = 5;

// One parameter list, reused: a field's number (0 when empty, NaN when not a number), whether it
// was empty and whether a ":" (a sub-parameter) rather than a ";" came before it.
const values: number[] = [];
const empty: boolean[] = [];
const joined: boolean[] = [];

function readFields(params: string): number {
  let count = 0;
  let start = 0;
  for (let i = 0; i <= params.length; i++) {
    const c = i < params.length ? params.charCodeAt(i) : 0x3b;
    if (c !== 0x3b && c !== 0x3a) continue;
    values[count] = fieldValue(params, start, i);
    empty[count] = i === start;
    joined[count] = start > 0 && params.charCodeAt(start - 1) === 0x3a;
    count++;
    start = i + 1;
  }
  return count;
}

function fieldValue(params: string, from: number, to: number): number {
  let value = 0;
  for (let i = from; i < to; i++) {
    const digit = params.charCodeAt(i) - 0x30;
    if (digit < 0 || digit > 9) return toNumber(params.slice(from, to));
    value = value * 10 + digit;
  }
  return value;
}

/** A colour channel or palette index: not a finite number gives 0, the rest is cut to 0..255. */
function channel(value: number): number {
  if (!Number.isFinite(value) || value < 0) return 0;
  return value > CHANNEL_MAX ? CHANNEL_MAX : Math.trunc(value);
}

function rgb(at: number): AnsiColor {
  return { kind: 'rgb', value: channel(values[at]) * 65536 + channel(values[at + 1]) * 256 + channel(values[at + 2]) };
}

/** "38:2::R:G:B", the standard form whose colour-space field is left empty. */
function isColonRgb(at: number, count: number): boolean {
  return at + 5 < count && joined[at + 1] && joined[at + 2] && empty[at + 2] && joined[at + 3] && joined[at + 4] && joined[at + 5];
}

/** Applies one SGR parameter text (what stands between ESC "[" and "m") to `style`. */
export function applySgrParams(style: TextStyle, params: string): void {
  const count = params === '' ? 0 : readFields(params);
  if (count === 0) {
    Object.assign(style, defaultStyle());
    return;
  }
  for (let i = 0; i < count; i++) {
    const code = values[i];
    if (code === 38 || code === 48) {
      let color: AnsiColor;
      if (values[i + 1] === 5 && i + 2 < count) {
        color = { kind: 'palette', index: channel(values[i + 2]) };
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
    if (code === 4 && i + 1 < count && joined[i + 1] && !joined[i]) {
      const kind = values[i + 1];
      if (kind === 0) style.underline = false;
      else if (kind >= 1 && kind <= UNDERLINE_STYLE_MAX) style.underline = true;
      i += 1;
      continue;
    }
    applyCode(style, code);
  }
}

function applyCode(style: TextStyle, code: number): void {
  if (code >= 30 && code <= 37) style.fg = { kind: 'palette', index: code - 30 };
  else if (code >= 40 && code <= 47) style.bg = { kind: 'palette', index: code - 40 };
  else if (code >= 90 && code <= 97) style.fg = { kind: 'palette', index: code - 90 + 8 };
  else if (code >= 100 && code <= 107) style.bg = { kind: 'palette', index: code - 100 + 8 };
  else {
    switch (code) {
      case 0: Object.assign(style, defaultStyle()); break;
      case 1: style.bold = true; break;
      case 2: style.dim = true; break;
      case 3: style.italic = true; break;
      case 4: style.underline = true; break;
      case 7: style.inverse = true; break;
      case 22: style.bold = false; style.dim = false; break;
      case 23: style.italic = false; break;
      case 24: style.underline = false; break;
      case 27: style.inverse = false; break;
      case 39: style.fg = null; break;
      case 49: style.bg = null; break;
    }
  }
}
