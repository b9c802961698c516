// What the output view and its tab say to each other.

/** "mud": a finished game line; "echo": a line closed by a command echo; "system": system, error and script lines. */
export type LineKind = 'mud' | 'echo' | 'system';

/** The current match, 1-based, and how many there are; both 0 when there is none. */
export interface FindResult {
  index: number;
  total: number;
}

export interface TerminalMeasure {
  cols: number;
  rows: number;
  charW: number;
}
