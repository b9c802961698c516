// What the tab hands the zone backdrop module, and what the module's layer offers the tab.
// Elements are opaque here: the module makes its own inside the output's backdrop element.

/** The room the game says the player is in, validated. */
export interface BackdropRoom {
  area: string;
  vnum: number;
  title: string;
  /** How the player arrived: "walk", "login", "magic", "death", "fall", "window" or "frame". */
  how: string;
  out: boolean;
  water: boolean;
  deep: boolean;
}

export interface BackgroundLayerApi {
  sky(hour: number, sun: string, sky: string, snow: boolean): void;
  dream(type: string, strength: number): void;
  roomIn(room: BackdropRoom): void;
  /** The game left: fade to the bare sky. */
  quit(): void;
  destroy(): void;
}

export interface BackgroundLayerOptions {
  /** One still frame per change, for reduced motion. */
  still: boolean;
  /** The output's font family, read when the layer draws. */
  font: () => string;
}

/** The backdrop module, loaded on first use. */
export interface BackdropModule<E = unknown> {
  createLayer(host: E, options: BackgroundLayerOptions): BackgroundLayerApi;
}
