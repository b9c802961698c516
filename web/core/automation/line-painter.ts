// How a line's automation effects reach the displayed line. The painting is DOM work, done by the
// output view's side; the tab holds line elements as opaque values and calls it through this.
import type { LineEffects } from './line-effects';

/** The colours of a painted range; "" = none. */
export interface RangeColours {
  fg: string;
  bg: string;
}

/**
 * The only colours that go into a painted style: "#rrggbb" or a palette slot. Checked again when
 * painting, whoever built the colour (a saved highlight, a Lua line edit).
 */
const PAINT_COLOUR = /^(?:#[0-9a-fA-F]{6}|var\(--ansi-(?:1[0-5]|[0-9])\))$/;

/** The colour when it may be painted, else "" (no colour). */
export function paintColour(text: string): string {
  return PAINT_COLOUR.test(text) ? text : '';
}

export interface LinePainter {
  /** Paints highlights in list order, then substitutes from the last to the first. */
  applyLineEffects(line: unknown, effects: LineEffects): void;
  /** Wraps the text from `start` to `end` in a span of those colours. */
  wrapRange(line: unknown, start: number, end: number, colours: RangeColours): void;
  /** Puts `text` in place of the text from `start` to `end`; an empty or outside range changes nothing. */
  replaceRange(line: unknown, start: number, end: number, text: string): void;
  /** Puts `text` in at offset `at` (a Lua replace on the empty selection an earlier replace("") left). */
  insertText(line: unknown, at: number, text: string): void;
}
