// The built-in game's login screens and hold, and its zone backdrop, as the tab drives them.
import type { JsonValue } from '../connection/connection-types';
import type { MudProfile } from '../profiles/profiles';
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
  /** The backdrop may be shown in this tab (setting, theme, game). */
  here(profile: MudProfile): boolean;
  /** A "Dovetide.Background." message, by the rest of its package name. */
  message(name: string, value: JsonValue): void;
  /** The setting or the theme changed. */
  refresh(): void;
  /** The game left: the backdrop winds down. */
  quit(): void;
  drop(): void;
}
