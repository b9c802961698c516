import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { isRunawayRegex } from './runaway';
import { PASSWORD_COMMAND_PATTERN, builtInLoginPatterns } from '../profiles/profiles';

describe('isRunawayRegex', () => {
  it.each([
    // Something inside the repeated group repeats.
    '(a+)+',
    '(\\.\\d+)*',
    '\\d+(\\.\\d+)*',
    '(a{2})+',
    '((ab)?)+',
    // Alternatives of the repeated group may begin alike.
    '(a|ab)*',
    '(a|)+',
    '(x|[a-z])+',
    '(\\w|\\s)+',
    '(?:foo|far)+',
    '(a|B|b)+',
  ])('refuses %s', (pattern) => {
    expect(isRunawayRegex(pattern)).toBe(true);
  });

  it.each(['(a|b)+', '(foo|bar)+', '(x|[0-9])+', '(ab)+', '((a|b)c)+', '(a+)?', '(a+){0,1}'])('accepts %s', (pattern) => {
    expect(isRunawayRegex(pattern)).toBe(false);
  });

  it.each([
    ['a lazy repeat', '(a+)+?'],
    ['an open braced repeat', '(?:a*){2,}'],
    ['a braced repeat with a long count', `(a+){${'0'.repeat(80)}2}`],
    ['a repeat inside a lookahead', '(?=(a+)+)b'],
    ['a named group', '(?<word>\\w+)*'],
    ['a group inside the repeated one with alike alternatives', '((a|a))+'],
    ['alike alternatives deeper in the repeated group', '(x(?:foo|far)y)+'],
    ['an anchor before the first atom', '(^a|a)+'],
    ['an anchor alone', '(a|$)+'],
    ['a word-boundary before the first atom', '(\\Bx|x)+'],
    ['a hex escape of the other letter', '(\\x61|a)+'],
    ['a unicode escape of the other letter', '(a|\\u0041)+'],
    ['a control escape of the other character', '(\\cJ|\n)+'],
    ['a back-reference', '(a)(\\1|a)+'],
    ['a named back-reference', '(?<ñ>a)(\\k<ñ>|a)+'],
    ['a repeat after an unnamed \\k<', '\\k<(a+)+'],
    ['a group that starts an alternative', '((?=a)a|a)+'],
    ['a class the engine closes at its first "]"', '[^](a+)+]'],
    ['inline modifiers', '(?i:a|a)+'],
    ['a class next to a dot', '([ab]|.)+'],
  ])('refuses %s: %s', (_, pattern) => {
    expect(isRunawayRegex(pattern)).toBe(true);
  });

  it.each([
    "^(\\w+) tells you '(.*)'$",
    'You have (\\d+) gold',
    '^(\\w+) (hits|misses) you',
    '^\\[(\\w+)\\] (.*)$',
    '(?<who>\\w+) says, "(.*)"',
    '(\\d+)/(\\d+)hp (\\d+)/(\\d+)mv',
    '(?:north|south|east|west)+',
    '(\\bfoo|\\bbar)+',
    '(x|\\d)+',
    '(\\x41|b)+',
    '\\(a+\\)+',
    '[(]a+[)]+',
    '(?<=hp: )\\d+',
    '(ab){2}',
    PASSWORD_COMMAND_PATTERN.source,
    ...Object.values(builtInLoginPatterns()),
  ])('accepts the ordinary %s', (pattern) => {
    expect(isRunawayRegex(pattern)).toBe(false);
  });

  it('answers for any text', () => {
    const pieces = fc.constantFrom(...'()|*+?{}[]^$\\.,:<>=!-ab1'.split(''), '(?', '(?<', '\\k<', '{2,}', '\\x6');
    fc.assert(
      fc.property(
        fc.oneof(
          fc.string(),
          fc.array(pieces).map((parts) => parts.join('')),
        ),
        (pattern) => {
          expect(typeof isRunawayRegex(pattern)).toBe('boolean');
        },
      ),
    );
  });
});
