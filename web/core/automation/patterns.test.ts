import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import type { MatchMode } from './match-mode';
import { MATCH_MODES } from './match-mode';
import { PATTERN_CACHE_LIMIT, PatternCache, compilePattern, matchPattern, matchRule } from './patterns';

function countingCache() {
  const sources: string[] = [];
  const cache = new PatternCache((source) => {
    sources.push(source);
    return new RegExp(source, 'i');
  });
  return { cache, sources };
}

describe('compilePattern', () => {
  it.each<[MatchMode, string, string]>([
    ['contains', 'a.b', 'a\\.b'],
    ['contains', '50% off', '50% off'],
    ['contains', '[x]*(y)?{2}|^$\\', '\\[x\\]\\*\\(y\\)\\?\\{2\\}\\|\\^\\$\\\\'],
    ['exact', 'k %1', '^k (.*)$'],
    ['start', '%2 hits %1', '^(.*?) hits (.*)'],
    ['contains', "%1 tells you '%2'", "(?<=^|[\\n\\r\\u2028\\u2029])(.*?) tells you '(.*?)'"],
    ['contains', 'a %1', 'a (.*)'],
    ['contains', '%0 and %%1', '%0 and %(.*)'],
    ['exact', '%1%2', '^(.*?)(.*)$'],
    ['regex', '^(\\w+) says', '^(\\w+) says'],
  ])('%s %s compiles to %s', (mode, pattern, source) => {
    const { cache, sources } = countingCache();
    expect(cache.compile(pattern, mode)?.source).toBe(new RegExp(source).source);
    expect(sources).toEqual([source]);
  });

  it.each([
    'Bob tells you hi',
    'x tells you tells you',
    'no one speaks',
    'first\nBob tells you hi',
    'a tells you\rb tells you',
    'one\u2028two tells you',
    'one\r\n',
  ])('matches a leading wildcard in %j where a plain search for it would', (text) => {
    const plain = /(.*?) tells you/i.exec(text);
    const found = matchPattern(text, '%1 tells you', 'contains');
    expect(found && [found.start, found.end, ...found.groups]).toEqual(plain && [plain.index, plain.index + plain[0].length, ...plain]);
  });

  it('compiles case-insensitively only, so anchors hold at the ends of the text', () => {
    expect(compilePattern('^a$', 'regex')?.flags).toBe('i');
    expect(compilePattern('k %1', 'exact')?.flags).toBe('i');
  });

  it.each<[string, MatchMode]>([
    ['(', 'regex'],
    ['(\\d+)+', 'regex'],
    ['[z-a]', 'regex'],
  ])('gives null for %s in mode %s', (pattern, mode) => {
    expect(compilePattern(pattern, mode)).toBeNull();
  });

  it('takes a runaway or invalid text literally outside mode regex', () => {
    expect(compilePattern('(\\d+)+', 'contains')?.test('x (\\d+)+ y')).toBe(true);
    expect(compilePattern('(', 'exact')?.test('(')).toBe(true);
  });

  it('judges a bad pattern once and keeps the failure', () => {
    const { cache, sources } = countingCache();
    expect(cache.compile('(', 'regex')).toBeNull();
    expect(cache.compile('(', 'regex')).toBeNull();
    expect(sources).toEqual(['(']);
  });

  it('never asks the compiler for a runaway regex', () => {
    const { cache, sources } = countingCache();
    expect(cache.compile('(a+)+', 'regex')).toBeNull();
    expect(cache.compile('(a+)+', 'regex')).toBeNull();
    expect(sources).toEqual([]);
    expect(cache.size).toBe(1);
  });

  it('keeps modes apart', () => {
    const { cache, sources } = countingCache();
    cache.compile('a.b', 'contains');
    cache.compile('a.b', 'regex');
    cache.compile('a.b', 'contains');
    expect(sources).toEqual(['a\\.b', 'a.b']);
  });

  it('empties a cache past its limit before storing a new entry', () => {
    const { cache, sources } = countingCache();
    for (let i = 0; i <= PATTERN_CACHE_LIMIT; i++) cache.compile(`p${i}`, 'contains');
    expect(cache.size).toBe(PATTERN_CACHE_LIMIT + 1);
    cache.compile('p0', 'contains');
    expect(sources).toHaveLength(PATTERN_CACHE_LIMIT + 1);
    cache.compile('one more', 'contains');
    expect(cache.size).toBe(1);
    cache.compile('p0', 'contains');
    expect(sources).toHaveLength(PATTERN_CACHE_LIMIT + 3);
  });

  it('gives the same expression for the same pattern', () => {
    expect(compilePattern('orc', 'contains')).toBe(compilePattern('orc', 'contains'));
  });
});

