// MUD profiles and characters: the records, the built-in game's profile, the templates, and what
// is derived from a profile (credential account, label, the built-in game's identity).
import { DEFAULT_SEPARATOR } from '../automation/commands';
import { emptyAutomationSet, type AutomationSet } from '../automation/items';
import { GAME_DOMAIN, GAME_IP, GAME_WEB_URL, GAME_WS_URL } from '../build';
import type { TransportTarget } from '../connection/transport';
import { newId } from '../id';

/** A profile's connection is exactly what a transport connects to. */
export type ProfileConnection = TransportTarget;

/** Regular-expression texts of the prompts the login watcher looks for; "" = not watched. */
export interface LoginPatterns {
  name: string;
  password: string;
  newName: string;
  wrongPassword: string;
  loggedIn: string;
  elsewhere: string;
}

export const LOGIN_PATTERN_KEYS = ['name', 'password', 'newName', 'wrongPassword', 'loggedIn', 'elsewhere'] as const;

export interface Character {
  id: string;
  name: string;
  autoLogin: boolean;
  connectAtLaunch: boolean;
  automation: AutomationSet;
  /** The character's saved Lua storage table as text; added by the loader. */
  storage?: string;
  /** The game rejected the saved password. */
  passwordRejected?: boolean;
}

export interface MudProfile {
  id: string;
  name: string;
  connection: ProfileConnection;
  login: LoginPatterns;
  characters: Character[];
  /** Only the built-in game's profile has these two. */
  builtIn?: true;
  builtInVersion?: number;
  /** "" turns command stacking off. */
  separator: string;
  automation: AutomationSet;
  allowSoundDownloads: boolean;
  asciiOnly: boolean;
  /** The MUD's saved Lua storage table as text; added by the loader. */
  storage?: string;
  /** Added by the loader. */
  meterOpen?: boolean;
}

export const BUILTIN_PROFILE_ID = 'dovetide';
/** The version of the built-in defaults that a built-in profile has taken. */
export const BUILTIN_VERSION = 2;
export const DEFAULT_TELNET_PORT = 4000;

/**
 * A typed command that holds a password: masked, kept out of the history, never folded or routed.
 * Besides the password change, MUSH-style games log in and create characters with the password on
 * the command line, at a prompt that leaves echo on, and change it with "@password old=new".
 */
export const PASSWORD_COMMAND_PATTERN =
  /^\s*(?:passw(?:o(?:r(?:d)?)?)?\s+\S|pa(?:ss?)?\s+\S+\s+\S|(?:connect|create)\s+(?:"[^"]*"|\S+)\s+\S|@password\s+\S)/i;

export function builtInConnection(): ProfileConnection {
  return { kind: 'websocket', url: GAME_WS_URL };
}

export function builtInLoginPatterns(): LoginPatterns {
  return {
    name: 'By what name do you wish to be known\\?|^Name:|what IS it, then\\?',
    password: '^Password:|Give me a password for',
    newName: 'Did I get that right',
    wrongPassword: 'Wrong password',
    loggedIn: `^News and updates: ${GAME_WEB_URL.replaceAll('.', '\\.')}|^Reconnecting\\. Type replay`,
    elsewhere: 'already playing',
  };
}

export function emptyLoginPatterns(): LoginPatterns {
  return { name: '', password: '', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' };
}

export function builtInProfile(): MudProfile {
  return {
    id: BUILTIN_PROFILE_ID,
    name: 'Dovetide',
    connection: builtInConnection(),
    login: builtInLoginPatterns(),
    characters: [],
    builtIn: true,
    builtInVersion: BUILTIN_VERSION,
    separator: DEFAULT_SEPARATOR,
    automation: emptyAutomationSet(),
    allowSoundDownloads: true,
    asciiOnly: true,
  };
}

export function newProfileConnection(): ProfileConnection {
  return { kind: 'telnet', host: '', port: DEFAULT_TELNET_PORT, tls: false };
}

export function newProfile(): MudProfile {
  return {
    id: newId(),
    name: 'New MUD',
    connection: newProfileConnection(),
    login: { ...emptyLoginPatterns(), password: '^Password:' },
    characters: [],
    separator: DEFAULT_SEPARATOR,
    automation: emptyAutomationSet(),
    allowSoundDownloads: false,
    asciiOnly: false,
  };
}

export function newCharacter(name: string, connectAtLaunch: boolean): Character {
  return { id: newId(), name, autoLogin: true, connectAtLaunch, automation: emptyAutomationSet() };
}

/** The credential-store account of a character's password. */
export function secretAccount(profile: MudProfile, character: Character): string {
  return `${profile.id}/${character.id}`;
}

export function connectionLabel(connection: ProfileConnection): string {
  if (connection.kind === 'websocket') return connection.url;
  return `${connection.host}:${connection.port}${connection.tls ? ' (TLS)' : ''}`;
}

/**
 * The host a WebSocket address really connects to, read by the URL parser, or null for an
 * address that does not parse, is not ws: or wss:, or carries a user name or password: read as
 * plain text, "wss://game:x@evil.example/ws" would pass for the game.
 */
function webSocketHost(url: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (parsed.protocol !== 'ws:' && parsed.protocol !== 'wss:') return null;
  if (parsed.username !== '' || parsed.password !== '') return null;
  return parsed.hostname.toLowerCase();
}

/** The connection goes to the built-in game: its domain, a subdomain of it, or its server's IP. */
export function isGameHost(connection: ProfileConnection): boolean {
  const host = connection.kind === 'websocket' ? webSocketHost(connection.url) : connection.host.toLowerCase();
  if (!host) return false;
  return host === GAME_DOMAIN || host.endsWith('.' + GAME_DOMAIN) || host === GAME_IP;
}

/** The built-in game's profile, or a user profile that connects to the game. */
export function isGameProfile(profile: MudProfile): boolean {
  return profile.id === BUILTIN_PROFILE_ID || isGameHost(profile.connection);
}
