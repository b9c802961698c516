// What a tab asks of the store that owns it: lookups made on every use (so edits apply at once),
// the settings it reads, and the notices it sends. `ClientStore` implements it.
import type { ScopeSets } from '../automation/engine';
import type { StorageTexts } from '../lua/lua-bridge-api';
import type { Character, MudProfile } from '../profiles/profiles';
import type { RouteOptions, SavedStorageScope, StoreTab } from './store-tab';

export interface TabStore {
  /** The open tabs in strip order. */
  readonly tabs: readonly StoreTab[];
  lookup(profileId: string, characterId: string | null): { profile: MudProfile; character: Character | null } | null;
  scopes(profileId: string, characterId: string | null): ScopeSets;
  storageFor(profileId: string, characterId: string | null): StorageTexts;
  /** A copy of the saved history, while history saving is on. */
  historyFor(profileId: string, characterId: string | null): string[];
  readonly historySize: number;
  historyChanged(tab: StoreTab, command?: string): void;
  isActive(tab: StoreTab): boolean;
  /** Another live tab of a character goes by this title (ignoring case). */
  nameInUse(title: string, exceptTab: StoreTab): boolean;
  /** Routes a "#name command" among the open tabs; answers the message for the sender, or null. */
  route(fromTab: StoreTab, name: string, command: string, options: RouteOptions): string | null;
  readonly animatedLogin: boolean;
  readonly darkTheme: boolean;
  readonly mapOpen: boolean;
  readonly meterOn: boolean;
  /** Zone backdrops are on and the theme is dark. */
  readonly zoneBackgrounds: boolean;
  readonly debugView: boolean;
  readonly services: { readSavedPassword(account: string): Promise<string | null> };
  shouldOfferSave(profileId: string, name: string): boolean;
  passwordRejected(profileId: string, characterId: string): void;
  /** A tab saved one of its storage tables; the other tabs that share it are told. */
  storageSaved(scope: SavedStorageScope, text: string, fromTab: StoreTab): void;
  automationChanged(): void;
  varsChanged(): void;
  luaError(itemId: string | null, line: number | null, message: string): void;
}
