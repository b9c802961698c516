import { describe, expect, it } from 'vitest';
import { defaultStyle, paletteColor, runsText, type StyledRun } from '../text/styles';
import { isBlankRow, lineStartOf, rowText, screenRows, splitRuns } from './screen-rows';

const red = { ...defaultStyle(), fg: paletteColor(1) };
const plain = defaultStyle();
const run = (text: string, style = plain): StyledRun => ({ text, style });
const texts = (runs: readonly StyledRun[]) => runs.map((r) => r.text);

describe('screenRows', () => {
  it.each([
    ['one row', [run('ab')], ['ab']],
    ['a line feed at the very end adds no row', [run('ab\ncd\n')], ['ab', 'cd']],
    ['only one trailing empty row goes', [run('ab\n\n')], ['ab', '']],
    ['leading blank rows go, spaces and TABs too', [run('\n  \n\t\nab\n')], ['ab']],
    ['blank rows inside stay', [run('ab\n\ncd')], ['ab', '', 'cd']],
    ['a TAB becomes one blank', [run('a\tb')], ['a b']],
    ['rows run across runs', [run('a'), run('b\nc', red), run('d')], ['ab', 'cd']],
    ['nothing but blank rows', [run('  \n\n')], []],
    ['no runs', [], []],
  ])('%s', (_, runs, rows) => {
    expect(screenRows(runs).map(rowText)).toEqual(rows);
  });

  it('gives each character its run colour, by code point', () => {
    expect(screenRows([run('a'), run('🌙b', red)])).toEqual([
      [
        ['a', 'x'],
        ['🌙', 'r'],
        ['b', 'r'],
      ],
    ]);
  });

  it('calls a row of spacing characters blank', () => {
    expect(isBlankRow([])).toBe(true);
    expect(
      isBlankRow([
        [' ', 'x'],
        ['\u00a0', 'r'],
      ]),
    ).toBe(true);
    expect(
      isBlankRow([
        [' ', 'x'],
        ['.', 'D'],
      ]),
    ).toBe(false);
  });
});

describe('splitRuns', () => {
  const runs = [run('abc'), run('def', red), run('g')];
  it.each([
    [0, [], ['abc', 'def', 'g']],
    [3, ['abc'], ['def', 'g']],
    [4, ['abc', 'd'], ['ef', 'g']],
    [7, ['abc', 'def', 'g'], []],
    [9, ['abc', 'def', 'g'], []],
  ])('at %i', (offset, before, after) => {
    const [head, tail] = splitRuns(runs, offset);
    expect([texts(head), texts(tail)]).toEqual([before, after]);
  });

  it('keeps the style of a run cut in two', () => {
    const [head, tail] = splitRuns(runs, 5);
    expect(head[1].style).toBe(red);
    expect(tail[0].style).toBe(red);
    expect(runsText(head) + runsText(tail)).toBe('abcdefg');
  });
});

describe('lineStartOf', () => {
  const prompt = /known\?/;
  it.each([
    ['on the first line', 'known? ', 0],
    ['after a line feed', 'banner\nBy what name known? ', 7],
    ['its first match', 'a\nknown?\nb known?', 2],
    ['no match', 'banner\n', -1],
    ['a match spanning no line feed only', 'kno\nwn?', -1],
  ])('%s', (_, text, at) => {
    expect(lineStartOf(text, prompt)).toBe(at);
  });

  it('looks from an offset, and reads "^" at the start of every line', () => {
    expect(lineStartOf('known?\nxx known?', prompt, 1)).toBe(7);
    expect(lineStartOf('a Reconnecting\nReconnecting', /^Reconnecting/m)).toBe(15);
  });
});
