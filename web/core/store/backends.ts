// Where the two documents live: the desktop host's files (through its commands) or, in the web
// client, the browser's local storage. A read answers the stored value, null for none, or throws.
import { isRecord } from '../values';

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The part of the browser's local storage the web client uses. */
export interface TextStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** Where the loads of this run kept a document they could not read, in the player's words; null when none. */
export interface KeptCopies {
  profiles: string | null;
  history: string | null;
}

/**
 * A save serialises the value it is given before it returns its promise (the host bridge and
 * JSON text both do), so the caller may hand over its live document and go on changing it.
 */
export interface DocumentBackend {
  loadStore(): Promise<unknown>;
  loadHistory(): Promise<unknown>;
  saveStore(data: unknown): Promise<void>;
  saveHistory(data: unknown): Promise<void>;
  /** Asked after the loads: an unreadable document loads as none, its copy kept aside. */
  keptCopies(): Promise<KeptCopies>;
}

export const STORE_KEY = 'quillmere.profiles';
export const HISTORY_KEY = 'quillmere.history';
/** Where an unreadable stored text is kept, so that the next save cannot destroy it. */
export const BAD_STORE_KEY = 'quillmere.profiles.bad';
export const BAD_HISTORY_KEY = 'quillmere.history.bad';

export const NOTHING_KEPT: Readonly<KeptCopies> = { profiles: null, history: null };

/** The host's answer, field by field: anything but a text counts as nothing kept. */
function keptOf(answer: unknown): KeptCopies {
  const field = (name: keyof KeptCopies) => {
    const value = isRecord(answer) ? answer[name] : null;
    return typeof value === 'string' && value !== '' ? value : null;
  };
  return { profiles: field('profiles'), history: field('history') };
}

export function desktopBackend(invoke: Invoke): DocumentBackend {
  return {
    loadStore: () => invoke('profiles_load', {}),
    loadHistory: () => invoke('history_load', {}),
    saveStore: async (data) => void (await invoke('profiles_save', { data })),
    saveHistory: async (data) => void (await invoke('history_save', { data })),
    keptCopies: async () => keptOf(await invoke('documents_kept', {})),
  };
}

export function webBackend(storage: TextStorage): DocumentBackend {
  const kept: KeptCopies = { ...NOTHING_KEPT };
  // A text that is not JSON is kept aside, like the desktop host keeps "profiles.json.bad", and
  // loads as none; when keeping it fails, the read fails.
  const read = (key: string, badKey: string, document: keyof KeptCopies): unknown => {
    const text = storage.getItem(key);
    if (text === null) return null;
    try {
      return JSON.parse(text);
    } catch {
      storage.setItem(badKey, text);
      kept[document] = `this browser's storage for Quillmere, under "${badKey}"`;
      return null;
    }
  };
  return {
    loadStore: async () => read(STORE_KEY, BAD_STORE_KEY, 'profiles'),
    loadHistory: async () => read(HISTORY_KEY, BAD_HISTORY_KEY, 'history'),
    saveStore: async (data) => storage.setItem(STORE_KEY, JSON.stringify(data)),
    saveHistory: async (data) => storage.setItem(HISTORY_KEY, JSON.stringify(data)),
    keptCopies: async () => ({ ...kept }),
  };
}
