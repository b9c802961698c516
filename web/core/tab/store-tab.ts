// What the store needs of a tab, and the records they exchange. The `Tab` class implements
// `StoreTab`; `TabFactory` is how the store makes one: the page's composition root gives the real
// one, tests give their own.
import type { ConnectionStatus } from '../connection/connection-types';
import type { TabStore } from './tab-store';

export type { ConnectionStatus };

/** A login typed by hand that the tab offers to save. */
export interface SaveOffer {
  name: string;
  password: string;
}

/** The Lua storage table a tab hands back: the character's, the MUD's or the global one. */
export type SavedStorageScope = 'global' | 'mud' | 'character';

/** How a route is asked for. */
export interface RouteOptions {
  /** The user typed the route (not an alias, key or script). */
  attended: boolean;
  /** The line came out of a command routed here from another tab. */
  routedIn: boolean;
}

/** How a routed line arrives: typed by the user somewhere or not, kept in the history or not. */
export interface RoutedLineOptions {
  unattended: boolean;
  remember: boolean;
}

/** The part of a tab's output view the store calls. */
export interface TabOutput {
  /** Re-adjusts explicit colours after the theme's background or text colour changed. */
  refreshColors(): void;
}

export interface StoreTab {
  /** Counts up from 1 for each tab made in a page run. */
  readonly id: number;
  readonly profileId: string;
  /** Null for a tab without a character; set by `adoptCharacter`. */
  readonly characterId: string | null;
  readonly status: ConnectionStatus;
  /** The character's name, or the MUD's name without a character. */
  readonly title: string;
  unread: boolean;
  /** Time in ms of the planned reconnect, or null. */
  readonly reconnectAt: number | null;
  saveOffer: SaveOffer | null;
  /** Typed lines, oldest first. */
  readonly history: readonly string[];
  /** The attached output view, null until it mounts. */
  readonly output: TabOutput | null;
  /** The names a route may use for this tab. */
  readonly answersTo: readonly string[];
  /** The tab's name in routing messages. */
  readonly label: string;
  /** Why the tab takes no routed line now ("isn't connected", ...), or null. */
  readonly refusesRouted: string | null;

  connect(): void;
  reconnectNow(): void;
  /** Stops everything the tab runs and closes its connection; the store then drops it. */
  dispose(): void;
  /** Saves the tab's Lua storage tables through `ClientStore.storageSaved`. */
  syncStorage(): Promise<void>;
  /** Settles when every log append started so far has finished. */
  flushLog(): Promise<void>;
  refreshTitle(): void;
  restartTimers(): void;
  ensureLua(): void;
  reloadLua(announce: boolean): Promise<void>;
  pushVars(): void;
  refreshMeter(): void;
  refreshMap(): void;
  storageUpdated(scope: SavedStorageScope, text: string): void;
  adoptCharacter(characterId: string): void;
  sendLine(text: string, fromLabel?: string, options?: RoutedLineOptions): void;
  /** Shows a system line in the tab. */
  system(text: string): void;
}

export type TabFactory<T extends StoreTab = StoreTab> = (store: TabStore, profileId: string, characterId: string | null) => T;
