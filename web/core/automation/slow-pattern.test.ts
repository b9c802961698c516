import { describe, expect, it } from 'vitest';
import { SLOW_PATTERN_BUDGET_MS, isSlowPattern, slowProbes } from './slow-pattern';

/** A clock that reads `step(call)` milliseconds more on each call; records how often it was read. */
function fakeClock(step: (call: number) => number = () => 0) {
  let now = 0;
  let calls = 0;
  const clock = {
    now: () => {
      now += step(calls++);
      return now;
    },
  };
  return { clock, reads: () => calls };
}

describe('slowProbes', () => {
  it('builds the probe texts in order, the description last', () => {
    const probes = slowProbes('k\\d%1 Kk');
    // Backslash pairs are dropped before the probe characters are taken: k, 1, K.
    expect(probes.slice(0, 8)).toEqual([
      'aaaaaaaa!',
      'a a a a a a a a !',
      'abababababababab',
      "The orc tells you 'x x x x x x x x '.",
      'kkkkkkkk!',
      '11111111!',
      'KKKKKKKK!',
      'k1K'.repeat(8) + '!',
    ]);
    expect(probes).toHaveLength(9 * 8 + 1);
    expect(probes[probes.length - 2]).toBe('k1K'.repeat(40) + '!');
    expect(probes[probes.length - 1]).toBe('You see a long, rambling description of a room full of furniture and dust. '.repeat(6));
  });

  it.each([
    ['abcdefgh', ['a', 'b', 'c', 'd', 'e', 'f']],
    ['x', ['x']],
    ['%%', []],
  ])('takes at most six distinct probe characters from %j', (pattern, characters) => {
    const perLength = 4 + characters.length + (characters.length >= 2 ? 1 : 0);
    const probes = slowProbes(pattern);
    expect(probes).toHaveLength(9 * perLength + 1);
    expect(probes.slice(4, 4 + characters.length)).toEqual(characters.map((ch) => ch.repeat(8) + '!'));
  });
});

describe('isSlowPattern', () => {
  it('times every probe text and passes a pattern within the budget', () => {
    const { clock, reads } = fakeClock(() => SLOW_PATTERN_BUDGET_MS / 2);
    expect(isSlowPattern('orc', 'contains', SLOW_PATTERN_BUDGET_MS, clock)).toBe(false);
    expect(reads()).toBe(2 * slowProbes('orc').length);
  });

  it('stops at the first probe over the budget', () => {
    const { clock, reads } = fakeClock((call) => (call === 5 ? 21 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(true);
    expect(reads()).toBe(6);
  });

  it('lets a probe take exactly the budget', () => {
    const { clock } = fakeClock((call) => (call % 2 === 1 ? 20 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(false);
  });

  it('times the long description too', () => {
    const last = 2 * slowProbes('orc').length - 1;
    const { clock } = fakeClock((call) => (call === last ? 50 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(true);
  });

  it('reports a runaway regex slow without timing it, and its literal text not', () => {
    const { clock, reads } = fakeClock();
    expect(isSlowPattern('(\\d+)+', 'regex', 20, clock)).toBe(true);
    expect(reads()).toBe(0);
    expect(isSlowPattern('(\\d+)+', 'contains', 20, clock)).toBe(false);
  });

  it('leaves an invalid regex to the validity check', () => {
    const { clock, reads } = fakeClock(() => 100);
    expect(isSlowPattern('(', 'regex', 20, clock)).toBe(false);
    expect(reads()).toBe(0);
  });
});
