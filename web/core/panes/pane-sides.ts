// What a tab hands the built-in game's room map and combat meter: their GMCP messages, and the
// moments to check what the tab announces to the server.
import type { JsonValue } from '../connection/connection-types';

export interface MapSide {
  /** A "Dovetide.Map" message. */
  mapIn(value: JsonValue): void;
  /** The pane opened or closed: announce the map, or withdraw it and drop the map. */
  refresh(): void;
}

export interface MeterSide {
  /** A "Dovetide.Combat" message. */
  meterIn(value: JsonValue): void;
  /** A member row was clicked. */
  select(name: string): void;
  /** The meter setting changed: announce or withdraw the meter, emptying it when off. */
  refresh(): void;
}
