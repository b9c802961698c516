// Turns one connection's decoded text into styled runs: text kept, control characters dropped,
// escape sequences removed, SGR sequences applied to the current style.
import { applySgrParams } from './sgr';
import { sharedStyle } from './style-key';
import { defaultStyle, type StyledRun, type TextStyle } from './styles';

const ESC = 0x1b;
const BEL = 0x07;
const LF = 0x0a;
const TAB = 0x09;
const CSI_OPEN = 0x5b; // "["
const OSC_OPEN = 0x5d; // "]"
const BACKSLASH = 0x5c;
const SGR_FINAL = 0x6d; // "m"

/** An unfinished escape is carried to the next piece only while it is shorter than this. */
export const MAX_PENDING_ESCAPE = 64;

/** Index just after the escape sequence that starts at `at`, or -1 when it is unfinished. */
function escapeEnd(text: string, at: number): number {
  const length = text.length;
  if (at + 1 >= length) return -1;
  const kind = text.charCodeAt(at + 1);
  if (kind === CSI_OPEN) {
    for (let i = at + 2; i < length; i++) {
      const c = text.charCodeAt(i);
      // The first character outside parameters and intermediates ends it, whatever it is.
      if (c < 0x20 || c > 0x3f) return i + 1;
    }
    return -1;
  }
  if (kind === OSC_OPEN) {
    for (let i = at + 2; i < length; i++) {
      const c = text.charCodeAt(i);
      if (c === BEL) return i + 1;
      if (c === ESC && text.charCodeAt(i + 1) === BACKSLASH) return i + 2;
    }
    return -1;
  }
  return at + 2;
}

export class AnsiParser {
  /** The current style; it carries over from one piece of text to the next. */
  style: TextStyle = defaultStyle();
  /** An unfinished escape held back from the previous piece. */
  pending = '';

  /** The runs of one piece of text, in order. Never throws. */
  feed(text: string): StyledRun[] {
    const input = this.pending === '' ? text : this.pending + text;
    this.pending = '';
    const runs: StyledRun[] = [];
    const length = input.length;
    let run = '';
    let start = 0;
    let i = 0;
    while (i < length) {
      const c = input.charCodeAt(i);
      if (c >= 0x20 || c === LF || c === TAB) {
        i++;
        continue;
      }
      if (i > start) run += input.slice(start, i);
      if (c !== ESC) {
        start = ++i;
        continue;
      }
      const end = escapeEnd(input, i);
      if (end < 0) {
        if (length - i < MAX_PENDING_ESCAPE) this.pending = input.slice(i);
        start = length;
        break;
      }
      if (input.charCodeAt(i + 1) === CSI_OPEN && input.charCodeAt(end - 1) === SGR_FINAL) {
        if (run !== '') {
          runs.push({ text: run, style: sharedStyle(this.style) });
          run = '';
        }
        applySgrParams(this.style, input, i + 2, end - 1);
      }
      i = start = end;
    }
    if (start < length) run += input.slice(start);
    if (run !== '') runs.push({ text: run, style: sharedStyle(this.style) });
    return runs;
  }

  /** Applies one SGR parameter text to the current style. */
  applySgr(params: string): void {
    applySgrParams(this.style, params);
  }

  /** Default style, nothing pending. */
  reset(): void {
    this.style = defaultStyle();
    this.pending = '';
  }
}
