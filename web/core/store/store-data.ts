// The two saved documents of the page, the store document and the command history, and how a
// value read back is made valid: every field checked, bad items dropped, lists cut to their bounds.
import { defaultGlobalAutomation, type AutomationSet } from '../automation/items';
import { normalizeAutomation } from '../automation/normalize';
import { builtInProfile, type MudProfile } from '../profiles/profiles';
import { repairProfiles } from '../profiles/repair';
import { defaultSettings, type ClientSettings } from '../settings/settings';
import { normalizeSettings } from '../settings/normalize';
import { isRecord, member, textOr } from '../values';

export const STORE_VERSION = 1;
/** History keys read back from a saved history; later ones are dropped. */
export const MAX_HISTORY_KEYS = 500;
/** A saved history line longer than this is dropped. */
export const MAX_HISTORY_LINE_LENGTH = 4000;

/** History key ("profile id/character id", "-" without a character) -> typed lines, oldest first. */
export type HistoryData = Record<string, string[]>;

export interface StoreData {
  version: typeof STORE_VERSION;
  profiles: MudProfile[];
  settings: ClientSettings;
  global: AutomationSet;
  /** "profile id/name in lower case" for each declined offer to save a login. */
  declinedSaves: string[];
  /** Held here while the page runs; always written as an empty object in the store document. */
  history: HistoryData;
  /** The global Lua storage table as text; the loader sets it. */
  globalStorage?: string;
}

export interface NormalizeOptions {
  /** The web client always uses the built-in game's own address. */
  webClient: boolean;
}

export function defaultStoreData(): StoreData {
  return {
    version: STORE_VERSION,
    profiles: [builtInProfile()],
    settings: defaultSettings(),
    global: defaultGlobalAutomation(),
    declinedSaves: [],
    history: {},
  };
}

/** The key of one command history: the profile id, "/", and the character id or "-". */
export function historyKey(profileId: string, characterId: string | null): string {
  return `${profileId}/${characterId ?? '-'}`;
}

/**
 * Whether a loaded value is a store document this page can read. One of another version, or whose
 * profiles are not a list, is what an older client sees of a newer document: it must not be replaced.
 */
export function isReadableStoreDocument(document: unknown): boolean {
  return isRecord(document) && member(document, 'version') === STORE_VERSION && Array.isArray(member(document, 'profiles'));
}

/** Own members only, also for a key such as "__proto__". */
function setOwn(record: HistoryData, key: string, lines: string[]): void {
  Object.defineProperty(record, key, { value: lines, enumerable: true, writable: true, configurable: true });
}

export function normalizeHistory(value: unknown, size: number): HistoryData {
  const history: HistoryData = {};
  if (!isRecord(value)) return history;
  for (const [key, lines] of Object.entries(value).slice(0, MAX_HISTORY_KEYS)) {
    if (!Array.isArray(lines)) continue;
    const kept = lines.filter((line): line is string => typeof line === 'string' && line.length <= MAX_HISTORY_LINE_LENGTH);
    setOwn(history, key, kept.slice(-size));
  }
  return history;
}

/** A valid store document from anything; an unreadable one gives the defaults. */
export function normalizeStoreData(document: unknown, options: NormalizeOptions): StoreData {
  if (!isReadableStoreDocument(document)) return defaultStoreData();
  const stored = document as Record<string, unknown>;
  const global = member(stored, 'global');
  const declined = member(stored, 'declinedSaves');
  const settings = normalizeSettings(member(stored, 'settings'));
  return {
    version: STORE_VERSION,
    profiles: repairProfiles(stored.profiles as unknown[], options),
    settings,
    global: global === undefined ? defaultGlobalAutomation() : normalizeAutomation(global),
    declinedSaves: Array.isArray(declined) ? declined.filter((entry): entry is string => typeof entry === 'string') : [],
    history: normalizeHistory(member(stored, 'history'), settings.input.historySize),
    globalStorage: textOr(member(stored, 'globalStorage'), ''),
  };
}
