import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ROOM_FLAG_LETTERS, SERVICE_LETTERS, roomHazards, roomServices, sectorGroupOf } from './legend';
import { foldMap, type MapView } from './map-fold';
import { GRID_LIMIT, MAX_ROOMS, MAX_VNUM, parseMapExit, parseRoomMap, type RoomMap } from './room-map';
import { TRAIL_LENGTH, extendTrail, trailSegments } from './trail';

const room = (raw: Record<string, unknown>) => parseRoomMap({ at: 1, rm: [{ i: 1, ...raw }] })!.rooms[0];

describe('parseRoomMap', () => {
  it.each<[string, unknown, number | null]>([
    ['0', 0, null],
    ['a negative number', -5, null],
    ['a text', '7', null],
    ['missing', undefined, null],
    ['2,000,000', 2_000_000, MAX_VNUM],
    ['12.7', 12.7, 12],
    ['Infinity', Infinity, null],
  ])('takes `at` %s as %s', (_name, at, expected) => {
    expect(parseRoomMap({ at })?.at ?? null).toBe(expected);
  });

  it.each([null, [], 'map', 3, true])('drops %j, which is not an object', (value) => {
    expect(parseRoomMap(value)).toBeNull();
  });

  it('reads the zone, the flags and the corpse zone, within their lengths', () => {
    expect(parseRoomMap({ at: 3, z: 'Z'.repeat(80), blind: 1, asleep: true, cz: 'Marsh' })).toEqual({
      zone: 'Z'.repeat(60),
      at: 3,
      blind: true,
      asleep: false,
      rooms: [],
      corpseZone: 'Marsh',
    });
    expect(parseRoomMap({ at: 3, z: 5, cz: 5 })).toMatchObject({ zone: '', corpseZone: null });
  });

  it.each<[string, Record<string, unknown>, { x: number | null; y: number | null }]>([
    ['both numbers', { x: 2, y: -3 }, { x: 2, y: -3 }],
    ['only x', { x: 2 }, { x: null, y: null }],
    ['x as a text', { x: '2', y: 1 }, { x: null, y: null }],
    ['x 25, clamped', { x: 25, y: -40 }, { x: GRID_LIMIT, y: -GRID_LIMIT }],
    ['fractions, truncated toward zero', { x: -2.9, y: 2.9 }, { x: -2, y: 2 }],
  ])('places a room with %s', (_name, raw, expected) => {
    expect(room(raw)).toMatchObject(expected);
  });

  it('keeps an unseen room exits, corpse and darkness, but nothing that needs seeing', () => {
    const raw = { n: 'Hall', t: 3, f: 'lw', g: '$', h: 4, m: 2, c: 1, dk: 1, e: { n: 2 } };
    expect(room(raw)).toEqual({
      vnum: 1,
      x: null,
      y: null,
      seen: false,
      name: '',
      sector: 0,
      flags: '',
      services: '',
      heads: 0,
      mates: 0,
      corpse: true,
      dark: true,
      exits: { n: { to: 2, door: false, zone: null } },
    });
    expect(room({ ...raw, s: 1 })).toMatchObject({ seen: true, name: 'Hall', sector: 3, flags: 'lw', services: '$', heads: 4, mates: 2 });
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['repeats and strangers in flags', { f: 'ddZlwdl!i' }, { flags: 'dlwi' }],
    ['letters past the 40th', { f: `${'z'.repeat(39)}lw` }, { flags: 'l' }],
    ['case in services', { g: 'gGhH$$' }, { services: 'gGh$' }],
    ['a flag text that is a number', { f: 12 }, { flags: '' }],
    ['a long name', { n: 'N'.repeat(120) }, { name: 'N'.repeat(100) }],
    ['a sector past the last', { t: 40 }, { sector: 12 }],
    ['heads and mates past their bounds', { h: 5000, m: -3 }, { heads: 999, mates: 0 }],
  ])('reads a seen room with %s', (_name, raw, expected) => {
    expect(room({ s: 1, ...raw })).toMatchObject(expected);
  });

  it('skips rooms that are not objects, lack a number or repeat one, and keeps the first 64', () => {
    const rooms = [null, { i: 0 }, { i: 'x' }, 7, { i: 5, n: 'first', s: 1 }, { i: 5, n: 'second', s: 1 }];
    expect(parseRoomMap({ at: 1, rm: rooms })!.rooms.map((each) => [each.vnum, each.name])).toEqual([[5, 'first']]);
    const many = Array.from({ length: 80 }, (_, i) => ({ i: i + 1 }));
    expect(parseRoomMap({ at: 1, rm: many })!.rooms.map((each) => each.vnum)).toEqual(many.slice(0, MAX_ROOMS).map((each) => each.i));
  });
});

