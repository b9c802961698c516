// What a tab hands the built-in game's room map and combat meter: their GMCP messages.
import type { JsonValue } from '../connection/connection-types';

export interface MapSide {
  /** A "Dovetide.Map" message. */
  mapIn(value: JsonValue): void;
}

export interface MeterSide {
  /** A "Dovetide.Combat" message. */
  meterIn(value: JsonValue): void;
}
