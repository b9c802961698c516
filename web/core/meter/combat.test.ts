import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { MAX_MEMBERS, MAX_SOURCES, parseCombat, parseMember, parseSources } from './combat';

const ann = { n: 'Ann', c: 'mage', d: 30 };
const round = (extra: Record<string, unknown> = {}) => ({ r: 1, m: [ann], ...extra });

describe('parseMember', () => {
  it.each<[string, unknown, unknown]>([
    ['a negative counter', { n: 'Ann', d: -5 }, { dealt: 0 }],
    ['a fraction', { n: 'Ann', d: 12.9, b: 7.1 }, { dealt: 12, best: 7 }],
    ['a long name and class', { n: 'N'.repeat(70), c: 'C'.repeat(70) }, { name: 'N'.repeat(60), cls: 'C'.repeat(60) }],
    ['a class that is not a text', { n: 'Ann', c: 4 }, { cls: '' }],
  ])('reads %s', (_name, value, expected) => {
    expect(parseMember(value)).toMatchObject(expected as object);
  });

  it.each<[string, unknown]>([
    ['a counter given as a text', { n: 'Ann', d: '12' }],
    ['an infinite counter', { n: 'Ann', k: Infinity }],
    ['a null counter', { n: 'Ann', hi: null }],
    ['an empty name', { n: '' }],
    ['no name', { d: 3 }],
    ['a list', ['Ann']],
  ])('drops %s', (_name, value) => {
    expect(parseMember(value)).toBeNull();
  });
});

describe('parseSources', () => {
  it.each<[string, unknown, unknown]>([
    ['absent', undefined, []],
    [
      'pairs, amounts floored at 0 and truncated',
      [
        ['fire', 10.7],
        ['ice', -2],
      ],
      [
        ['fire', 10],
        ['ice', 0],
      ],
    ],
    ['only the first 10', Array.from({ length: 14 }, (_, i) => [`s${i}`, i]), Array.from({ length: MAX_SOURCES }, (_, i) => [`s${i}`, i])],
    ['an 11th entry that is broken', [...Array.from({ length: 10 }, () => ['a', 1]), 'broken'], Array(10).fill(['a', 1])],
    ['not a list', { fire: 3 }, null],
    ['an entry without a name', [['', 3]], null],
    ['an amount as a text', [['fire', '3']], null],
  ])('reads %s', (_name, value, expected) => {
    expect(parseSources(value)).toEqual(expected);
  });
});

describe('parseCombat', () => {
  it('reads a whole round', () => {
    const src = { d: [['fireball', 30]], k: [['bite', 4]] };
    expect(parseCombat({ r: 3, s: 9, g: 50, m: [ann], t: 'a rat', tc: 'hurt', tp: 41.6, end: 1, w: 'ann', src })).toEqual({
      round: 3,
      seconds: 9,
      target: 'a rat',
      cond: 'hurt',
      pct: 42,
      group: 50,
      end: true,
      members: [
        { name: 'Ann', cls: 'mage', dealt: 30, healed: 0, overheal: 0, taken: 0, soaked: 0, avoided: 0, hits: 0, misses: 0, best: 0 },
      ],
      watched: 'ann',
      src: { d: [['fireball', 30]], h: [], k: [['bite', 4]], s: [], a: [] },
    });
  });

  it.each<[string, unknown, unknown]>([
    [
      'nine members, keeping eight',
      round({ m: Array.from({ length: 9 }, (_, i) => ({ n: `m${i}` })) }),
      { members: { length: MAX_MEMBERS } },
    ],
    ['a broken ninth member, unread', round({ m: [...Array.from({ length: 8 }, () => ann), 'broken'] }), { members: { length: 8 } }],
    ['tp past 100', round({ tp: 130 }), { pct: 100 }],
    ['tp below 0', round({ tp: -3 }), { pct: 0 }],
    ['end other than 1', round({ end: true }), { end: false }],
    ['a negative round', round({ r: -4 }), { round: 0 }],
    ['no target', round(), { target: '', cond: null, pct: null, watched: null, src: null }],
  ])('reads %s', (_name, value, expected) => {
    expect(parseCombat(value)).toMatchObject(expected as object);
  });

  it.each<[string, unknown]>([
    ['no round', { m: [ann] }],
    ['a round as a text', round({ r: '1' })],
    ['no members', { r: 1 }],
    ['a member with a text counter', round({ m: [{ n: 'Ann', d: 'x' }] })],
    ['a watched name without its breakdown', round({ w: 'Ann' })],
    ['a breakdown without its name', round({ src: { d: [] } })],
    ['a breakdown that is null', round({ w: 'Ann', src: null })],
    ['a broken source list', round({ w: 'Ann', src: { h: [['heal']] } })],
    ['a target that is a number', round({ t: 5 })],
    ['a condition that is null', round({ tc: null })],
    ['a percent as a text', round({ tp: '50' })],
    ['a seconds counter that is negative infinity', round({ s: -Infinity })],
    ['a list', [round()]],
  ])('drops a round with %s', (_name, value) => {
    expect(parseCombat(value)).toBeNull();
  });

  it('never throws on any JSON value, and what it keeps is within bounds', () => {
    const anyJson = fc.jsonValue({ maxDepth: 4 });
    const counterish = fc.oneof(fc.double(), fc.integer(), anyJson);
    const memberish = fc.oneof(
      anyJson,
      fc.record({ n: fc.oneof(fc.string(), anyJson), d: counterish, h: counterish, b: counterish }, { requiredKeys: [] }),
    );
    const value = fc.oneof(
      anyJson,
      fc.record(
        {
          r: counterish,
          s: counterish,
          g: counterish,
          m: fc.oneof(fc.array(memberish, { maxLength: 12 }), anyJson),
          t: anyJson,
          tp: counterish,
          w: anyJson,
          src: fc.oneof(anyJson, fc.record({ d: fc.array(fc.tuple(fc.string(), counterish), { maxLength: 14 }) }, { requiredKeys: [] })),
        },
        { requiredKeys: [] },
      ),
    );
    fc.assert(
      fc.property(value, (raw) => {
        const parsed = parseCombat(raw);
        if (parsed === null) return;
        expect(parsed.members.length).toBeLessThanOrEqual(MAX_MEMBERS);
        for (const n of [parsed.round, parsed.seconds, parsed.group]) expect(Number.isInteger(n) && n >= 0).toBe(true);
        if (parsed.pct !== null) expect(parsed.pct >= 0 && parsed.pct <= 100).toBe(true);
        expect(parsed.watched === null).toBe(parsed.src === null);
        for (const list of Object.values(parsed.src ?? {})) expect(list.length).toBeLessThanOrEqual(MAX_SOURCES);
      }),
      { numRuns: 400 },
    );
  });
});
