import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { fillTemplate, parseSpeedwalk, splitCommands } from './commands';

describe('fillTemplate', () => {
  const variables: Record<string, string> = { hp: '120', empty: '', target_2: 'orc', at: '@hp %1' };
  const lookup = (name: string) => (Object.hasOwn(variables, name) ? variables[name] : undefined);

  it.each([
    ['%%1 @@x @x %3', ['m', 'a'], '%1 @x @x '],
    ['kill %1', ['kill orc', 'orc'], 'kill orc'],
    ['%0!', ['whole', 'one'], 'whole!'],
    ['%12', ['w', 'one'], 'one2'],
    ['%9', ['w'], ''],
    ['50% off %', [], '50% off %'],
    ['%%%1', ['w', 'x'], '%x'],
    ['hp @hp, (@empty)', [], 'hp 120, ()'],
    ['@hp2 @hp.', [], '@hp2 120.'],
    ['hit @target_2', [], 'hit orc'],
    ['@1 @ @-', [], '@1 @ @-'],
    ['mail@@home', [], 'mail@home'],
    ['@at', ['w', 'one'], '@hp %1'],
    ['say %1', ['w', '%2 @hp'], 'say %2 @hp'],
    ['@constructor @toString', [], '@constructor @toString'],
  ])('%j gives %j', (template, groups, filled) => {
    expect(fillTemplate(template, groups, lookup)).toBe(filled);
  });
});

describe('splitCommands', () => {
  it.each<[string, string | undefined, string[]]>([
    ['say hi\\;there;look', ';', ['say hi;there', 'look']],
    ['say hi\\;there;look', '', ['say hi\\;there;look']],
    ['a;;b', undefined, ['a', '', 'b']],
    ['a;', ';', ['a', '']],
    ['', ';', ['']],
    [';', ';', ['', '']],
    ['a\\b;c\\', ';', ['a\\b', 'c\\']],
    ['a\\\\;b', ';', ['a\\;b']],
    ['n||s|||w', '||', ['n', 's', '|w']],
    ['n\\||s', '||', ['n||s']],
    ['aXYbXY', 'XY', ['a', 'b', '']],
  ])('%j on %j', (text, separator, pieces) => {
    expect(splitCommands(text, separator)).toEqual(pieces);
  });

  it('gives one more piece than the separators it splits on', () => {
    fc.assert(
      fc.property(
        fc.array(fc.constantFrom('a', ';', ' ')).map((parts) => parts.join('')),
        (text) => {
          expect(splitCommands(text, ';')).toHaveLength(text.split(';').length);
        },
      ),
    );
  });
});

describe('parseSpeedwalk', () => {
  it.each<[string, string[] | null]>([
    ['.3n2e', ['n', 'n', 'n', 'e', 'e']],
    [' .2nE ', ['n', 'n', 'e']],
    ['.nsewud', ['n', 's', 'e', 'w', 'u', 'd']],
    ['.150w', Array(99).fill('w')],
    [`.${'9'.repeat(400)}u`, Array(99).fill('u')],
    ['.0n', []],
    ['.00n1s', ['s']],
    ['.e3', null],
    ['. 3n', null],
    ['.', null],
    ['', null],
    ['3n', null],
    ['.3x', null],
    ['.n s', null],
    ['..n', null],
  ])('%j gives %j', (text, directions) => {
    expect(parseSpeedwalk(text)).toEqual(directions);
  });
});
