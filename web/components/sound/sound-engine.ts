// The page's one audio engine: the gain graph in front of the output, the user's levels, the focus
// gate, the decoded-sound cache, the effects of every tab and each tab's layer of ambience and music.
import { defaultAudioSettings, type AudioSettings } from '../../core/sound/audio-settings';
import { DecodedCache } from '../../core/sound/decoded-cache';
import { PlayLimit } from '../../core/sound/play-limit';
import type { PlayRequest, SoundEngineApi } from '../../core/sound/sound-engine-api';
import { soundIdentity, soundMatches, type SoundFilter, type SoundIdentity } from '../../core/sound/sound-filter';
import { soundLength } from '../../core/sound/sound-length';
import {
  COARSE_DECODED_CACHE_BYTES,
  DECODED_CACHE_BYTES,
  DECODED_SOUND_LIMIT,
  FOCUS_RAMP_MS,
  FOCUS_SUSPEND_MS,
  MAX_EFFECTS,
  PROBE_FILE_LIMIT,
  QUICK_FADE_MS,
  SoundTooLongError,
} from '../../core/sound/sound-limits';
import type { SoundChannel } from '../../core/sound/sound-request';
import { playBuffer, rampGain, type Playback } from './playback';
import { TabSoundLayer } from './tab-sound-layer';

export interface SoundEngineOptions {
  /** Makes the audio context when first needed. */
  createContext?: () => BaseAudioContext;
  /** Connects the focus gate to the output. */
  connectOutput?: (ctx: BaseAudioContext, gate: AudioNode) => void;
  /** Touch devices get the smaller cache; asked of the page at start when not given. */
  coarsePointer?: boolean;
  /** Milliseconds for the start limit. */
  now?: () => number;
}

interface PlayingEffect extends SoundIdentity {
  tabId: number;
  gain: GainNode;
  playback: Playback;
}

/** Time constant of the approach to a new level, so that a slider's steps do not click. */
const LEVEL_SMOOTHING_S = 0.03;
/** The too-long set stops growing here; later keys are looked at again on every request. */
const TOO_LONG_KEYS = 1000;
const CHANNELS: SoundChannel[] = ['ambience', 'effects', 'music'];

function level(settings: AudioSettings, stage: 'master' | SoundChannel): number {
  return settings.muted[stage] ? 0 : settings[stage];
}

const ignore = () => {};

export class SoundEngine implements SoundEngineApi {
  private ctx: BaseAudioContext | null = null;
  private masterGain: GainNode | null = null;
  private focusGain: GainNode | null = null;
  private channelGain: Record<SoundChannel, GainNode> | null = null;
  private settings = defaultAudioSettings();
  private focused = true;
  private activeTab: number | null = null;
  private readonly layers = new Map<number, TabSoundLayer>();
  private readonly closed = new Set<number>();
  /** Oldest first. */
  private effects: PlayingEffect[] = [];
  private readonly cache: DecodedCache<AudioBuffer>;
  private readonly decoding = new Map<string, Promise<AudioBuffer>>();
  private readonly tooLong = new Set<string>();
  private readonly plays = new PlayLimit();
  private suspendTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly createContext: () => BaseAudioContext;
  private readonly connectOutput: (ctx: BaseAudioContext, gate: AudioNode) => void;
  private readonly now: () => number;

  constructor(options: SoundEngineOptions = {}) {
    this.createContext = options.createContext ?? (() => new AudioContext());
    this.connectOutput = options.connectOutput ?? ((ctx, gate) => gate.connect(ctx.destination));
    this.now = options.now ?? (() => performance.now());
    const coarse = options.coarsePointer ?? matchMedia('(pointer: coarse)').matches;
    this.cache = new DecodedCache(coarse ? COARSE_DECODED_CACHE_BYTES : DECODED_CACHE_BYTES);
  }

  /** The audio context, made with its graph on first use. */
  context(): BaseAudioContext {
    return this.ctx ?? this.build();
  }

  applySettings(settings: AudioSettings): void {
    this.settings = structuredClone(settings);
    if (!this.ctx) return;
    const now = this.ctx.currentTime;
    this.masterGain!.gain.setTargetAtTime(level(this.settings, 'master'), now, LEVEL_SMOOTHING_S);
    for (const channel of CHANNELS) this.channelGain![channel].gain.setTargetAtTime(level(this.settings, channel), now, LEVEL_SMOOTHING_S);
    this.updateFocus();
  }

  setFocused(focused: boolean): void {
    this.focused = focused;
    this.updateFocus();
  }

  audible(): boolean {
    return this.focused || !this.settings.quietInBackground;
  }

  updateFocus(): void {
    const ctx = this.ctx;
    if (!ctx) return;
    if (this.suspendTimer !== null) clearTimeout(this.suspendTimer);
    this.suspendTimer = null;
    if (this.audible()) {
      this.resume();
      rampGain(this.focusGain!, 1, FOCUS_RAMP_MS);
      return;
    }
    rampGain(this.focusGain!, 0, FOCUS_RAMP_MS);
    this.suspendTimer = setTimeout(() => {
      this.suspendTimer = null;
      for (const layer of this.layers.values()) layer.pauseMusic();
      this.suspend();
    }, FOCUS_SUSPEND_MS);
  }

  setActiveTab(tabId: number | null): void {
    this.activeTab = tabId;
    for (const [id, layer] of this.layers) layer.setAudible(id === tabId);
  }

