import { describe, expect, it } from 'vitest';
import type { MatchMode } from './match-mode';
import { nearMiss, runCharacters, runTexts } from './probe-runs';

describe('the growing probe texts', () => {
  it.each<[string, MatchMode, string[], string]>([
    ['\\d+\\d+\\d+x', 'regex', ['1', 'x'], '\u0001'],
    ['(\\w+)\\s*(\\w+) tells you', 'regex', ['a', ' ', 't', 'e', 'l', 's', 'y', 'o'], ' tells yo\u0001'],
    // Letters and digits inside a class count as the pattern's own, as the fixed probes take them.
    ['[^a-z0-9]+!', 'regex', [' ', 'a', 'z', '0', '9'], '\u0001'],
    ['[xyz]+.', 'regex', ['x', 'a', 'y', 'z'], ''],
    ["%1 tells you '%2'", 'contains', ['a', ' ', 't', 'e', 'l', 's', 'y', 'o'], ' tells you \u0001'],
    ['k %1', 'exact', ['a', ' ', 'k'], 'k\u0001'],
    ['50% off', 'contains', ['5', '0', 'o', 'f'], '50% of\u0001'],
  ])('%s in mode %s runs %j and nearly matches %j', (pattern, mode, characters, miss) => {
    expect(runCharacters(pattern, mode)).toEqual(characters);
    expect(nearMiss(pattern, mode)).toBe(miss);
  });

  it('makes each run about as long as asked, and none holds the text the pattern needs', () => {
    for (const text of runTexts('(\\w+)\\s*(\\w+) tells you', 'regex')) {
      const made = text(1000);
      expect(made.length).toBeGreaterThanOrEqual(1000);
      expect(made.length).toBeLessThan(1030);
      // The literal text never whole, so the pattern can match none of them.
      expect(made.includes(' tells you')).toBe(false);
    }
  });
});
