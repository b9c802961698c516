// What the login-screen recogniser hands the screens module, and what a built screen offers the
// tab. Elements are opaque here: the module makes them, the output view places them.

/** One character's colour in the built-in game's code: a letter, or itself a CSS colour when longer. */
export type ColourLetter = string;

export type ScreenCell = readonly [char: string, letter: ColourLetter];
export type ScreenRow = readonly ScreenCell[];

export type ScreenRowKind = 'wire' | 'lamp' | 'logo' | 'crumb' | 'tag' | 'banner' | 'live' | 'cred' | 'blank';

/** A recognised banner: its rows and one kind per row. */
export interface ScreenRows {
  rows: ScreenRow[];
  kinds: ScreenRowKind[];
}

/** What a shown screen offers the tab. */
export interface ScreenView<E = unknown> {
  /** Ends the animation on a still frame. */
  stop(): void;
  /** Stops for good and releases what it holds. */
  retire(): void;
  /** The prompt line joins the screen's picture. */
  joinPrompt(prompt: E): void;
}

export interface LoginScreenHandle<E = unknown> {
  el: E;
  view: ScreenView<E>;
  /** When the prompt is drawn in, in ms after `start`. */
  promptAt: number;
  start(): void;
}

/** The screens module, loaded on first use. */
export interface LoginScreensModule<E = unknown> {
  hasScreen(name: string, narrow: boolean): boolean;
  makeScreen(name: string, narrow: boolean, rows: ScreenRows, still: boolean): LoginScreenHandle<E> | null;
  /** The wide "lamplight" screen: the `LoginScreen` component mounted with its props. */
  mountLoginScreen(still: boolean, credits: readonly string[]): LoginScreenHandle<E>;
}
