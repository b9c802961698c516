// A tab's room map: the messages it takes in and its announcement of "Dovetide.Map 1", which the
// server sends the map for only while the pane is open.
import type { ConnectionStatus, JsonValue } from '../connection/connection-types';
import type { MapSide } from '../panes/pane-sides';
import type { RoomMap } from './room-map';
import { foldMap } from './map-fold';

export const MAP_SUPPORT = 'Dovetide.Map 1';

/** What the map needs of its tab. */
export interface MapHost {
  map: RoomMap | null;
  trail: readonly number[];
  /** "Dovetide.Map 1" is announced to the server. */
  mapListed: boolean;
  readonly status: ConnectionStatus;
  readonly mapHere: boolean;
  readonly session: { addSupports(list: readonly string[]): void; removeSupports(list: readonly string[]): void } | null;
}

export class TabMap implements MapSide {
  constructor(private readonly tab: MapHost) {}

  mapIn(value: JsonValue): void {
    const tab = this.tab;
    const next = foldMap(tab, value);
    if (next === null) return;
    tab.map = next.map;
    tab.trail = next.trail;
  }

  refresh(): void {
    const tab = this.tab;
    if (tab.status !== 'connected' || tab.mapHere === tab.mapListed) return;
    tab.mapListed = tab.mapHere;
    if (tab.mapListed) tab.session?.addSupports([MAP_SUPPORT]);
    else {
      tab.session?.removeSupports([MAP_SUPPORT]);
      tab.map = null;
      tab.trail = [];
    }
  }
}
