import { describe, expect, it } from 'vitest';
import type { EchoSegment } from '../../core/text/echo-segment';
import { parseCecho, resolveColor } from './colours';

const seg = (text: string, fg: string | null = null, bg: string | null = null): EchoSegment => ({ text, fg, bg });

describe('resolveColor', () => {
  it.each([
    ['light red', 'var(--ansi-9)'],
    ['  Light--Red ', 'var(--ansi-9)'],
    ['light \t red', 'var(--ansi-9)'],
    ['light_white', 'var(--ansi-15)'],
    ['Gray', 'var(--ansi-8)'],
    ['black', 'var(--ansi-0)'],
    ['#A0B', '#a0b'],
    ['#A0B1C2', '#a0b1c2'],
    ['#a0b1', null],
    ['#ggg', null],
    ['light_orange', null],
    ['constructor', null],
    ['', null],
  ])('%j gives %j', (name, colour) => {
    expect(resolveColor(name)).toBe(colour);
  });
});

describe('parseCecho', () => {
  it.each<[string, EchoSegment[]]>([
    ['no tags', [seg('no tags')]],
    ['', []],
    ['<red>', []],
    ['a<red>', [seg('a')]],
    ['< red >x<r>y', [seg('x', 'var(--ansi-1)'), seg('y')]],
    ['<red:>x<:blue>y<reset>z', [seg('x', 'var(--ansi-1)'), seg('y', 'var(--ansi-1)', 'var(--ansi-4)'), seg('z')]],
    ['<red:blue:nonsense>x', [seg('x', 'var(--ansi-1)', 'var(--ansi-4)')]],
    ['<<red>x>', [seg('<'), seg('x>', 'var(--ansi-1)')]],
    ['<red>a<b>c', [seg('a<b>c', 'var(--ansi-1)')]],
    ['<:>x', [seg('x')]],
    [`<${'r'.repeat(40)}>`, [seg(`<${'r'.repeat(40)}>`)]],
    ['<red>a<green>b<red>c', [seg('a', 'var(--ansi-1)'), seg('b', 'var(--ansi-2)'), seg('c', 'var(--ansi-1)')]],
  ])('%j', (text, segments) => {
    expect(parseCecho(text)).toEqual(segments);
  });
});
