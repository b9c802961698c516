import { describe, expect, it } from 'vitest';
import { keepsSpaces } from './line-markup';

describe('keepsSpaces', () => {
  it('tells the parts of a line whose white space would collapse from those whose would not', () => {
    const cases: [string, number, number, boolean][] = [
      ['a plain line', 0, 12, false],
      ['two  spaces', 0, 11, true],
      [' leading', 0, 8, true],
      ['trailing ', 0, 9, true],
      ['a\ttab', 0, 5, true],
      ['', 0, 0, false],
      // Parts of one line: the neighbours outside the part count.
      ['HP  120', 0, 3, true],
      ['HP  120', 3, 7, true],
      ['HP 120 / 140', 3, 7, false],
      ['end ', 0, 3, false],
      ['a\tb c', 2, 5, false],
    ];
    for (const [text, start, end, kept] of cases) expect(keepsSpaces(text, start, end), JSON.stringify([text, start, end])).toBe(kept);
  });
});