  layer(tabId: number): TabSoundLayer | null {
    if (this.closed.has(tabId)) return null;
    let layer = this.layers.get(tabId);
    if (!layer) {
      layer = new TabSoundLayer(this, tabId === this.activeTab);
      this.layers.set(tabId, layer);
    }
    return layer;
  }

  removeLayer(tabId: number): void {
    this.closed.add(tabId);
    this.layers.get(tabId)?.dispose();
    this.layers.delete(tabId);
    this.stopEffects({ fadeout: QUICK_FADE_MS }, tabId);
  }

  allowPlay(): boolean {
    return this.plays.allow(this.now());
  }

  hasDecoded(key: string): boolean {
    return this.cache.has(key);
  }

  async preload(key: string, bytes: Uint8Array): Promise<void> {
    await this.decode(key, bytes).catch(ignore);
  }

  decode(key: string, bytes: Uint8Array): Promise<AudioBuffer> {
    const hit = this.cache.get(key);
    if (hit) return Promise.resolve(hit);
    let decoding = this.decoding.get(key);
    if (!decoding) {
      decoding = this.decodeOnce(key, bytes);
      this.decoding.set(key, decoding);
      const forget = () => this.decoding.delete(key);
      decoding.then(forget, forget);
    }
    return decoding;
  }

  /** The channel gain that a layer connects to. */
  output(channel: SoundChannel): GainNode {
    this.context();
    return this.channelGain![channel];
  }

  async playEffect(request: PlayRequest, tabId: number): Promise<void> {
    if (!this.audible()) return;
    this.context();
    const samples = await this.decode(request.cacheKey || request.name, request.bytes);
    if (!this.audible() || this.closed.has(tabId)) return;
    const gain = this.context().createGain();
    gain.gain.value = request.volume;
    gain.connect(this.channelGain!.effects);
    const playback = playBuffer(gain, samples, request.loops, request.fadein ?? 0);
    const effect: PlayingEffect = { ...soundIdentity(request), tabId, gain, playback };
    this.effects.push(effect);
    void playback.ended.then(() => {
      this.effects = this.effects.filter((playing) => playing !== effect);
      gain.disconnect();
    });
    // The oldest goes, whatever its priority.
    while (this.effects.length > MAX_EFFECTS) this.effects.shift()!.playback.stop(0);
  }

  stopEffects(filter: SoundFilter, tabId?: number): void {
    for (const effect of this.effects) {
      if ((tabId === undefined || effect.tabId === tabId) && soundMatches(effect, filter)) effect.playback.stop(filter.fadeout ?? 0);
    }
  }

  soundMatches(sound: SoundIdentity, filter: SoundFilter): boolean {
    return soundMatches(sound, filter);
  }

  private build(): BaseAudioContext {
    const ctx = this.createContext();
    this.ctx = ctx;
    const gain = (value: number, to: AudioNode) => {
      const node = ctx.createGain();
      node.gain.value = value;
      node.connect(to);
      return node;
    };
    this.focusGain = ctx.createGain();
    this.connectOutput(ctx, this.focusGain);
    this.masterGain = gain(level(this.settings, 'master'), this.focusGain);
    const master = this.masterGain;
    this.channelGain = {
      ambience: gain(level(this.settings, 'ambience'), master),
      effects: gain(level(this.settings, 'effects'), master),
      music: gain(level(this.settings, 'music'), master),
    };
    this.focusGain.gain.value = this.audible() ? 1 : 0;
    if (!this.audible()) this.suspend();
    const wake = () => {
      if (this.audible()) this.resume();
    };
    window.addEventListener('pointerdown', wake, true);
    window.addEventListener('keydown', wake, true);
    return ctx;
  }

  /** Resumes the context and every stream. Never awaited: on some platforms resuming does not settle until a user gesture. */
  private resume(): void {
    const ctx = this.ctx as AudioContext;
    if (typeof ctx.resume === 'function') ctx.resume().catch(ignore);
    for (const layer of this.layers.values()) layer.resumeMusic();
  }

  private suspend(): void {
    const ctx = this.ctx as AudioContext;
    try {
      ctx.suspend().catch(ignore);
    } catch {
      // A context that cannot be suspended plays on behind the closed gate.
    }
  }

  private async decodeOnce(key: string, bytes: Uint8Array): Promise<AudioBuffer> {
    if (this.tooLong.has(key)) throw new SoundTooLongError();
    // Asked for a sound that was decoded when the caller looked but has since left the cache.
    if (bytes.length === 0) throw new Error('the sound is no longer decoded');
    const ctx = this.context();
    const seconds = bytes.length > PROBE_FILE_LIMIT ? Infinity : soundLength(bytes);
    if (!(seconds * ctx.sampleRate * 2 * 4 <= DECODED_SOUND_LIMIT)) throw this.refuse(key);
    const samples = await ctx.decodeAudioData(bytes.slice().buffer);
    const size = samples.length * samples.numberOfChannels * 4;
    if (size > DECODED_SOUND_LIMIT) throw this.refuse(key);
    this.cache.insert(key, samples, size);
    return samples;
  }

  private refuse(key: string): SoundTooLongError {
    if (this.tooLong.size < TOO_LONG_KEYS) this.tooLong.add(key);
    return new SoundTooLongError();
  }
}
