// The one audio engine of the page, as the store calls it.
import type { AudioSettings } from './audio-settings';

export interface SoundEngineApi {
  /** Takes a plain copy of the settings. */
  applySettings(settings: AudioSettings): void;
  setFocused(focused: boolean): void;
  setActiveTab(tabId: number | null): void;
}
