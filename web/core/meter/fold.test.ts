import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { parseCombat, type CombatRound } from './combat';
import { breakdownFor, emptyMeter, foldCombat, isLiveShown, selectMember, shownFight, togglePin, type MeterState } from './fold';
import { METER_VIEWS, membersByView, perRound, viewValue } from './views';

interface Wire {
  r: number;
  m?: Record<string, unknown>[];
  g?: number;
  end?: number;
  w?: string;
  src?: unknown;
  t?: string;
}

const DEFAULT_MEMBERS = (r: number) => [
  { n: 'Ann', d: r * 10, h: r },
  { n: 'Cy', d: r * 4, h: r * 6, o: r },
];
const wire = (raw: Wire): CombatRound => parseCombat({ m: DEFAULT_MEMBERS(raw.r), g: raw.r * 14, ...raw })!;
const fold = (rounds: Wire[], me = 'ann', from: MeterState = emptyMeter()) =>
  rounds.reduce((state, raw) => foldCombat(state, wire(raw), me), from);

describe('foldCombat: when a fight begins', () => {
  it.each<[string, Wire[], boolean]>([
    ['the next round', [{ r: 1 }, { r: 2 }], false],
    ['a lower round', [{ r: 5 }, { r: 2 }], true],
    ['a round without end after one that ended', [{ r: 5, end: 1 }, { r: 6 }], true],
    [
      'another ending round after one that ended',
      [
        { r: 5, end: 1 },
        { r: 5, end: 1 },
      ],
      false,
    ],
    ['a first member whose counters went back, with a higher round', [{ r: 5 }, { r: 7, m: [{ n: 'ann', d: 3 }] }], true],
    ['a first member new to the fight', [{ r: 5 }, { r: 6, m: [{ n: 'Dee', d: 1 }] }], false],
  ])('%s: new fight %s', (_name, rounds, begins) => {
    const first = fold(rounds.slice(0, 1));
    const next = fold(rounds.slice(1), 'ann', first);
    expect(next.live!.id !== first.live!.id).toBe(begins);
  });

  it('starts with the player by name, else the first member, and selects the watched name', () => {
    expect(fold([{ r: 1 }], 'CY').live).toMatchObject({ me: 'Cy', sel: 'Cy' });
    expect(fold([{ r: 1 }], 'Zed').live).toMatchObject({ me: 'Ann', sel: 'Ann' });
    expect(fold([{ r: 1, w: 'cy', src: {} }], 'ann').live).toMatchObject({ me: 'Ann', sel: 'cy', watched: 'Cy' });
    expect(fold([{ r: 1, m: [] }]).live!.me).toBe('');
  });

  it('keeps the target when a round has none, and copies the rest', () => {
    const live = fold([
      { r: 1, t: 'a rat' },
      { r: 2, end: 1 },
    ]).live!;
    expect(live).toMatchObject({ target: 'a rat', round: 2, ended: true, members: [{ name: 'Ann' }, { name: 'Cy' }] });
  });
});

describe('foldCombat: the series', () => {
  it.each<[string, number[], number[], number[]]>([
    ['rounds 1, 2, 3', [1, 2, 3], [14, 28, 42], [10, 10, 10]],
    ['rounds 3 then 7: three zeros before', [3, 7], [42, 0, 0, 0, 98], [30, 0, 0, 0, 40]],
    ['rounds 3 then 40: twenty zeros, the last 20 kept', [3, 40], [...Array(19).fill(0), 560], [...Array(19).fill(0), 370]],
  ])('%s', (_name, numbers, group, mine) => {
    const live = fold(numbers.map((r) => ({ r }))).live!;
    expect(live.groupRate).toEqual(group);
    expect(live.myRate).toEqual(mine);
  });

  it('counts 0 for the player when absent from a round, and never a negative rate', () => {
    const live = fold([{ r: 1 }, { r: 2, m: [{ n: 'Ann', d: 500 }] }, { r: 3, m: [{ n: 'Cy', d: 9 }] }], 'Cy').live!;
    expect(live.me).toBe('Cy');
    expect(live.myRate).toEqual([4, 0, 9]);
    expect(
      fold([
        { r: 1 },
        {
          r: 2,
          m: [
            { n: 'Ann', d: 15 },
            { n: 'Cy', d: 100 },
          ],
        },
        { r: 3, m: [{ n: 'Ann', d: 15 }] },
      ]).live!.myRate,
    ).toEqual([10, 5, 0]);
  });

  it('appends nothing for a repeated round number', () => {
    expect(fold([{ r: 2 }, { r: 2 }]).live!.groupRate).toEqual([28]);
  });
});

describe('the selection, the watch and the breakdowns', () => {
  const src = { d: [['fireball', 30]] };

  it('asks once for a member the server is not sending, waits, and is ready when a round carries it', () => {
    const state = fold([{ r: 1, w: 'Ann', src }]);
    const picked = selectMember(state, 'cy');
    expect(picked.watch).toBe('Cy');
    expect(picked.state.live!.sel).toBe('Cy');
    expect(breakdownFor(picked.state, 'Cy')).toEqual({ kind: 'waiting' });
    const still = fold([{ r: 2, w: 'Ann', src }], 'ann', picked.state);
    expect(still.waiting).toBe('Cy');
    const arrived = fold([{ r: 3, w: 'cy', src }], 'ann', still);
    expect(arrived.waiting).toBeNull();
    expect(breakdownFor(arrived, 'Cy')).toMatchObject({ kind: 'ready', src: { d: [['fireball', 30]] } });
    expect(selectMember(arrived, 'CY').watch).toBeNull();
  });

  it('answers "none" without a fight and leaves the state alone', () => {
    expect(breakdownFor(emptyMeter(), 'Ann')).toEqual({ kind: 'none' });
    const empty = emptyMeter();
    expect(selectMember(empty, 'Ann')).toEqual({ state: empty, watch: null });
  });

  it('looks up a breakdown by the exact name', () => {
    const state = fold([{ r: 1, w: 'Ann', src }]);
    expect(breakdownFor(state, 'Ann').kind).toBe('ready');
    expect(breakdownFor(state, 'ANN').kind).toBe('waiting');
  });

  it('forgets the wait when a new fight begins', () => {
    const picked = selectMember(fold([{ r: 4 }]), 'Cy').state;
    expect(fold([{ r: 1 }], 'ann', picked).waiting).toBeNull();
  });
});

