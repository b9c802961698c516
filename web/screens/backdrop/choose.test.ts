import { describe, expect, it } from 'vitest';
import type { BackdropRoom } from '../../core/screens/backdrop-types';
import { findScene, sceneForRoom } from './choose';
import type { SceneRow } from './scene-table';

const room = (area: string, vnum: number, extra: Partial<BackdropRoom> = {}): BackdropRoom => ({
  area,
  vnum,
  title: 'A Room',
  how: 'walk',
  out: true,
  water: false,
  deep: false,
  ...extra,
});

// A table where a later range must win over an earlier "rest", and a range item carries its own title.
const TABLE: SceneRow[] = [
  { key: 'plain', label: '', ctor: 'plainsRange', mask: 'out', title: 'The Plain', group: 1, where: [{ area: 'field', rooms: 'rest' }] },
  {
    key: 'hut',
    label: '',
    ctor: 'plainsHut',
    mask: 'in',
    title: 'The Hut',
    group: 1,
    where: [
      {
        area: 'field',
        rooms: [
          [10, 12],
          [20, 20],
        ],
        title: 'Old Hut',
      },
    ],
  },
  { key: 'cave', label: '', ctor: 'cave', mask: 'out', title: '', group: 7, where: [{ area: 'deep', rooms: [[1, 5]] }] },
  {
    key: 'high',
    label: '',
    ctor: 'tower',
    mask: 'out',
    title: 'High',
    group: 2,
    where: [
      {
        area: 'fall',
        rooms: [
          [2403, 2403],
          [2244, 2244],
          [951, 951],
        ],
      },
    ],
  },
  {
    key: 'low',
    label: '',
    ctor: 'pit',
    mask: 'out',
    title: 'Low',
    group: 2,
    where: [
      {
        area: 'fall',
        rooms: [
          [2322, 2322],
          [10542, 10542],
          [7399, 7399],
        ],
      },
    ],
  },
];

describe('findScene', () => {
  it.each([
    ['a room inside a range, after the rest item', 'field', 11, 'hut', 'Old Hut'],
    ['the range ends are inclusive', 'field', 20, 'hut', 'Old Hut'],
    ['any other room of the area takes its rest item', 'field', 13, 'plain', undefined],
    ['an area without a rest item and a room outside its ranges', 'deep', 6, null, undefined],
    ['an unknown area', 'nowhere', 1, null, undefined],
  ])('%s', (_, area, vnum, key, title) => {
    const found = findScene(area, vnum, TABLE);
    expect(found?.row.key ?? null).toBe(key);
    expect(found?.title).toBe(title);
  });

  it('finds the places of the built-in table', () => {
    expect(findScene('longplains', 5120)?.row.key).toBe('shepherds-rest');
    expect(findScene('longplains', 5128)?.row.key).toBe('long-plains');
    expect(findScene('dovetide', 3052)?.title).toBe("The Lamplighters' School");
    expect(findScene('wyrmdeep', 1)?.row.key).toBe('dragon-hoard');
  });
});

describe('sceneForRoom', () => {
  it.each<[string, BackdropRoom, BackdropRoom | null, string]>([
    ['the first room walks in', room('field', 13), null, 'walk'],
    ['another area is a walk', room('field', 13), room('deep', 1), 'walk'],
    ['the same area is a region', room('field', 11), room('field', 13), 'region'],
    ...(['login', 'magic', 'death', 'fall', 'window', 'frame'] as const).map((how): [string, BackdropRoom, BackdropRoom, string] => [
      `"${how}" is taken as it stands`,
      room('field', 11, { how }),
      room('field', 13),
      how,
    ]),
    ['an unknown way of arriving is a walk', room('field', 11, { how: 'teleport' }), room('deep', 1), 'walk'],
    ['2403 to 2322 falls', room('fall', 2322), room('fall', 2403), 'fall'],
    ['2244 to 10542 falls', room('fall', 10542), room('fall', 2244), 'fall'],
    ['951 to 7399 falls', room('fall', 7399), room('fall', 951), 'fall'],
    ['the way back up is no fall', room('fall', 2403), room('fall', 2322), 'region'],
    ['magic down the same exit stays magic', room('fall', 2322, { how: 'magic' }), room('fall', 2403), 'magic'],
  ])('%s', (_, to, from, change) => {
    expect(sceneForRoom(to, from, TABLE).change).toBe(change);
  });

  it.each([
    ['the where-item title first', room('field', 11), { key: 'hut', ctor: 'plainsHut', mask: 'in', title: 'Old Hut' }],
    ['then the row title', room('field', 13), { key: 'plain', ctor: 'plainsRange', mask: 'out', title: 'The Plain' }],
    [
      'then the room title',
      room('deep', 2, { title: 'Dripping Cave' }),
      { key: 'cave', ctor: 'cave', mask: 'out', title: 'Dripping Cave' },
    ],
    [
      'an unknown place shows the night sky with the room title',
      room('nowhere', 1, { title: 'Limbo' }),
      { key: 'night', ctor: 'night', mask: 'out', title: 'Limbo' },
    ],
    ['and without a title, none', room('nowhere', 1, { title: '' }), { key: 'night', ctor: 'night', mask: 'out', title: '' }],
  ])('%s', (_, to, choice) => {
    expect(sceneForRoom(to, null, TABLE)).toEqual({ ...choice, change: 'walk' });
  });
});