describe('parseMapExit', () => {
  it.each<[unknown, unknown]>([
    [4, { to: 4, door: false, zone: null }],
    [3_000_000, { to: 3_000_000, door: false, zone: null }],
    [0, null],
    [-3, null],
    [2.5, null],
    ['4', null],
    [null, null],
    [
      { to: 9, door: 1 },
      { to: 9, door: true, zone: null },
    ],
    [
      { to: 9, door: true },
      { to: 9, door: true, zone: null },
    ],
    [
      { to: 9, door: 'yes' },
      { to: 9, door: false, zone: null },
    ],
    [
      { to: 9, zone: 'Old Road' },
      { to: null, door: false, zone: 'Old Road' },
    ],
    [
      { zone: 'Q'.repeat(70), door: 1 },
      { to: null, door: true, zone: 'Q'.repeat(60) },
    ],
    [{ to: 0, door: 1 }, null],
    [{ to: 4_000_000 }, { to: MAX_VNUM, door: false, zone: null }],
    [{ to: 9.8 }, { to: 9, door: false, zone: null }],
  ])('reads %j as %j', (value, expected) => {
    expect(parseMapExit(value)).toEqual(expected);
  });

  it('keeps only the valid exits of the six directions', () => {
    expect(room({ e: { n: 2, e: 0, s: { zone: 'Out' }, x: 4, u: { to: 8, door: 1 }, d: 'down' } }).exits).toEqual({
      n: { to: 2, door: false, zone: null },
      s: { to: null, door: false, zone: 'Out' },
      u: { to: 8, door: true, zone: null },
    });
  });
});

const anyJson = fc.jsonValue({ maxDepth: 4 });
const anyRoom = fc.record(
  {
    i: fc.oneof(fc.integer({ min: -5, max: 2_000_000 }), anyJson),
    x: fc.oneof(fc.double(), fc.integer({ min: -30, max: 30 }), anyJson),
    y: fc.oneof(fc.double(), fc.integer({ min: -30, max: 30 }), anyJson),
    s: fc.oneof(fc.constant(1), anyJson),
    n: fc.oneof(fc.string({ maxLength: 200 }), anyJson),
    t: fc.oneof(fc.double(), anyJson),
    f: fc.oneof(fc.string({ unit: fc.constantFrom(...'lwDdmqrxyzABC12'), maxLength: 80 }), anyJson),
    g: fc.oneof(fc.string({ maxLength: 80 }), anyJson),
    h: fc.oneof(fc.double(), anyJson),
    m: fc.oneof(fc.double(), anyJson),
    e: fc.oneof(fc.dictionary(fc.constantFrom('n', 'e', 's', 'w', 'u', 'd', 'x'), anyJson), anyJson),
  },
  { requiredKeys: [] },
);
const anyMap = fc.oneof(
  anyJson,
  fc.record(
    {
      at: fc.oneof(fc.integer({ min: -3, max: 3_000_000 }), fc.double(), anyJson),
      z: fc.oneof(fc.string({ maxLength: 100 }), anyJson),
      blind: anyJson,
      rm: fc.oneof(fc.array(fc.oneof(anyRoom, anyJson), { maxLength: 90 }), anyJson),
    },
    { requiredKeys: [] },
  ),
);

