// The one audio engine of the page and each tab's layer of ambience and music, as their callers see them.
import type { AudioSettings } from './audio-settings';
import type { SoundFilter, SoundIdentity } from './sound-filter';
import type { SoundRequest } from './sound-request';

/** A request on its way into the engine: the file's bytes (empty when already decoded), its cache key and a
 * volume already clamped to 0..1. */
export interface PlayRequest extends SoundRequest {
  bytes: Uint8Array;
  cacheKey: string;
}

/** Decoded samples; the audio API's own buffer satisfies it. */
export interface DecodedSound {
  readonly duration: number;
  readonly length: number;
  readonly numberOfChannels: number;
  readonly sampleRate: number;
}

/** What the store tells the engine: the settings, the window's focus and the active tab. */
export interface SoundEngineControls {
  /** Takes a plain copy of the settings. */
  applySettings(settings: AudioSettings): void;
  setFocused(focused: boolean): void;
  setActiveTab(tabId: number | null): void;
}

export interface SoundEngineApi extends SoundEngineControls {
  /** The window has the focus, or sound is wanted in the background too. */
  audible(): boolean;
  /** Moves the focus gate to match `audible`. */
  updateFocus(): void;
  /** The tab's layer, made on first use; null once the tab was removed. */
  layer(tabId: number): TabSoundLayerApi | null;
  /** The tab is closing: its layer goes and its effects fade out over 300 ms. */
  removeLayer(tabId: number): void;
  /** The start limit shared by all tabs; every true answer counts one start. */
  allowPlay(): boolean;
  hasDecoded(key: string): boolean;
  /** Decodes into the cache, ignoring every failure. */
  preload(key: string, bytes: Uint8Array): Promise<void>;
  /** Fails with `SoundTooLongError` or the decoder's own error. */
  decode(key: string, bytes: Uint8Array): Promise<DecodedSound>;
  /** Plays one effect; fails with the decode failure. */
  playEffect(request: PlayRequest, tabId: number): Promise<void>;
  /** Stops the matching effects of that tab, or of every tab when no tab is given. */
  stopEffects(filter: SoundFilter, tabId?: number): void;
  soundMatches(sound: SoundIdentity, filter: SoundFilter): boolean;
}

/** One tab's ambience and music, heard only while the tab is the active one. */
export interface TabSoundLayerApi {
  /** Ramps the tab's gates open or shut. */
  setAudible(audible: boolean): void;
  /** Fails with the decoder's own error; a sound too long to decode is streamed instead. */
  playAmbience(request: PlayRequest): Promise<void>;
  /** Starts at once and never fails. */
  playMusic(request: PlayRequest): void;
  stop(filter: SoundFilter): void;
  /** Pauses or resumes every stream of the layer. */
  pauseMusic(): void;
  resumeMusic(): void;
  dispose(): void;
}
