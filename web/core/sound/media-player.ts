// One tab's door to the sound engine: the game's Client.Media messages, automation's action sounds
// and Lua's sound calls become requests; the library finds the bytes and the engine (effects) or the
// tab's layer (ambience and music) plays them. What can't be played is noted once through the library.
import type { JsonValue } from '../connection/connection-types';
import { clamp } from '../values';
import type { MediaPlayerApi } from './media-player-api';
import { gmcpPlayRequest, gmcpStopFilter, luaSoundActions, messageFields, textField, type LuaSoundOp } from './media-messages';
import type { PlayRequest, SoundEngineApi } from './sound-engine-api';
import type { SoundFilter } from './sound-filter';
import { SoundTooLongError } from './sound-limits';
import type { SoundLibrary } from './sound-library';
import { soundProblem } from './sound-problems';
import type { SoundRequest } from './sound-request';
import { joinUrl } from './sound-rules';

export const NOT_PLAYABLE_TEXT = "it isn't a sound this app can play";

const MEDIA_PREFIX = 'Client.Media';

export type PlayerEngine = Pick<
  SoundEngineApi,
  'allowPlay' | 'audible' | 'hasDecoded' | 'preload' | 'playEffect' | 'stopEffects' | 'layer' | 'removeLayer'
>;
export type PlayerLibrary = Pick<SoundLibrary, 'get' | 'cacheKey' | 'reset' | 'once' | 'dispose'>;

export class GmcpMediaPlayer implements MediaPlayerApi {
  /** The base address from Client.Media.Default; empty when none. */
  private base = '';
  private disposed = false;

  constructor(
    /** The owning tab's id, read once the tab exists. */
    private readonly tabId: () => number,
    private readonly library: PlayerLibrary,
    private readonly engine: PlayerEngine,
  ) {}

  /** A new connection attempt: the base address and the library's memory go. */
  reset(): void {
    this.base = '';
    this.library.reset();
  }

  play(request: SoundRequest): void {
    void this.playing(request).catch((error: unknown) => console.error('sound request failed', error));
  }

  stop(filter: SoundFilter): void {
    if (this.disposed) return;
    try {
      if (!filter.channel || filter.channel === 'effects') this.engine.stopEffects(filter, this.tabId());
      if (filter.channel !== 'effects') this.engine.layer(this.tabId())?.stop(filter);
    } catch (error) {
      // Like a failed play: the game and the scripts go on without sound.
      console.error('sound stop failed', error);
    }
  }

  /** The file's address: the message's own base for this message, else the stored one. */
  urlFor(name: string, value: JsonValue): string | undefined {
    const base = textField(messageFields(value), 'url') ?? this.base;
    return base === '' ? undefined : joinUrl(base, name);
  }

  /** True for every Client.Media package, whether or not it does anything. */
  gmcp(pkg: string, value: JsonValue): boolean {
    if (!pkg.startsWith(MEDIA_PREFIX)) return false;
    const fields = messageFields(value);
    switch (pkg) {
      case 'Client.Media.Default':
        this.base = textField(fields, 'url') ?? '';
        break;
      case 'Client.Media.Load': {
        const name = textField(fields, 'name');
        if (name !== undefined) void this.load(name, this.urlFor(name, value));
        break;
      }
      case 'Client.Media.Play': {
        const name = textField(fields, 'name');
        const request = name === undefined ? null : gmcpPlayRequest(value, this.urlFor(name, value));
        if (request) this.play(request);
        break;
      }
      case 'Client.Media.Stop':
        this.stop(gmcpStopFilter(value));
        break;
    }
    return true;
  }

  lua(op: LuaSoundOp): void {
    const { play, stop } = luaSoundActions(op);
    for (const filter of stop) this.stop(filter);
    if (play) this.play(play);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.library.dispose();
    this.engine.removeLayer(this.tabId());
  }

  private async playing(request: SoundRequest): Promise<void> {
    if (this.disposed || !this.engine.allowPlay()) return;
    if (request.channel === 'effects' && !this.engine.audible()) return;
    const cacheKey = this.library.cacheKey(request.name);
    if (request.channel !== 'music' && this.engine.hasDecoded(cacheKey)) {
      try {
        await this.start(request, new Uint8Array(), cacheKey);
        return;
      } catch {
        // Evicted meanwhile: fetch it again below.
      }
    }
    const address = request.url ?? (this.base === '' ? undefined : joinUrl(this.base, request.name));
    const bytes = await this.library.get(request.name, address);
    if (!bytes || this.disposed) return;
    try {
      await this.start(request, bytes, cacheKey);
    } catch (error) {
      const reason = error instanceof SoundTooLongError ? error.message : NOT_PLAYABLE_TEXT;
      this.library.once(request.name, soundProblem.notPlayed(request.name, reason), `play:${reason}`);
    }
  }

  private async start(request: SoundRequest, bytes: Uint8Array, cacheKey: string): Promise<void> {
    const ready: PlayRequest = { ...request, bytes, cacheKey, volume: clamp(request.volume, 0, 1) };
    if (ready.channel === 'effects') return this.engine.playEffect(ready, this.tabId());
    const layer = this.engine.layer(this.tabId());
    if (!layer) return;
    if (ready.channel === 'ambience') return layer.playAmbience(ready);
    layer.playMusic(ready);
  }

  private async load(name: string, address: string | undefined): Promise<void> {
    if (this.disposed || !this.engine.allowPlay()) return;
    const cacheKey = this.library.cacheKey(name);
    if (this.engine.hasDecoded(cacheKey)) return;
    const bytes = await this.library.get(name, address);
    if (bytes && !this.disposed) await this.engine.preload(cacheKey, bytes);
  }
}
