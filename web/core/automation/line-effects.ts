// What automation does to one finished game line: the records the engine computes and the tab
// and the painting apply.
import type { ActionItem, ActionSound } from './items';

/** Both offsets of a highlight that colours the whole line. */
export const WHOLE_LINE = -1;

/** A coloured range of the line text, or the whole line (`start` and `end` `WHOLE_LINE`). */
export interface HighlightSpan {
  start: number;
  end: number;
  /** Colour texts; "" = none. */
  fg: string;
  bg: string;
}

/** Text shown in place of a matched range, which is never empty. */
export interface TextSubstitution {
  start: number;
  end: number;
  text: string;
}

/** The commands of one matching action, at most 200. */
export interface ActionSend {
  actionId: string;
  commands: string[];
}

/** A matching Lua action to run, with its match groups. */
export interface LuaActionHit {
  action: ActionItem;
  matches: string[];
}

export interface LineEffects {
  /** A matching action hides the line. */
  gag: boolean;
  /** In painting order: the first in lookup and list order comes last, so it shows on top. */
  highlights: HighlightSpan[];
  /** Sorted by `start`, never overlapping. */
  substitutions: TextSubstitution[];
  sends: ActionSend[];
  sounds: ActionSound[];
  lua: LuaActionHit[];
  /** Patterns switched off as too slow while handling this line. */
  slow: string[];
  /** The pass was slow though no single rule was: many rules together take long on every line. */
  slowPass: boolean;
}

export function noEffects(slow: string[] = []): LineEffects {
  return { gag: false, highlights: [], substitutions: [], sends: [], sounds: [], lua: [], slow, slowPass: false };
}

/** Half-open ranges: two overlap when each starts before the other ends. */
export function overlapsTaken(taken: readonly TextSubstitution[], start: number, end: number): boolean {
  return taken.some((other) => start < other.end && other.start < end);
}

/** The line text as shown once the substitutions (sorted, never overlapping) are made. */
export function substitutedText(text: string, substitutions: readonly TextSubstitution[]): string {
  let shown = '';
  let at = 0;
  for (const { start, end, text: put } of substitutions) {
    shown += text.slice(at, start) + put;
    at = end;
  }
  return shown + text.slice(at);
}
