import { describe, expect, it } from 'vitest';
import { parseCombat } from './combat';
import { emptyMeter, foldCombat, togglePin, type MeterState } from './fold';
import { chipText, dimmed, footText, formatNumber, peekText, share } from './meter-text';

const round = (raw: Record<string, unknown>) =>
  parseCombat({
    m: [
      { n: 'Ann', d: 1234.6 },
      { n: 'Cy', d: 400 },
    ],
    s: 6,
    t: 'a wolf',
    ...raw,
  })!;
const fold = (rounds: Record<string, unknown>[], from: MeterState = emptyMeter()) =>
  rounds.reduce((state, raw) => foldCombat(state, round(raw), 'Ann'), from);

describe('the meter words', () => {
  const live = fold([{ r: 1 }, { r: 2, tp: 40 }]);
  const ended = fold([{ r: 1, end: 1, tc: 'dead' }]);
  const pinnedEarlier = fold([{ r: 1, m: [{ n: 'Ann', d: 1 }] }], togglePin(fold([{ r: 1 }])));

  it.each<[string, MeterState, string | null, boolean]>([
    ['no fight', emptyMeter(), null, false],
    ['a live fight', live, 'Live · round 2', false],
    ['an ended fight', ended, 'Last fight · 1 round', false],
    ['the live fight pinned', togglePin(live), 'Pinned · 2 rounds', true],
    ['a pinned earlier fight', pinnedEarlier, 'Pinned · 1 round', true],
  ])('%s: chip %s, dimmed %s', (_name, state, chip, dim) => {
    expect(chipText(state)).toBe(chip);
    expect(dimmed(state)).toBe(dim);
  });

  it('puts the target, its condition and the round in the foot', () => {
    expect(footText(live)).toEqual({ target: 'A wolf 40%', pinned: false, round: 'round 2 · 6s' });
    expect(footText(ended)).toMatchObject({ target: 'A wolf dead' });
    expect(footText(pinnedEarlier)).toMatchObject({ pinned: true });
    expect(footText(emptyMeter())).toBeNull();
  });

  it('peeks at the player, or says what fills it', () => {
    expect(peekText(live)).toBe('617/rd · 76% of group · 40%');
    expect(peekText(emptyMeter())).toBe('Meter: a fight fills it');
  });

  it.each<[number, string]>([
    [0, '0'],
    [999.5, '1,000'],
    [1234567, '1,234,567'],
  ])('writes %f as %s', (n, text) => {
    expect(formatNumber(n)).toBe(text);
  });

  it.each<[number, number, number]>([
    [1, 3, 33],
    [2, 3, 67],
    [5, 0, 0],
  ])('shares %i of %i as %i%%', (part, whole, expected) => {
    expect(share(part, whole)).toBe(expected);
  });
});
