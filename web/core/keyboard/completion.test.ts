import { describe, expect, it } from 'vitest';
import { completeWord, type CompletionCycle } from './completion';

const words = (prefix: string) => ['sword', 'swamp', 'swift'].filter((word) => word.startsWith(prefix.toLowerCase()) && word !== prefix);

/** Presses Tab (or Shift+Tab) again and again and lists the texts. */
function presses(text: string, caret: number, steps: (1 | -1)[]): string[] {
  let cycle: CompletionCycle | null = null;
  const seen: string[] = [];
  for (const step of steps) {
    const done = completeWord(text, caret, cycle, step, words);
    if (!done) return [...seen, 'none'];
    ({ text, caret, cycle } = done);
    seen.push(`${text.slice(0, caret)}|${text.slice(caret)}`);
  }
  return seen;
}

describe('completeWord', () => {
  it.each([
    {
      case: 'Tab cycles and comes back to the typed word',
      text: 'get sw',
      caret: 6,
      steps: [1, 1, 1, 1, 1],
      seen: ['get sword|', 'get swamp|', 'get swift|', 'get sw|', 'get sword|'],
    },
    { case: 'Shift+Tab goes backwards from the last completion', text: 'sw', caret: 2, steps: [-1, -1], seen: ['swift|', 'swamp|'] },
    {
      case: 'the text after the caret stays',
      text: 'get sw from bag',
      caret: 6,
      steps: [1, 1],
      seen: ['get sword| from bag', 'get swamp| from bag'],
    },
    { case: 'nothing before the caret but a blank', text: 'get ', caret: 4, steps: [1], seen: ['none'] },
    { case: 'a word without completions', text: 'xyz', caret: 3, steps: [1], seen: ['none'] },
    { case: 'the word ends at the caret, not at the end', text: 'swxx', caret: 2, steps: [1], seen: ['sword|xx'] },
  ] as const)('$case', ({ text, caret, steps, seen }) => {
    expect(presses(text, caret, [...steps])).toEqual(seen);
  });

  it('asks for completions of the typed word as typed', () => {
    const asked: string[] = [];
    completeWord('say Sw', 6, null, 1, (prefix) => (asked.push(prefix), ['Sword']));
    expect(asked).toEqual(['Sw']);
  });
});
