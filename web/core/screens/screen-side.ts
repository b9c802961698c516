// The built-in game's login screens and hold, and its zone backdrop, as the tab drives them.
import type { JsonValue } from '../connection/connection-types';
import type { StyledRun } from '../text/styles';

export interface ScreenSide {
  /** Starts loading the login-screen modules. */
  preload(): void;
  /** A "Dovetide.Screen" message: a login screen is announced. */
  coming(value: JsonValue): void;
  /**
   * Received text: held behind an announced login screen (true), else only seen, for a shown
   * screen's in-game pattern (false: the tab writes it).
   */
  hold(runs: readonly StyledRun[], text: string): boolean;
  /** Releases held text. */
  releaseHeld(): void;
  /** Lets a shown screen rest. */
  rest(): void;
  /** Cancels a hold and retires a shown screen, for good. */
  drop(): void;
}

export interface BackdropSide {
  /** The backdrop may be shown in this tab (game, setting, dark theme). */
  readonly backgroundsHere: boolean;
  /** A "Dovetide.Background." message, by the rest of its package name. */
  background(kind: string, value: JsonValue): void;
  /** After a backdrop message, a size change, or a change of the setting or the theme. */
  refreshBackground(): void;
  /** The game left: the backdrop winds down. */
  quit(): void;
  dropBackground(): void;
}
