// The checks an edited profile passes before it is saved, in the order the user hears about them.
// They tidy the profile as they go (trimmed names, the connection built from the form's fields).
import { isRunawayRegex } from '../automation/runaway';
import { LOGIN_PATTERN_KEYS, type LoginPatterns, type MudProfile } from './profiles';

export const MIN_PORT = 1;
export const MAX_PORT = 65535;
/** The command separator field takes at most this many characters. */
export const SEPARATOR_MAX_LENGTH = 3;

/** A whole number from MIN_PORT to MAX_PORT. */
export function isValidPort(port: unknown): port is number {
  return Number.isInteger(port) && (port as number) >= MIN_PORT && (port as number) <= MAX_PORT;
}

/** The way to connect as the editor's fields hold it; both kinds' fields stay as typed. */
export interface ConnectionForm {
  kind: 'telnet' | 'websocket';
  address: string;
  host: string;
  /** A number field: null (or NaN) when empty or unreadable. */
  port: number | null;
  secure: boolean;
}

export const LOGIN_PATTERN_LABELS: Record<keyof LoginPatterns, string> = {
  name: 'Asks for a name',
  password: 'Asks for a password',
  newName: 'Confirms a new name',
  wrongPassword: 'Rejects a password',
  loggedIn: "Shows you're in the game",
  elsewhere: 'Says the character is already playing',
};

const WEBSOCKET_ADDRESS = /^wss?:\/\/[\s\S]/;

/** Compiles as the login watcher would need it, and cannot run away on a line. */
function usablePattern(pattern: string): boolean {
  if (isRunawayRegex(pattern)) return false;
  try {
    new RegExp(pattern);
    return true;
  } catch {
    return false;
  }
}

/** Checks and tidies `profile` in place; answers the first failure's text, or null. */
export function checkEditedProfile(profile: MudProfile, fields: ConnectionForm): string | null {
  profile.name = profile.name.trim();
  if (profile.name === '') return 'Give the MUD a name.';

  if (fields.kind === 'websocket') {
    const url = fields.address.trim();
    if (!WEBSOCKET_ADDRESS.test(url)) return 'The WebSocket address must start with wss:// or ws://.';
    profile.connection = { kind: 'websocket', url };
  } else {
    const host = fields.host.trim();
    if (host === '') return "Enter the MUD's host name or address.";
    const { port } = fields;
    if (!isValidPort(port)) return 'The port must be a number from 1 to 65535.';
    profile.connection = { kind: 'telnet', host, port, tls: fields.secure };
  }

  for (const key of LOGIN_PATTERN_KEYS) {
    const pattern = profile.login[key];
    if (pattern !== '' && !usablePattern(pattern)) {
      return `The "${LOGIN_PATTERN_LABELS[key]}" pattern isn't valid, or repeats a group that itself repeats, like (a+)+.`;
    }
  }

  for (const character of profile.characters) character.name = character.name.trim();
  if (profile.characters.some((character) => character.name === '')) return 'Every character needs a name.';
  const names = new Set(profile.characters.map((character) => character.name.toLowerCase()));
  if (names.size < profile.characters.length) return 'Two characters have the same name.';
  return null;
}