describe('the pin', () => {
  it('follows the live fight until a new one begins, then stays on the old one', () => {
    const pinned = togglePin(fold([{ r: 1 }]));
    const more = fold([{ r: 2 }], 'ann', pinned);
    expect(more.pinned).toBe(more.live);
    expect(isLiveShown(more)).toBe(true);
    const next = fold([{ r: 1, t: 'a wolf' }], 'ann', more);
    expect(next.pinned!.round).toBe(2);
    expect(shownFight(next)).toBe(next.pinned);
    expect(isLiveShown(next)).toBe(false);
    expect(togglePin(next).pinned).toBeNull();
  });

  it('shows "not kept" on a pinned earlier fight and asks nothing when a member is picked there', () => {
    const kept = fold([{ r: 1, w: 'Ann', src: { d: [['fireball', 30]] } }]);
    const later = fold([{ r: 1, m: [{ n: 'Ann' }] }], 'ann', togglePin(kept));
    expect(breakdownFor(later, 'Ann').kind).toBe('ready');
    expect(breakdownFor(later, 'Cy')).toEqual({ kind: 'not kept' });
    const picked = selectMember(later, 'cy');
    expect(picked.watch).toBeNull();
    expect(picked.state.pinned!.sel).toBe('Cy');
    expect(picked.state.live!.sel).toBe('Ann');
  });

  it('pins nothing without a live fight', () => {
    expect(togglePin(emptyMeter()).pinned).toBeNull();
  });
});

describe('views', () => {
  it('orders members by the view, highest first, ties in message order', () => {
    const live = fold([
      {
        r: 2,
        m: [
          { n: 'A', d: 5, h: 1 },
          { n: 'B', d: 9 },
          { n: 'C', d: 5, h: 7 },
        ],
      },
    ]).live!;
    expect(membersByView(live, 'd').map((m) => m.name)).toEqual(['B', 'A', 'C']);
    expect(membersByView(live, 'h').map((m) => m.name)).toEqual(['C', 'A', 'B']);
    expect(viewValue(live.members[2], 'h')).toBe(7);
  });

  it.each<[number, number, number]>([
    [30, 3, 10],
    [30, 0, 0],
    [30, -2, 0],
  ])('perRound(%i, %i) is %i', (x, rounds, expected) => {
    expect(perRound(x, rounds)).toBe(expected);
  });
});

describe('foldCombat over any run of rounds', () => {
  const names = fc.constantFrom('Ann', 'ann', 'Cy', 'Dee', 'Eve', 'Zed');
  // Well-formed rounds in any order and shape; malformed ones are the parser's own test.
  const counter = fc.nat({ max: 10_000 });
  const member = fc.record({ n: names, d: counter, h: counter, b: counter }, { requiredKeys: ['n'] });
  const round = fc.record(
    {
      r: fc.nat({ max: 60 }),
      s: fc.nat({ max: 500 }),
      g: counter,
      end: fc.constantFrom(0, 0, 0, 1),
      m: fc.array(member, { maxLength: 10 }),
      w: names,
      src: fc.record({ d: fc.array(fc.tuple(fc.constantFrom('sword', 'fire', 'mace'), counter), { maxLength: 12 }) }),
    },
    { requiredKeys: ['r', 'm'] },
  );
  const step = fc.oneof(
    { weight: 6, arbitrary: round.map((value) => ({ kind: 'round' as const, value })) },
    { weight: 1, arbitrary: names.map((name) => ({ kind: 'select' as const, name })) },
    { weight: 1, arbitrary: fc.constant({ kind: 'pin' as const }) },
  );

  it('never throws, keeps every series within 20 finite counts, and keeps a pin through later rounds', () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 80 }), (steps) => {
        let state = emptyMeter();
        for (const each of steps) {
          if (each.kind === 'pin') state = togglePin(state);
          else if (each.kind === 'select') state = selectMember(state, each.name).state;
          else {
            const parsed = parseCombat(each.value);
            if (parsed === null) continue;
            const pinned = state.pinned?.id;
            state = foldCombat(state, parsed, 'ann');
            expect(state.pinned?.id).toBe(pinned);
          }
          for (const fight of [state.live, state.pinned]) {
            if (fight === null) continue;
            expect(fight.groupRate.length).toBeLessThanOrEqual(20);
            expect(fight.myRate.length).toBeLessThanOrEqual(20);
            for (const n of [...fight.groupRate, ...fight.myRate]) expect(Number.isFinite(n) && n >= 0).toBe(true);
            expect(fight.members.length).toBeLessThanOrEqual(8);
          }
          const shown = shownFight(state);
          if (shown !== null) for (const view of METER_VIEWS) membersByView(shown, view.key);
        }
      }),
      { numRuns: 300 },
    );
  });
});
