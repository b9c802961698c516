import { describe, expect, it } from 'vitest';
import { describePick } from './describe';
import { cellSize, drawMap } from './geometry';
import { parseRoomMap, type RoomMap } from './room-map';

// 1 at the centre; 2 east of it; 3 two cells north (so 1's north exit is a stub); 4 unplaced.
const MAP = parseRoomMap({
  at: 1,
  z: 'Dovetide',
  cz: 'Marsh',
  rm: [
    {
      i: 1,
      x: 0,
      y: 0,
      s: 1,
      n: 'Square',
      t: 1,
      f: 'Ls',
      g: '$B',
      h: 3,
      m: 1,
      e: { e: { to: 2, door: 1 }, n: 3, w: { zone: 'Old Road' }, s: 99, u: 5 },
    },
    { i: 2, x: 1, y: 0, s: 1, n: 'Shop', t: 0, f: 'id', dk: 1, h: 2, e: { w: 1 } },
    { i: 3, x: 0, y: -2, s: 0, e: { s: 1 } },
    { i: 4, s: 1, n: 'Cellar', m: 3, c: 1 },
  ],
}) as RoomMap;

describe('drawMap', () => {
  it.each<[number, number, number]>([
    [148, 300, 24],
    [370, 400, 50],
    [100, 100, 24],
  ])('takes a %i x %i board in cells of %i px', (width, height, cell) => {
    expect(cellSize(width, height)).toBe(cell);
  });

  it('joins neighbours once, stubs the other exits of seen rooms, and draws unplaced rooms not at all', () => {
    const drawing = drawMap(MAP, [2], 370, 370);
    expect(drawing.shift).toEqual({ x: 185, y: 185 });
    expect(drawing.cell).toBe(50);
    expect(drawing.size).toBe(31);
    expect(drawing.connections).toEqual([{ key: '1-2', from: { x: 0, y: 0 }, to: { x: 50, y: 0 }, faint: false, door: true }]);
    const tenths = (n: number) => Math.round(n * 10) / 10;
    expect(drawing.stubs.map(({ key, pick, zone, to }) => [key, pick, zone, { x: tenths(to.x), y: tenths(to.y) }])).toEqual([
      ['1n', 3, null, { x: 0, y: -22.5 }],
      ['1s', null, null, { x: 0, y: 27.5 }],
      ['1w', 'Old Road', 'Old Road', { x: -22.5, y: 0 }],
    ]);
    expect(drawing.rooms.map((room) => [room.room.vnum, room.here, room.corner, room.glyph, room.up])).toEqual([
      [1, true, 'good', 'B', true],
      [2, false, 'dim', null, false],
      [3, false, null, null, false],
    ]);
    expect(drawing.trail).toEqual([
      [
        { x: 50, y: 0 },
        { x: 0, y: 0 },
      ],
    ]);
    expect(drawMap({ ...MAP, at: 2 }, [], 370, 370).shift).toEqual({ x: 135, y: 185 });
  });

  it('keeps the objects of what did not change from the previous drawing', () => {
    const first = drawMap(MAP, [], 370, 370);
    const moved = drawMap({ ...MAP, at: 2 }, [], 370, 370, first);
    expect(moved.connections[0]).toBe(first.connections[0]);
    // No line or stub changed: the lists themselves are the old ones.
    expect(moved.connections).toBe(first.connections);
    expect(moved.stubs).toBe(first.stubs);
    expect(moved.rooms[2]).toBe(first.rooms[2]);
    expect(moved.rooms[0]).not.toBe(first.rooms[0]);
    expect(moved.rooms[1].here).toBe(true);
    const smaller = drawMap(MAP, [], 200, 200, first);
    expect(smaller.rooms[2]).not.toBe(first.rooms[2]);
    expect(smaller.connections).not.toBe(first.connections);
    expect(smaller.stubs).not.toBe(first.stubs);
    // Room 3 explored grows a stub of its own; the lines stay as they were.
    const explored = drawMap(
      { ...MAP, rooms: MAP.rooms.map((room) => (room.vnum === 3 ? { ...room, seen: true } : room)) },
      [],
      370,
      370,
      first,
    );
    expect(explored.stubs).not.toBe(first.stubs);
    expect(explored.stubs.map((stub) => stub.key)).toContain('3s');
    expect(explored.connections).toBe(first.connections);
  });

  it('draws around the board centre when the current room is unplaced, with no ring', () => {
    const drawing = drawMap({ ...MAP, at: 4 }, [], 200, 200);
    expect(drawing.herePlaced).toBe(false);
    expect(drawing.shift).toEqual({ x: 100, y: 100 });
    expect(drawing.rooms[0].centre).toEqual({ x: 0, y: 0 });
  });
});

describe('describePick', () => {
  it('describes the current room with its marks and ways out', () => {
    expect(describePick(MAP, null)).toEqual({
      title: 'Square',
      here: true,
      sector: 'city',
      text: ', outdoors, and the law keeps the peace.',
      chips: [
        { mark: { corner: 'good' }, words: 'Safe: no fighting' },
        { mark: { glyph: 'B' }, words: 'a bank' },
        { mark: { glyph: '$' }, words: 'a shop' },
        { mark: null, words: 'a groupmate' },
      ],
      exits: 'north: not explored · east: Shop · south: not explored · west: Old Road · up: not explored',
      corpse: 'Your corpse lies in Marsh.',
    });
  });

  it.each<[string, number | string, Partial<NonNullable<ReturnType<typeof describePick>>>]>([
    ['a zone stub', 'Old Road', { title: 'Old Road', text: 'The way into another zone.' }],
    ['an unseen room', 3, { title: 'Not explored', text: 'Walk in once and it fills in.' }],
    [
      'a dark indoor room',
      2,
      { title: 'Shop', here: false, sector: 'sheltered', text: ", indoors, too dark to see what's there now.", exits: null },
    ],
    [
      'a room with mates and a corpse',
      4,
      {
        chips: [
          { mark: null, words: '3 groupmates' },
          { mark: null, words: 'your corpse lies here' },
        ],
      },
    ],
  ])('describes %s', (_name, pick, expected) => {
    expect(describePick(MAP, pick)).toMatchObject(expected);
  });

  it('counts creatures in other rooms', () => {
    expect(describePick(MAP, 2)!.chips.map((chip) => chip.words)).toContain('2 you can see');
  });

  it.each<[string, Partial<RoomMap>, number | string | null, Partial<NonNullable<ReturnType<typeof describePick>>> | null]>([
    ['the current room is known', {}, null, { title: 'Square', here: true, corpse: 'Your corpse lies in Marsh.' }],
    ['the current room is unseen', { at: 3 }, null, { title: 'Too dark to see', corpse: 'Your corpse lies in Marsh.' }],
    ['the current room is unknown', { at: 77 }, null, { title: '', text: 'Your corpse lies in Marsh.', corpse: null }],
    ['a room is picked', {}, 2, { title: 'Shop', corpse: null }],
    ['a zone is picked', {}, 'Old Road', { title: 'Old Road', corpse: null }],
    ['no corpse zone is known', { corpseZone: null }, null, { title: 'Square', corpse: null }],
    ['no corpse zone is known, nor the current room', { at: 77, corpseZone: null }, null, null],
  ])('tells where the corpse lies when %s', (_name, change, pick, expected) => {
    const words = describePick({ ...MAP, ...change }, pick);
    if (expected === null) expect(words).toBeNull();
    else expect(words).toMatchObject(expected);
  });
});
