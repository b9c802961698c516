import { describe, expect, it } from 'vitest';
import { lineGrams, mayMatch, regexLiterals, requiredGrams } from './line-grams';
import type { MatchMode } from './match-mode';
import { matchRule } from './patterns';

describe('regexLiterals', () => {
  it.each<[string, string[]]>([
    ['orc arrives', ['orc arrives']],
    ['^(\\w+) tells you (.*)$', [' tells you ']],
    ['colou?r', ['colo', 'r']],
    ['ab*c', ['a', 'c']],
    ['ab+c', ['ab', 'c']],
    ['ab{0,2}c', ['a', 'c']],
    ['ab{2}cd', ['a', 'cd']],
    ['a{x', ['x']],
    ['orc|troll', []],
    ['(orc|troll) arrives', [' arrives']],
    ['\\.\\d+ gold\\.', ['.', ' gold.']],
    ['\\bhp\\b', ['hp']],
    ['\\x41BC', ['BC']],
    ['\\u0041BC', ['BC']],
    ['(a)\\1 there', [' there']],
    ['(?<who>\\w+)\\k<who> said', [' said']],
    ['[)|(]+ left', [' left']],
    ['(?<=foo)bar(?!baz)', ['bar']],
    ['\\(paren\\)?', ['(paren']],
    ['a.c', ['a', 'c']],
  ])('%j needs %j', (pattern, literals) => {
    expect(regexLiterals(pattern)).toEqual(literals);
  });
});

/** A small seeded random source, so a failure repeats. */
function seeded(seed: number): (n: number) => number {
  return (n) => {
    seed = (Math.imul(seed, 1_103_515_245) + 12_345) >>> 0;
    return (seed >>> 8) % n;
  };
}

describe('the line test', () => {
  // Characters whose case folding differs between upper and lower casing, or grows a character.
  const alphabet = ['a', 'B', 'b', 'ς', 'σ', 'Σ', 'µ', 'μ', 'ß', 'SS', 'K', 'k', 'İ', 'ı', 'i', 'é', 'É', ' ', '.', '%', '1'];

  it.each<[string, MatchMode]>([
    ['ab', 'contains'],
    ['σb %1 k', 'contains'],
    ['µa', 'start'],
    ['%1 ß %2', 'exact'],
    ['İ%1é', 'contains'],
    ['ı.', 'contains'],
    ['(σ|b)k? ab', 'regex'],
    ['^a\\.b+ é', 'regex'],
    ['ssk', 'contains'],
  ])('never rules out a line that %j (%s) matches', (pattern, match) => {
    const pick = seeded(pattern.length * 7919);
    const rule = { pattern, match };
    for (let i = 0; i < 3000; i++) {
      const text =
        Array.from({ length: 2 + pick(10) }, () => alphabet[pick(alphabet.length)]).join('') +
        (i % 3 === 0 ? pattern.replace(/%\d/g, 'x') : '');
      expect(matchRule(text, rule, lineGrams(text)), text).toEqual(matchRule(text, rule));
    }
  });

  it.each<[string, MatchMode, string, boolean]>([
    ['rule12 %1', 'contains', 'The rule120 stands.', false],
    ['rule12 %1', 'contains', 'The RULE12 stands.', true],
    ['%1 tells you', 'contains', 'Ann says hi', false],
    ['^\\w+ tells you', 'regex', 'Ann says hi', false],
    ['a|b', 'regex', 'xyz', true],
    ['%1', 'contains', '', true],
  ])('%j (%s) on %j may match: %j', (pattern, match, text, may) => {
    expect(mayMatch(lineGrams(text), requiredGrams(pattern, match))).toBe(may);
  });
});
