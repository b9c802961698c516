import { describe, expect, it } from 'vitest';
import { LONGEST_LINE, SLOW_RULE_MS } from './line-limits';
import type { MatchMode } from './match-mode';
import { runTexts } from './probe-runs';
import {
  MEASURABLE_MS,
  RUN_LENGTHS,
  SLOW_PATTERN_BUDGET_MS,
  growsTooSlow,
  isSlowPattern,
  slowProbes,
  type SearchTime,
} from './slow-pattern';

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
  /** Readings of the clock by the fixed probes; the growing runs come after them. */
  const fixedReads = 2 * slowProbes('orc').length;

  it('times every probe text and every growing run, and passes a pattern within the budget', () => {
    const { clock, reads } = fakeClock((call) => (call < fixedReads ? SLOW_PATTERN_BUDGET_MS / 2 : 0));
    expect(isSlowPattern('orc', 'contains', SLOW_PATTERN_BUDGET_MS, clock)).toBe(false);
    expect(reads()).toBe(fixedReads + 2 * runTexts('orc', 'contains').length * RUN_LENGTHS.length);
  });

  it('stops at the first probe over the budget each time it is timed', () => {
    // Readings 4 to 9 are the third probe, timed three times.
    const { clock, reads } = fakeClock((call) => (call >= 5 && call <= 9 && call % 2 === 1 ? 21 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(true);
    expect(reads()).toBe(10);
  });

  it('takes one pause of a busy machine during a probe for no slowness', () => {
    const { clock } = fakeClock((call) => (call === 5 ? 500 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(false);
  });

  it('lets a probe take exactly the budget', () => {
    const { clock } = fakeClock((call) => (call < fixedReads && call % 2 === 1 ? 20 : 0));
    expect(isSlowPattern('orc', 'contains', 20, clock)).toBe(false);
  });

  it('times the long description too', () => {
    const last = fixedReads - 1;
    const { clock } = fakeClock((call) => (call === last || call === last + 2 || call === last + 4 ? 50 : 0));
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

/** A search whose time grows as `scale` × (length / LONGEST_LINE) ^ `power`; records the lengths searched. */
function modelled(scale: number, power: number, pause?: { at: number; ms: number }) {
  const lengths: number[] = [];
  const time: SearchTime = (text) => {
    lengths.push(text.length);
    if (pause && text.length === pause.at) {
      const ms = pause.ms;
      pause = undefined;
      return ms;
    }
    return scale * (text.length / LONGEST_LINE) ** power;
  };
  return { time, lengths };
}

describe('growsTooSlow', () => {
  const run = (n: number) => 'a'.repeat(n);

  it.each<[string, number, number, boolean]>([
    ['linear, fast on the longest line', 0.2, 1, false],
    ['linear, slow on the longest line', 400, 1, true],
    ['quadratic, within the limit on the longest line', SLOW_RULE_MS / 2, 2, false],
    ['quadratic, over the limit on the longest line', SLOW_RULE_MS * 1.5, 2, true],
    ['cubic', 1000, 3, true],
    ['fourth power', 100_000, 4, true],
  ])('%s: too slow %j', (_name, scale, power, slow) => {
    const { time, lengths } = modelled(scale, power);
    expect(growsTooSlow(run, time)).toBe(slow);
    // The probe foresees the longest line from shorter runs: it never itself takes much of the limit.
    const longest = Math.max(...lengths);
    expect(longest === LONGEST_LINE || time(run(longest)) < SLOW_RULE_MS).toBe(true);
  });

  it('is not fooled by one pause of the page on a short run', () => {
    const { time } = modelled(0.2, 1, { at: 1024, ms: MEASURABLE_MS * 5 });
    expect(growsTooSlow(run, time)).toBe(false);
  });

  it('counts a run the engine gives up on as too slow', () => {
    expect(growsTooSlow(run, () => Infinity)).toBe(true);
  });
});

describe('isSlowPattern on lines a hostile game can send', () => {
  it.each<[string, MatchMode, string]>([
    ['(\\w+)\\s*(\\w+) tells you', 'regex', `x tells you! ${'a'.repeat(3000)}`],
    ['^(\\w+)\\s?(\\w+)?\\s?(\\w+)? arrives', 'regex', `${'a'.repeat(2000)}! arrives`],
    ['\\d+\\d+\\d+x', 'regex', `${'1'.repeat(1000)}!`],
    ['(\\w+) tells you', 'regex', 'a'.repeat(LONGEST_LINE)],
    ['%1%2%3%4 x', 'contains', 'a'.repeat(LONGEST_LINE)],
  ])('refuses %s, which one line freezes', (pattern, mode) => {
    expect(isSlowPattern(pattern, mode)).toBe(true);
  });

  it.each<[string, MatchMode]>([
    ["%1 tells you '%2'", 'contains'],
    ['%1 says %2', 'contains'],
    ['k %1', 'exact'],
    ['You hit %1 with %2', 'start'],
    ['^(\\w+) tells you', 'regex'],
    ['\\bhp: (\\d+)/(\\d+)', 'regex'],
    ['orc', 'contains'],
  ])('accepts %s, fast on every line up to the longest', (pattern, mode) => {
    expect(isSlowPattern(pattern, mode)).toBe(false);
  });
});
