// Repairs the stored profiles when the store document is loaded. Every field is checked for its
// type: a profile or character without a text id and name is dropped (later code reads both), a
// connection that is not a valid record is replaced by the default one.
import { DEFAULT_SEPARATOR } from '../automation/commands';
import { normalizeAutomation } from '../automation/normalize';
import { boolOr, isRecord, member, nonEmptyText, textOr } from '../values';
import { isValidPort } from './profile-checks';
import {
  BUILTIN_PROFILE_ID,
  BUILTIN_VERSION,
  LOGIN_PATTERN_KEYS,
  builtInConnection,
  builtInLoginPatterns,
  builtInProfile,
  emptyLoginPatterns,
  newProfileConnection,
  type Character,
  type LoginPatterns,
  type MudProfile,
  type ProfileConnection,
} from './profiles';

const WEBSOCKET_URL = /^wss?:\/\//i;

export interface RepairOptions {
  /** The web client always uses the built-in game's own address. */
  webClient: boolean;
}

type Raw = Record<string, unknown>;
type Named = Raw & { id: string; name: string };

function hasIdAndName(raw: unknown): raw is Named {
  return isRecord(raw) && nonEmptyText(member(raw, 'id')) && typeof member(raw, 'name') === 'string';
}

function connection(raw: unknown): ProfileConnection | null {
  const kind = member(raw, 'kind');
  if (kind === 'telnet') {
    const host = member(raw, 'host');
    const port = member(raw, 'port');
    const tls = member(raw, 'tls');
    if (typeof host !== 'string' || !isValidPort(port) || typeof tls !== 'boolean') return null;
    return { kind, host, port, tls };
  }
  if (kind === 'websocket') {
    const url = member(raw, 'url');
    return typeof url === 'string' && WEBSOCKET_URL.test(url) ? { kind, url } : null;
  }
  return null;
}

function login(raw: unknown): LoginPatterns {
  const patterns = emptyLoginPatterns();
  for (const key of LOGIN_PATTERN_KEYS) patterns[key] = textOr(member(raw, key), '');
  return patterns;
}

function character(raw: Named): Character {
  const repaired: Character = {
    id: raw.id,
    name: raw.name,
    autoLogin: boolOr(member(raw, 'autoLogin'), true),
    connectAtLaunch: boolOr(member(raw, 'connectAtLaunch'), false),
    automation: normalizeAutomation(member(raw, 'automation')),
    storage: textOr(member(raw, 'storage'), ''),
  };
  const rejected = member(raw, 'passwordRejected');
  if (typeof rejected === 'boolean') repaired.passwordRejected = rejected;
  return repaired;
}

function characters(raw: unknown): Character[] {
  return Array.isArray(raw) ? raw.filter(hasIdAndName).map(character) : [];
}

function profile(raw: Named, options: RepairOptions): MudProfile {
  const builtIn = raw.id === BUILTIN_PROFILE_ID;
  const separator = member(raw, 'separator');
  const repaired: MudProfile = {
    id: raw.id,
    name: raw.name,
    connection: connection(member(raw, 'connection')) ?? (builtIn ? builtInConnection() : newProfileConnection()),
    login: login(member(raw, 'login')),
    characters: characters(member(raw, 'characters')),
    separator: typeof separator === 'string' ? separator : DEFAULT_SEPARATOR,
    automation: normalizeAutomation(member(raw, 'automation')),
    allowSoundDownloads: boolOr(member(raw, 'allowSoundDownloads'), builtIn),
    asciiOnly: boolOr(member(raw, 'asciiOnly'), builtIn),
    storage: textOr(member(raw, 'storage'), ''),
    meterOpen: boolOr(member(raw, 'meterOpen'), false),
  };
  if (!builtIn) return repaired;
  const stored = member(raw, 'builtInVersion');
  let version = typeof stored === 'number' && Number.isFinite(stored) ? stored : 1;
  if (version < BUILTIN_VERSION) {
    // Older built-in defaults: take the current patterns and ASCII-only sending.
    repaired.login = builtInLoginPatterns();
    repaired.asciiOnly = true;
    version = BUILTIN_VERSION;
  }
  if (options.webClient) repaired.connection = builtInConnection();
  repaired.builtIn = true;
  repaired.builtInVersion = version;
  return repaired;
}

/** The stored profiles made valid; the built-in profile is put first when the list lacks it. */
export function repairProfiles(stored: readonly unknown[], options: RepairOptions): MudProfile[] {
  const profiles = stored.filter(hasIdAndName);
  if (!profiles.some((raw) => raw.id === BUILTIN_PROFILE_ID)) profiles.unshift(builtInProfile() as unknown as Named);
  return profiles.map((raw) => profile(raw, options));
}