describe('matchPattern', () => {
  it.each<[string, string, MatchMode, { start: number; end: number; groups: string[] } | null]>([
    ['50% off', '50% off', 'contains', { start: 0, end: 7, groups: ['50% off'] }],
    ['axb', 'a.b', 'contains', null],
    ['k orc', 'k %1', 'exact', { start: 0, end: 5, groups: ['k orc', 'orc'] }],
    ['k', 'k %1', 'exact', null],
    ['xk orc', 'k %1', 'exact', null],
    ['xk orc', 'k %1', 'start', null],
    ['xk orc', 'k %1', 'contains', { start: 1, end: 6, groups: ['k orc', 'orc'] }],
    ['K ORC', 'k %1', 'start', { start: 0, end: 5, groups: ['K ORC', 'ORC'] }],
    [
      "Bob tells you 'hi there'.",
      "%1 tells you '%2'",
      'contains',
      { start: 0, end: 24, groups: ["Bob tells you 'hi there'", 'Bob', 'hi there'] },
    ],
    ['the orc hits you', '%2 hits %1', 'start', { start: 0, end: 16, groups: ['the orc hits you', 'the orc', 'you'] }],
    ['YOU HAVE 12 gold', 'you have (\\d+) gold', 'regex', { start: 0, end: 16, groups: ['YOU HAVE 12 gold', '12'] }],
    ['ab', 'a(x)?(b)', 'regex', { start: 0, end: 2, groups: ['ab', '', 'b'] }],
    ['abc', 'x*', 'regex', { start: 0, end: 0, groups: [''] }],
    ['one\ntwo', '^two', 'regex', null],
    ['😀 hi', 'hi', 'contains', { start: 3, end: 5, groups: ['hi'] }],
    ['anything', '', 'contains', null],
    ['anything', '', 'regex', null],
    ['(', '(', 'regex', null],
    ['aaaa', '(a+)+', 'regex', null],
  ])('%j against %j (%s)', (text, pattern, mode, expected) => {
    expect(matchPattern(text, pattern, mode)).toEqual(expected);
  });

  it('keeps no state between searches', () => {
    expect(matchPattern('orc orc', 'orc', 'contains')?.start).toBe(0);
    expect(matchPattern('orc orc', 'orc', 'contains')?.start).toBe(0);
  });

  it('answers for any text and pattern in every mode', () => {
    fc.assert(
      fc.property(fc.string(), fc.string({ maxLength: 12 }), fc.constantFrom(...MATCH_MODES), (text, pattern, mode) => {
        const found = matchPattern(text, pattern, mode);
        if (found !== null) expect(text.slice(found.start, found.end)).toBe(found.groups[0]);
      }),
    );
  });
});

describe('matchRule', () => {
  it('follows a rule whose pattern or mode changes', () => {
    const rule = { pattern: 'a.c', match: 'contains' as MatchMode };
    expect(matchRule('abc', rule)).toBeNull();
    rule.match = 'regex';
    expect(matchRule('abc', rule)?.groups).toEqual(['abc']);
    rule.pattern = 'b';
    expect(matchRule('abc', rule)).toEqual({ start: 1, end: 2, groups: ['b'] });
    rule.pattern = '';
    expect(matchRule('abc', rule)).toBeNull();
  });

  it.each<[string, MatchMode]>([
    ['', 'regex'],
    ['(', 'regex'],
    ['(x|[a-z])+', 'regex'],
  ])('never matches with %j in mode %s', (pattern, match) => {
    expect(matchRule('x', { pattern, match })).toBeNull();
  });
});
