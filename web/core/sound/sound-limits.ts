// The engine's limits and default fades, and the failure of a sound too long to decode.

/** Effects playing at once over all tabs. */
export const MAX_EFFECTS = 16;
/** Budget of the decoded-sound cache. */
export const DECODED_CACHE_BYTES = 96 * 1024 * 1024;
/** The budget on devices whose main pointer is coarse (touch). */
export const COARSE_DECODED_CACHE_BYTES = 32 * 1024 * 1024;
export const AMBIENCE_FADE_MS = 2000;
export const MUSIC_FADE_MS = 3000;
/** Music that starts while no music plays fades in this fast. */
export const FIRST_MUSIC_FADE_MS = 1000;
export const FOCUS_RAMP_MS = 500;
/** After the focus gate closed, streams pause and the context suspends this much later. */
export const FOCUS_SUSPEND_MS = 550;
export const TAB_RAMP_MS = 1000;
/** Volume changes of a sound that goes on playing, and the fade of a closing tab. */
export const QUICK_FADE_MS = 300;
export const MAX_PLAYS_PER_SECOND = 30;
/** Largest decoded size of one sound: 32-bit float samples. */
export const DECODED_SOUND_LIMIT = 40 * 1024 * 1024;
/** Files larger than this are too long without looking inside. */
export const PROBE_FILE_LIMIT = 10 * 1024 * 1024;
/** At most this many ambience sounds per layer, and this many of them streamed. */
export const MAX_AMBIENCE = 8;
export const MAX_STREAMED_AMBIENCE = 4;

export class SoundTooLongError extends Error {
  constructor() {
    super("it's too long for a sound effect (keep those under about 100 seconds)");
    this.name = 'SoundTooLongError';
  }
}
