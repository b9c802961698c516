// Placeholders for the subsystems the store calls that are not built yet: the sound engine, the
// appearance code, the update store and the tab. Each does nothing; its own work replaces it here.
import type { AppearanceSettings } from '../settings/settings';
import type { AudioSettings } from '../sound/audio-settings';
import type { ClientStore } from './client-store.svelte';
import type { ConnectionStatus, RoutedLineOptions, SaveOffer, SavedStorageScope, StoreTab, TabOutput } from './tab';

/** The one audio engine of the page, as the store calls it. */
export interface SoundEngineApi {
  /** Takes a plain copy of the settings. */
  applySettings(settings: AudioSettings): void;
  setFocused(focused: boolean): void;
  setActiveTab(tabId: number | null): void;
}

/** Themes, fonts and zoom applied to the page, as the store calls them. */
export interface AppearanceApi {
  /** Writes the style variables; true when the theme's background or text colour changed. */
  applyAppearance(appearance: AppearanceSettings): boolean;
  /** Zooms the web view (desktop app); failures only reach the console. */
  applyZoom(zoom: number): Promise<void>;
  /** The theme's dark flag; an unknown theme counts as dark. */
  isDarkTheme(themeId: string): boolean;
}

/** The page's update state, started by the main page in the desktop app. */
export interface UpdateStoreApi {
  init(): Promise<void>;
}

export class PlaceholderSoundEngine implements SoundEngineApi {
  applySettings(): void {}
  setFocused(): void {}
  setActiveTab(): void {}
}

export const placeholderAppearance: AppearanceApi = {
  applyAppearance: () => false,
  applyZoom: async () => {},
  isDarkTheme: () => true,
};

export const placeholderUpdateStore: UpdateStoreApi = {
  init: async () => {},
};

let lastTabId = 0;

/** A tab that never connects: it keeps its identity and title and does nothing else. */
export class PlaceholderTab implements StoreTab {
  readonly id = ++lastTabId;
  characterId: string | null;
  status: ConnectionStatus = 'disconnected';
  title = '';
  mudName = '';
  unread = false;
  reconnectAt: number | null = null;
  saveOffer: SaveOffer | null = null;
  history: string[];
  output: TabOutput | null = null;

  constructor(
    readonly store: ClientStore,
    readonly profileId: string,
    characterId: string | null,
  ) {
    this.characterId = characterId;
    this.history = store.historyFor(profileId, characterId);
    this.refreshTitle();
  }

  get answersTo(): readonly string[] {
    return [this.title];
  }

  get label(): string {
    return this.title;
  }

  get refusesRouted(): string | null {
    return this.status === 'connected' ? null : "isn't connected";
  }

  refreshTitle(): void {
    const found = this.store.lookup(this.profileId, this.characterId);
    this.mudName = found?.profile.name ?? 'Unknown MUD';
    this.title = found?.character?.name ?? this.mudName;
  }

  adoptCharacter(characterId: string): void {
    this.characterId = characterId;
    this.store.historyChanged(this);
    this.saveOffer = null;
    this.refreshTitle();
  }

  connect(): void {}
  reconnectNow(): void {}
  dispose(): void {}
  async syncStorage(): Promise<void> {}
  async flushLog(): Promise<void> {}
  restartTimers(): void {}
  ensureLua(): void {}
  async reloadLua(): Promise<void> {}
  pushVars(): void {}
  refreshMeter(): void {}
  refreshMap(): void {}
  storageUpdated(_scope: SavedStorageScope, _text: string): void {}
  sendLine(_text: string, _fromLabel?: string, _options?: RoutedLineOptions): void {}
  system(_text: string): void {}
}

export function placeholderTab(store: ClientStore, profileId: string, characterId: string | null): StoreTab {
  return new PlaceholderTab(store, profileId, characterId);
}