describe('parseRoomMap on any JSON value', () => {
  it('never throws and holds every limit', () => {
    fc.assert(
      fc.property(anyMap, (value) => {
        const map = parseRoomMap(value);
        if (map === null) return;
        expect(map.at).toBeGreaterThanOrEqual(1);
        expect(map.at).toBeLessThanOrEqual(MAX_VNUM);
        expect(map.zone.length).toBeLessThanOrEqual(60);
        expect(map.rooms.length).toBeLessThanOrEqual(MAX_ROOMS);
        expect(new Set(map.rooms.map((each) => each.vnum)).size).toBe(map.rooms.length);
        for (const each of map.rooms) {
          expect(Number.isInteger(each.vnum) && each.vnum >= 1 && each.vnum <= MAX_VNUM).toBe(true);
          expect(each.x === null).toBe(each.y === null);
          for (const c of [each.x, each.y]) if (c !== null) expect(Number.isInteger(c) && Math.abs(c) <= GRID_LIMIT).toBe(true);
          expect(each.name.length).toBeLessThanOrEqual(100);
          expect([...each.flags].every((letter) => ROOM_FLAG_LETTERS.includes(letter))).toBe(true);
          expect([...each.services].every((letter) => SERVICE_LETTERS.includes(letter))).toBe(true);
          expect(new Set(each.flags).size).toBe(each.flags.length);
          expect(each.sector >= 0 && each.sector <= 12 && each.heads <= 999 && each.mates <= 99).toBe(true);
          for (const exit of Object.values(each.exits)) expect((exit.to === null) !== (exit.zone === null)).toBe(true);
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe('foldMap over any run of messages', () => {
  // Mostly well-formed moves among a few rooms, with blindness, sleep and garbage between them.
  const move = fc.record({
    at: fc.integer({ min: 1, max: 9 }),
    blind: fc.constantFrom(0, 0, 0, 1),
    asleep: fc.constantFrom(0, 0, 0, 1),
    rm: fc.constant([{ i: 1, x: 0, y: 0 }]),
  });
  it('never throws; the trail stays short and leaves the room walked into; a blind message keeps the rooms', () => {
    fc.assert(
      fc.property(fc.array(fc.oneof(move, move, move, anyMap), { maxLength: 40 }), (messages) => {
        let view: MapView = { map: null, trail: [] };
        for (const message of messages) {
          const next = foldMap(view, message);
          if (next === null) continue;
          expect(next.trail.length).toBeLessThanOrEqual(TRAIL_LENGTH);
          const map = next.map!;
          const old = view.map;
          const seeing = (shown: RoomMap | null) => shown !== null && !shown.blind && !shown.asleep;
          if (seeing(map) && seeing(old) && old!.at !== map.at) expect(next.trail).not.toContain(map.at);
          if (!seeing(map)) {
            expect(next.trail).toEqual(view.trail);
            if (old !== null) expect(map.rooms).toBe(old.rooms);
          }
          view = next;
        }
      }),
      { numRuns: 300 },
    );
  });
});

describe('the legend', () => {
  it.each<[number, string]>([
    [0, 'built'],
    [10, 'open'],
    [4, 'wild'],
    [7, 'water'],
    [12, 'ley'],
    [99, 'built'],
  ])('puts sector %i in the group %s', (sector, group) => {
    expect(sectorGroupOf(sector)).toBe(group);
  });

  it('gives hazards in order of severity and services in legend order', () => {
    expect(roomHazards({ flags: 'sdl', sector: 9 }).map((entry) => entry.words.split(':')[0])).toEqual([
      'Lava',
      'Open air',
      'Dark',
      'Safe',
    ]);
    expect(roomServices({ services: 'R$h' }).map(([, glyph]) => glyph)).toEqual(['⌂', '$', 'R']);
  });
});

describe('the trail', () => {
  it('moving 1, 2, 3, 2 leaves [1, 3]; the seventh distinct move drops the oldest', () => {
    let trail: number[] = [];
    let at: number | null = null;
    for (const next of [1, 2, 3, 2]) [trail, at] = [extendTrail(trail, at, next), next];
    expect(trail).toEqual([1, 3]);
    trail = [];
    at = null;
    for (const next of [1, 2, 3, 4, 5, 6, 7, 8]) [trail, at] = [extendTrail(trail, at, next), next];
    expect(trail).toEqual([2, 3, 4, 5, 6, 7]);
  });

  it.each<[string, number[], number | null, number, number[]]>([
    ['no previous room', [4], null, 5, [4]],
    ['standing still', [4], 5, 5, [4]],
    ['an older visit of the previous room stays', [5, 6], 7, 8, [5, 6, 7]],
  ])('with %s', (_name, trail, previous, current, expected) => {
    expect(extendTrail(trail, previous, current)).toEqual(expected);
  });

  it('draws only the steps between placed rooms one cell apart', () => {
    const map = parseRoomMap({
      at: 4,
      rm: [{ i: 1, x: 0, y: 0 }, { i: 2, x: 1, y: 0 }, { i: 3, x: 3, y: 0 }, { i: 4, x: 3, y: 1 }, { i: 5 }],
    })!;
    expect(trailSegments([5, 1, 2, 3], map)).toEqual([
      [1, 2],
      [3, 4],
    ]);
  });
});

describe("a tab's map fold", () => {
  const message = (at: number, extra: Record<string, unknown> = {}) => ({ at, rm: [{ i: at, s: 1, n: `Room ${at}` }], ...extra });
  const walk = (messages: unknown[]) => messages.reduce<MapView>((view, value) => foldMap(view, value) ?? view, { map: null, trail: [] });

  it('keeps the rooms of the last sighted map while blind, and does not extend the trail from there', () => {
    const blind = walk([message(1), message(2), message(3, { blind: 1 })]);
    expect(blind.map).toMatchObject({ at: 2, blind: true, asleep: false });
    expect((blind.map as RoomMap).rooms[0].name).toBe('Room 2');
    expect(blind.trail).toEqual([1]);
    const after = walk([message(1), message(2), message(3, { blind: 1 }), message(4)]);
    expect(after.map).toMatchObject({ at: 4, blind: false });
    expect(after.trail).toEqual([1]);
  });

  it('stores an asleep map whole when there was none, and drops a message without `at`', () => {
    expect(walk([message(6, { asleep: 1 })]).map).toMatchObject({ at: 6, asleep: true });
    expect(walk([message(1), { rm: [] }]).map?.at).toBe(1);
    expect(foldMap({ map: null, trail: [] }, 'nonsense')).toBeNull();
  });
});
