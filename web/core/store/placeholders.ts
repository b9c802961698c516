// Placeholders for the subsystems the store calls that are not built yet: the sound engine and the
// appearance code. Each does nothing; its own work replaces it here.
import type { AppearanceSettings } from '../settings/settings';
import type { AudioSettings } from '../sound/audio-settings';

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
