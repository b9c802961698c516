// When each row of a login screen is revealed: faded in at a time, or typed in one character after
// another. Everything else (wire, lanterns, blank rows) shows from the start.
import type { ScreenRow, ScreenRows } from '../../core/screens/login-screen-types';

/** One row's reveal: a fade at `at` ms, or, with `step`, its character k at `at` + k × `step`. */
export interface RowReveal {
  row: number;
  at: number;
  step?: number;
}

export interface Reveal {
  rows: RowReveal[];
  /** When the prompt is drawn in. */
  promptAt: number;
}

/** How long a row's fade lasts, in ms. */
export const FADE_MS = 1100;

/** The characters a typed row types: up to its last non-blank one. */
export function typedLength(row: ScreenRow | undefined): number {
  return (row ?? [])
    .map(([char]) => char)
    .join('')
    .trimEnd().length;
}

/** The narrow screen's reveal. */
export function typingSchedule(name: string, screen: ScreenRows): Reveal {
  const rows: RowReveal[] = [];
  const lamplight = name === 'lamplight';
  const rowsOf = (kind: string) => screen.kinds.flatMap((k, row) => (k === kind ? [row] : []));
  rowsOf('logo').forEach((row, i) => rows.push({ row, at: 400 + 150 * i }));
  for (const row of rowsOf('crumb')) rows.push({ row, at: 850 });
  const typedKind = lamplight ? 'tag' : 'live';
  if (!lamplight) for (const row of [...rowsOf('banner'), ...rowsOf('tag')]) rows.push({ row, at: 1300 });
  const step = lamplight ? 40 : 26;
  let end = 1300 + (lamplight ? 0 : 500);
  for (const row of rowsOf(typedKind)) {
    rows.push({ row, at: end, step });
    end += typedLength(screen.rows[row]) * step + 250;
  }
  const credits = rowsOf('cred');
  credits.forEach((row, i) => rows.push({ row, at: end + 160 * i }));
  return { rows, promptAt: end + 160 * credits.length };
}

/** The wide screen's reveal, over its fixed rows. */
export function wideSchedule(screen: ScreenRows): Reveal {
  const rows: RowReveal[] = [];
  for (let row = 5; row <= 10; row++) if (row < screen.rows.length) rows.push({ row, at: 400 + 150 * (row - 5) });
  rows.push({ row: 11, at: 1400 }, { row: 12, at: 1900, step: 26 });
  const m = 1900 + 26 * typedLength(screen.rows[12]) + 300;
  rows.push({ row: 14, at: m }, { row: 15, at: m + 220 }, { row: 16, at: m + 440 });
  return { rows, promptAt: widePromptAt(screen) };
}

/** When the wide screen's prompt is drawn in. */
export function widePromptAt(screen: ScreenRows): number {
  return 1900 + 26 * typedLength(screen.rows[12]) + 300 + 900;
}
