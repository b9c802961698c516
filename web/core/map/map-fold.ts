// One "Dovetide.Map" message taken into a tab's map and trail. While the player can't see, the
// rooms stay as they were and only the blind or asleep marks change.
import { parseRoomMap, type RoomMap } from './room-map';
import { extendTrail } from './trail';

export interface MapView {
  map: RoomMap | null;
  trail: readonly number[];
}

const sees = (map: RoomMap) => !map.blind && !map.asleep;

/** The next map and trail, or null when the message is dropped. */
export function foldMap(view: MapView, value: unknown): MapView | null {
  const next = parseRoomMap(value);
  if (next === null) return null;
  const old = view.map;
  if (!sees(next) && old !== null) return { map: { ...old, blind: next.blind, asleep: next.asleep }, trail: view.trail };
  if (!sees(next)) return { map: next, trail: view.trail };
  const previous = old !== null && sees(old) ? old.at : null;
  return { map: next, trail: extendTrail(view.trail, previous, next.at) };
}
