// The held text as a banner's rows of coloured characters, and the cuts the hold makes in it.
import type { StyledRun } from '../text/styles';
import { colourLetterOf } from './colour-letter';
import type { ScreenCell, ScreenRow } from './login-screen-types';

export function rowText(row: ScreenRow): string {
  return row.map(([char]) => char).join('');
}

export function isBlankRow(row: ScreenRow): boolean {
  return /^\s*$/.test(rowText(row));
}

/** Rows of [character, colour letter]; TABs become blanks, no trailing empty row, no leading blank rows. */
export function screenRows(runs: readonly StyledRun[]): ScreenRow[] {
  const rows: ScreenCell[][] = [[]];
  for (const run of runs) {
    const letter = colourLetterOf(run.style);
    for (const char of run.text) {
      if (char === '\n') rows.push([]);
      else rows[rows.length - 1].push([char === '\t' ? ' ' : char, letter]);
    }
  }
  if (rows.length > 1 && rows[rows.length - 1].length === 0) rows.pop();
  const first = rows.findIndex((row) => !isBlankRow(row));
  return first === -1 ? [] : rows.slice(first);
}

/** [the runs before the text offset, the runs from it]; a run the offset falls inside is cut in two. */
export function splitRuns(runs: readonly StyledRun[], offset: number): [StyledRun[], StyledRun[]] {
  const before: StyledRun[] = [];
  const after: StyledRun[] = [];
  let at = 0;
  for (const run of runs) {
    const end = at + run.text.length;
    if (end <= offset) before.push(run);
    else if (at >= offset) after.push(run);
    else {
      before.push({ text: run.text.slice(0, offset - at), style: run.style });
      after.push({ text: run.text.slice(offset - at), style: run.style });
    }
    at = end;
  }
  return [before, after];
}

/** The offset of the start of the line holding the pattern's first match at or after `from`, or -1. */
export function lineStartOf(text: string, pattern: RegExp, from = 0): number {
  const search = new RegExp(pattern.source, pattern.flags.replace('g', '') + 'g');
  search.lastIndex = from;
  const found = search.exec(text);
  return found === null ? -1 : text.lastIndexOf('\n', found.index - 1) + 1;
}
