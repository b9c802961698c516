// One tab's ambience and music, behind two gates that open only while the tab is the active one, so
// that switching tabs crossfades their background sound.
import type { PlayRequest, TabSoundLayerApi } from '../../core/sound/sound-engine-api';
import { soundIdentity, soundMatches, type SoundFilter, type SoundIdentity } from '../../core/sound/sound-filter';
import {
  AMBIENCE_FADE_MS,
  FIRST_MUSIC_FADE_MS,
  MAX_AMBIENCE,
  MAX_STREAMED_AMBIENCE,
  MUSIC_FADE_MS,
  QUICK_FADE_MS,
  SoundTooLongError,
  TAB_RAMP_MS,
} from '../../core/sound/sound-limits';
import { playBuffer, playStream, rampGain, scheduleFadeOut, type Playback, type StreamPlayback } from './playback';

/** What a layer needs of the engine. */
export interface LayerEngine {
  context(): BaseAudioContext;
  output(channel: 'ambience' | 'music'): AudioNode;
  decode(key: string, bytes: Uint8Array): Promise<AudioBuffer>;
  audible(): boolean;
}

interface LayerSound extends SoundIdentity {
  gain: GainNode;
  playback: Playback;
  streamed: boolean;
}

/** Nodes stay connected this long after the layer was disposed, so that the last fades finish. */
const RELEASE_MS = 500;

export class TabSoundLayer implements TabSoundLayerApi {
  private readonly ambienceOut: GainNode;
  private readonly musicOut: GainNode;
  private readonly tabGates: GainNode[];
  /** Insertion order is the age order: a replaced key counts as new. */
  private readonly ambience = new Map<string, LayerSound>();
  private music: LayerSound | null = null;
  private readonly streams = new Set<StreamPlayback>();
  private disposed = false;

  constructor(
    private readonly engine: LayerEngine,
    audible: boolean,
  ) {
    const ctx = engine.context();
    this.ambienceOut = ctx.createGain();
    this.musicOut = ctx.createGain();
    this.tabGates = (['ambience', 'music'] as const).map((channel) => {
      const gate = ctx.createGain();
      gate.gain.value = audible ? 1 : 0;
      gate.connect(engine.output(channel));
      return gate;
    });
    this.ambienceOut.connect(this.tabGates[0]);
    this.musicOut.connect(this.tabGates[1]);
  }

  setAudible(audible: boolean): void {
    for (const gate of this.tabGates) rampGain(gate, audible ? 1 : 0, TAB_RAMP_MS);
  }

  async playAmbience(request: PlayRequest): Promise<void> {
    let samples: AudioBuffer | null = null;
    try {
      samples = await this.engine.decode(request.cacheKey || request.name, request.bytes);
    } catch (error) {
      // Too long to decode: streamed instead.
      if (!(error instanceof SoundTooLongError)) throw error;
    }
    if (this.disposed) return;
    const identity = soundIdentity(request);
    const playing = this.ambience.get(identity.key);
    if (playing && playing.name === request.name && request.continue !== false) {
      rampGain(playing.gain, request.volume, QUICK_FADE_MS);
      return;
    }
    if (playing) this.stopAmbience(identity.key, playing, request.fadeout ?? AMBIENCE_FADE_MS);

    const gain = this.engine.context().createGain();
    gain.gain.value = 0;
    gain.connect(this.ambienceOut);
    const playback = samples ? playBuffer(gain, samples, request.loops, 0) : this.stream(request, gain);
    const fadeIn = request.fadein ?? AMBIENCE_FADE_MS;
    rampGain(gain, request.volume, fadeIn);
    if (request.loops === 1 && request.fadeout)
      scheduleFadeOut(gain, playback, request.fadeout, request.volume, fadeIn, request.start ?? 0);

    const sound: LayerSound = { ...identity, gain, playback, streamed: !samples };
    this.ambience.set(identity.key, sound);
    void playback.ended.then(() => {
      if (this.ambience.get(identity.key) === sound) this.ambience.delete(identity.key);
      gain.disconnect();
    });
    this.keepAmbienceBounded(sound);
  }

  playMusic(request: PlayRequest): void {
    if (this.disposed) return;
    const previous = this.music;
    if (previous && previous.name === request.name && request.continue !== false) {
      rampGain(previous.gain, request.volume, QUICK_FADE_MS);
      return;
    }
    const gain = this.engine.context().createGain();
    gain.gain.value = 0;
    gain.connect(this.musicOut);
    const playback = this.stream(request, gain);
    previous?.playback.stop(request.fadeout ?? MUSIC_FADE_MS);

    const sound: LayerSound = { ...soundIdentity(request), gain, playback, streamed: true };
    this.music = sound;
    void playback.ended.then(() => {
      if (this.music === sound) this.music = null;
      gain.disconnect();
    });
    const fadeIn = request.fadein ?? (previous ? MUSIC_FADE_MS : FIRST_MUSIC_FADE_MS);
    rampGain(gain, request.volume, fadeIn);
    if (request.loops === 1 && request.fadeout)
      scheduleFadeOut(gain, playback, request.fadeout, request.volume, fadeIn, request.start ?? 0);
  }

  stop(filter: SoundFilter): void {
    if (filter.channel !== 'music' && filter.channel !== 'effects') {
      for (const [key, sound] of this.ambience) {
        if (soundMatches(sound, filter)) this.stopAmbience(key, sound, filter.fadeout ?? AMBIENCE_FADE_MS);
      }
    }
    if (filter.channel !== 'ambience' && filter.channel !== 'effects' && this.music && soundMatches(this.music, filter)) {
      this.music.playback.stop(filter.fadeout ?? MUSIC_FADE_MS);
      this.music = null;
    }
  }

  pauseMusic(): void {
    for (const stream of this.streams) stream.pause();
  }

  resumeMusic(): void {
    for (const stream of this.streams) stream.resume();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.stop({ fadeout: QUICK_FADE_MS });
    setTimeout(() => {
      for (const node of [this.ambienceOut, this.musicOut, ...this.tabGates]) node.disconnect();
    }, RELEASE_MS);
  }

  private stream(request: PlayRequest, gain: GainNode): StreamPlayback {
    const playback = playStream(request.bytes, gain, request.loops, request.start ?? 0, () => this.engine.audible());
    this.streams.add(playback);
    void playback.ended.then(() => this.streams.delete(playback));
    return playback;
  }

  private stopAmbience(key: string, sound: LayerSound, fadeMs: number): void {
    sound.playback.stop(fadeMs);
    this.ambience.delete(key);
  }

  /** Every new key would otherwise start another sound that loops forever: the oldest give way. */
  private keepAmbienceBounded(newest: LayerSound): void {
    const streamed = [...this.ambience.values()].filter((sound) => sound.streamed);
    if (newest.streamed && streamed.length > MAX_STREAMED_AMBIENCE) this.stopAmbience(streamed[0].key, streamed[0], AMBIENCE_FADE_MS);
    for (const [key, sound] of this.ambience) {
      if (this.ambience.size <= MAX_AMBIENCE) break;
      this.stopAmbience(key, sound, AMBIENCE_FADE_MS);
    }
  }
}
