// The part of a tab the map pane reads, reactive as the tab's own fields are.
import type { RoomMap } from '../../../web/core/map/room-map';

export class MapTab {
  map = $state.raw<RoomMap | null>(null);
  trail = $state.raw<readonly number[]>([]);
  mapListed = true;
  readonly status = 'connected' as const;
  readonly mapHere = true;
  readonly session = null;
}
