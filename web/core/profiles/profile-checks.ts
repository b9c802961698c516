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

/** A check that failed: its text, and the form field it is about ("name", "host", "login-password", "character-<id>"...). */
export interface EditFailure {
  text: string;
  field: string;
}

/** Checks and tidies `profile` in place; answers the first failure, or null. */
export function checkEditedProfile(profile: MudProfile, fields: ConnectionForm): EditFailure | null {
  profile.name = profile.name.trim();
  if (profile.name === '') return { text: 'Give the MUD a name.', field: 'name' };

  if (fields.kind === 'websocket') {
    const url = fields.address.trim();
    if (!WEBSOCKET_ADDRESS.test(url)) return { text: 'The WebSocket address must start with wss:// or ws://.', field: 'address' };
    profile.connection = { kind: 'websocket', url };
  } else {
    const host = fields.host.trim();
    if (host === '') return { text: "Enter the MUD's host name or address.", field: 'host' };
    const { port } = fields;
    if (!isValidPort(port)) return { text: 'The port must be a number from 1 to 65535.', field: 'port' };
    profile.connection = { kind: 'telnet', host, port, tls: fields.secure };
  }

  for (const key of LOGIN_PATTERN_KEYS) {
    const pattern = profile.login[key];
    if (pattern !== '' && !usablePattern(pattern)) {
      return {
        text: `The "${LOGIN_PATTERN_LABELS[key]}" pattern isn't valid, or repeats a group that itself repeats, like (a+)+.`,
        field: `login-${key}`,
      };
    }
  }

  for (const character of profile.characters) character.name = character.name.trim();
  const unnamed = profile.characters.find((character) => character.name === '');
  if (unnamed) return { text: 'Every character needs a name.', field: `character-${unnamed.id}` };
  const seen = new Set<string>();
  for (const character of profile.characters) {
    const name = character.name.toLowerCase();
    if (seen.has(name)) return { text: 'Two characters have the same name.', field: `character-${character.id}` };
    seen.add(name);
  }
  return null;
}
