// Where the two documents live: the desktop host's files (through its commands) or, in the web
// client, the browser's local storage. A read answers the stored value, null for none, or throws.

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The part of the browser's local storage the web client uses. */
export interface TextStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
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
}

export const STORE_KEY = 'quillmere.profiles';
export const HISTORY_KEY = 'quillmere.history';
/** Where an unreadable store text is kept, so that the next save cannot destroy it. */
export const BAD_STORE_KEY = 'quillmere.profiles.bad';

export function desktopBackend(invoke: Invoke): DocumentBackend {
  return {
    loadStore: () => invoke('profiles_load', {}),
    loadHistory: () => invoke('history_load', {}),
    saveStore: async (data) => void (await invoke('profiles_save', { data })),
    saveHistory: async (data) => void (await invoke('history_save', { data })),
  };
}

export function webBackend(storage: TextStorage): DocumentBackend {
  const read = (key: string): unknown => {
    const text = storage.getItem(key);
    return text === null ? null : JSON.parse(text);
  };
  return {
    async loadStore() {
      const text = storage.getItem(STORE_KEY);
      if (text === null) return null;
      try {
        return JSON.parse(text);
      } catch {
        // Kept aside like the desktop host keeps "profiles.json.bad"; if that fails, the read fails.
        storage.setItem(BAD_STORE_KEY, text);
        console.error(`The saved profiles couldn't be read; their text is kept under "${BAD_STORE_KEY}"`);
        return null;
      }
    },
    loadHistory: async () => read(HISTORY_KEY),
    saveStore: async (data) => storage.setItem(STORE_KEY, JSON.stringify(data)),
    saveHistory: async (data) => storage.setItem(HISTORY_KEY, JSON.stringify(data)),
  };
}
