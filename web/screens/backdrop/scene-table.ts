// Which backdrop scene each place of the built-in game shows: the game's areas and room numbers
// mapped to scene constructors. Data of the build; the layer's lookup reads it in order.

/** A place a scene is shown: the room's area, and "rest" (every other room of it) or room-number ranges. */
export interface SceneWhere {
  area: string;
  rooms: 'rest' | readonly (readonly [low: number, high: number])[];
  /** The caption for that place, over the row's own. */
  title?: string;
}

export interface SceneRow {
  key: string;
  label: string;
  /** The constructor's key in the scene kit. */
  ctor: string;
  mask: 'in' | 'out';
  /** The caption. */
  title: string;
  /** 1 plains and fields, 2 hills and mountains, 3 forest, 4 town and street, 5 harbour and river, 6 halls, 7 cellars and caves, 8 classrooms and studies, 9 temples, 10 taverns and shops, 11 sky and crystal, 12 under water. */
  group: number;
  where: readonly SceneWhere[];
}

export const SCENE_TABLE: readonly SceneRow[] = [
  {
    key: 'long-plains',
    label: 'Open plains under a mountain range',
    ctor: 'plainsRange',
    mask: 'out',
    title: 'The Long Plains',
    group: 1,
    where: [{ area: 'longplains', rooms: 'rest' }],
  },
  {
    key: 'shepherds-rest',
    label: 'The plains with a hut, a lit window and smoke',
    ctor: 'plainsHut',
    mask: 'out',
    title: "The Shepherd's Rest",
    group: 1,
    where: [{ area: 'longplains', rooms: [[5120, 5127]] }],
  },
  {
    key: 'dovetide-night',
    label: 'The town at night: bell tower, windows, lamps and the river',
    ctor: 'nightTown',
    mask: 'out',
    title: 'Dovetide',
    group: 4,
    where: [{ area: 'dovetide', rooms: 'rest' }],
  },
  {
    key: 'schoolroom',
    label: 'A classroom with its chalkboard',
    ctor: 'classroom',
    mask: 'in',
    title: 'The Schoolroom',
    group: 8,
    where: [{ area: 'dovetide', rooms: [[3050, 3054]], title: "The Lamplighters' School" }],
  },
  {
    key: 'dragon-hoard',
    label: "The dragon's chamber with its skylight",
    ctor: 'dragonChamber',
    mask: 'in',
    title: "The Dragon's Hoard",
    group: 7,
    where: [{ area: 'wyrmdeep', rooms: 'rest' }],
  },
];
