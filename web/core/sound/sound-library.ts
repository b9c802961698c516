// One tab's sound files: finds a sound's bytes in the MUD's sound folder (desktop), else downloads
// them (through the host on the desktop, straight into memory in the web client). It keeps one
// load per request in flight, remembers recent failures, limits concurrent downloads and reports
// each problem once to the tab.
import { rejectionText } from '../host';
import type { MudProfile } from '../profiles/profiles';
import type { SoundLibraryApi } from './sound-library-api';
import { soundProblem } from './sound-problems';
import { isSoundName, isSoundUrlAllowed, soundFolderName, soundHost } from './sound-rules';
import { downloadSound, type Fetch } from './web-download';

/** Failures are not tried again for this long. */
export const FAILURE_MEMORY_MS = 60_000;
export const MAX_REMEMBERED_FAILURES = 1000;
export const MAX_DOWNLOADS = 4;
/** UTF-16 units: longer addresses are ignored without a word. */
export const MAX_ADDRESS_LENGTH = 2000;
/** Problem keys held between two resets; one more is still reported. */
export const MAX_PROBLEM_KEYS = 500;

/** The host's commands, as the page calls them. */
export type SoundHostCall = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

export interface SoundLibraryOptions {
  /** The tab's current profile. */
  profile: () => MudProfile | null;
  /** The tab's problem callback. */
  note: (text: string) => void;
  /** The desktop host; null in the web client. */
  host: SoundHostCall | null;
  /** The sounds folder as the player is shown it, read when a sound is missing from it. */
  soundsFolder: () => string;
  /** The web client's download; unused on the desktop. */
  fetch: Fetch;
  clock: { now(): number };
}

/** A load that waited for a download slot while the library was reset or closed. */
const DROPPED = Symbol('dropped');
type Loaded = Uint8Array | null | typeof DROPPED;

const requestKey = (name: string, address: string | undefined): string => `${name}\0${address ?? ''}`;

export class SoundLibrary implements SoundLibraryApi {
  private readonly noted = new Set<string>();
  private readonly inflight = new Map<string, Promise<Loaded>>();
  private readonly failed = new Map<string, number>();
  private downloads = 0;
  private waiting: { go: () => void; drop: () => void }[] = [];

  constructor(private readonly options: SoundLibraryOptions) {}

  /** The decoded-sound cache key: sounds of different MUDs never share one. */
  cacheKey(name: string): string {
    const profile = this.options.profile();
    return `${profile ? soundFolderName(profile.name) : ''}/${name}`;
  }

  /** The sound's bytes, or null when it can't be had (the reason is noted once). */
  async get(name: string, address?: string): Promise<Uint8Array | null> {
    if (address !== undefined && address.length > MAX_ADDRESS_LENGTH) return null;
    if (!isSoundName(name)) return this.load(name, address);
    const key = requestKey(name, address);
    const failedAt = this.failed.get(key);
    if (failedAt !== undefined && this.options.clock.now() - failedAt < FAILURE_MEMORY_MS) return null;
    let loading = this.inflight.get(key);
    if (!loading) {
      loading = this.run(name, address).then((bytes) => {
        if (bytes instanceof Uint8Array) this.failed.delete(key);
        else if (bytes === null) this.remember(key);
        return bytes;
      });
      const shared = loading;
      this.inflight.set(key, shared);
      void shared.finally(() => {
        if (this.inflight.get(key) === shared) this.inflight.delete(key);
      });
    }
    return this.answer(await loading);
  }

  /** The uncached work of `get`. */
  async load(name: string, address?: string): Promise<Uint8Array | null> {
    return this.answer(await this.run(name, address));
  }

  /** Forgets remembered failures and reported problems; loads still waiting for a slot are dropped. */
  reset(): void {
    this.failed.clear();
    this.noted.clear();
    this.dropWaiting();
  }

  dispose(): void {
    this.dropWaiting();
  }

  /** The sound names of the MUD's folder; empty in the web client or on an error. */
  async list(): Promise<string[]> {
    const profile = this.options.profile();
    if (!this.options.host || !profile) return [];
    try {
      const names = await this.options.host('sound_list', { folder: soundFolderName(profile.name) });
      return Array.isArray(names) ? names.filter((name): name is string => typeof name === 'string') : [];
    } catch {
      return [];
    }
  }

  /** Reports a problem of a sound once until the next reset. */
  once(name: string, text: string, key: string = text): void {
    const problem = `${name}\0${key}`;
    if (this.noted.has(problem) || this.noted.size > MAX_PROBLEM_KEYS) return;
    this.noted.add(problem);
    this.options.note(text);
  }

  private answer(loaded: Loaded): Uint8Array | null {
    return loaded === DROPPED ? null : loaded;
  }

  private async run(name: string, address: string | undefined): Promise<Loaded> {
    const profile = this.options.profile();
    if (!profile) return null;
    if (!isSoundName(name)) {
      this.once(name, soundProblem.badName(name));
      return null;
    }
    const folder = soundFolderName(profile.name);
    const host = this.options.host;
    try {
      if (host) {
        const found = await host('sound_read', { folder, name });
        if (found instanceof Uint8Array && found.length > 0) return found;
      }
      if (address === undefined || address === '') {
        this.once(name, host ? soundProblem.notInFolder(name, this.options.soundsFolder(), folder) : soundProblem.notHere(name));
        return null;
      }
      if (!profile.allowSoundDownloads) {
        this.once(name, soundProblem.downloadsOff(profile.name, name));
        return null;
      }
      const mudHost = soundHost(profile.connection);
      if (!isSoundUrlAllowed(address, mudHost)) {
        this.once(name, soundProblem.foreignHost(name, address, mudHost));
        return null;
      }
      if (!(await this.slot())) return DROPPED;
      try {
        if (host) return bytesOf(await host('sound_fetch', { folder, name, url: address, mudHost }));
        return await downloadSound(this.options.fetch, address);
      } finally {
        this.freeSlot();
      }
    } catch (error) {
      const reason = rejectionText(error);
      this.once(name, soundProblem.notLoaded(name, reason), reason);
      return null;
    }
  }

  private remember(key: string): void {
    const now = this.options.clock.now();
    if (!this.failed.has(key) && this.failed.size >= MAX_REMEMBERED_FAILURES) {
      for (const [old, at] of this.failed) if (now - at >= FAILURE_MEMORY_MS) this.failed.delete(old);
      if (this.failed.size >= MAX_REMEMBERED_FAILURES) this.failed.delete(this.failed.keys().next().value as string);
    }
    this.failed.set(key, now);
  }

  /** Waits, first come first served, for one of the download slots; false when dropped. */
  private slot(): Promise<boolean> {
    if (this.downloads < MAX_DOWNLOADS) {
      this.downloads += 1;
      return Promise.resolve(true);
    }
    return new Promise<boolean>((settle) => this.waiting.push({ go: () => settle(true), drop: () => settle(false) }));
  }

  /** A finished download hands its slot straight to the first waiting load. */
  private freeSlot(): void {
    const next = this.waiting.shift();
    if (next) next.go();
    else this.downloads -= 1;
  }

  private dropWaiting(): void {
    const dropped = this.waiting;
    this.waiting = [];
    for (const load of dropped) load.drop();
  }
}

function bytesOf(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  throw new Error('the host answered without the sound');
}
