// How the player arrived in a room decides the scene change: its length and when the new caption shows.

export type ChangeKind = 'walk' | 'region' | 'login' | 'magic' | 'death' | 'fall' | 'window' | 'frame' | 'quit';

/** Seconds a transition of each kind lasts. */
export const CHANGE_SECONDS: Readonly<Record<ChangeKind, number>> = {
  walk: 3,
  region: 2,
  login: 2,
  magic: 4.2,
  death: 7,
  fall: 3.6,
  window: 4.2,
  frame: 4.2,
  quit: 2,
};

/** Seconds after the change starts before the new caption shows. */
export const CAPTION_DELAYS: Readonly<Record<ChangeKind, number>> = {
  walk: 0.6,
  region: 0.6,
  login: 0,
  magic: 0.6,
  death: 4.3,
  fall: 0.9,
  window: 0.9,
  frame: 0.9,
  quit: 0,
};

/** The caption delay when a room of the same scene changes only the caption. */
export const SAME_SCENE_CAPTION_DELAY = 0.6;

/** Moves (from room, to room) that are falls when walked. */
export const FALL_EXITS: readonly (readonly [from: number, to: number])[] = [
  [2403, 2322],
  [2244, 10542],
  [951, 7399],
];

/** The kinds a room message may name; anything else is a walk. */
export const NAMED_CHANGES: ReadonlySet<string> = new Set(['login', 'magic', 'death', 'fall', 'window', 'frame']);
