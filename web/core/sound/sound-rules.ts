// The page's own copy of the sound-file rules: names inside a MUD's sound folder, the folder's name,
// which download addresses a MUD may give, and what an audio file looks like. The host checks every
// command again with its own rules; where the two differ the host's answer decides.
import type { ProfileConnection } from '../profiles/profiles';

export const SOUND_EXTENSIONS: ReadonlySet<string> = new Set(['ogg', 'oga', 'opus', 'mp3', 'm4a', 'aac', 'wav', 'flac']);
/** The largest download: 50 MB. */
export const MAX_SOUND_BYTES = 52_428_800;
/** Code points. */
export const MAX_SOUND_NAME = 200;
export const MAX_FOLDER_NAME = 80;
export const FALLBACK_FOLDER = 'MUD';

const DEVICE_NAMES = new Set(['con', 'prn', 'aux', 'nul']);
const NUMBERED_DEVICE = /^(?:com|lpt)[0-9\u00b9\u00b2\u00b3]$/u;
const NAME_PART = /^[\p{L}\p{N} ._\-()']+$/u;
const FOLDER_UNSAFE = /[^\p{L}\p{N} ._-]/gu;
const DOTS_AND_BLANKS = /^[. ]+|[. ]+$/g;

function codePoints(text: string): string[] {
  return [...text];
}

/** One part of a path: not empty, no leading dot, no trailing dot or blank, no device name. */
export function isPlainNamePart(part: string): boolean {
  if (part === '' || part.startsWith('.') || part.endsWith('.') || part.endsWith(' ')) return false;
  const stem = part.split('.', 1)[0].replace(/\s+$/u, '').toLowerCase();
  return !DEVICE_NAMES.has(stem) && !NUMBERED_DEVICE.test(stem);
}

export function isSoundName(name: string): boolean {
  if (name === '' || codePoints(name).length > MAX_SOUND_NAME || name.includes('\\') || name.includes(':')) return false;
  if (!name.split('/').every((part) => isPlainNamePart(part) && NAME_PART.test(part))) return false;
  const dot = name.lastIndexOf('.');
  return SOUND_EXTENSIONS.has((dot < 0 ? name : name.slice(dot + 1)).toLowerCase());
}

function cut(text: string, length: number): string {
  return codePoints(text).slice(0, length).join('');
}

/** The MUD's folder inside the sound folder, made from its profile's name. */
export function soundFolderName(mudName: string): string {
  let folder = cut(mudName.replace(FOLDER_UNSAFE, '_'), MAX_FOLDER_NAME).replace(DOTS_AND_BLANKS, '');
  if (folder !== '' && !isPlainNamePart(folder)) folder = `_${folder}`;
  if (codePoints(folder).length > MAX_FOLDER_NAME) folder = cut(folder, MAX_FOLDER_NAME).replace(/[. ]+$/, '');
  return folder === '' ? FALLBACK_FOLDER : folder;
}

/** The host name a sound address is compared with. */
export function soundHost(connection: ProfileConnection): string {
  if (connection.kind === 'telnet') return connection.host;
  try {
    return new URL(connection.url).hostname;
  } catch {
    return '';
  }
}

export function isIpLiteral(host: string): boolean {
  if (host.includes(':') || host.startsWith('[')) return true;
  const last = host.slice(host.lastIndexOf('.') + 1);
  return last !== '' && (/^\d+$/.test(last) || last.startsWith('0x'));
}

const HTTPS_START = /^https:\/\/[^/?#\\]/i;

function authority(address: string): string {
  const rest = address.slice('https://'.length);
  const end = rest.search(/[/?#\\]/);
  return end < 0 ? rest : rest.slice(0, end);
}

function comparable(host: string): string {
  const lower = host.toLowerCase();
  return lower.endsWith('.') ? lower.slice(0, -1) : lower;
}

/** Whether a MUD may have the page download a sound from this address. */
export function isSoundUrlAllowed(address: string, mudHost: string): boolean {
  if (!HTTPS_START.test(address) || authority(address).includes('@')) return false;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== 'https:' || url.username !== '' || url.password !== '') return false;
  const host = comparable(url.hostname);
  const mud = comparable(mudHost);
  if (host === '' || mud === '') return false;
  if (isIpLiteral(host) || isIpLiteral(mud)) return host === mud || host === `[${mud}]` || mud === `[${host}]`;
  return host === mud || host.endsWith(`.${mud}`) || (host.includes('.') && mud.endsWith(`.${host}`));
}

const ascii = (bytes: Uint8Array, at: number, text: string): boolean => [...text].every((char, i) => bytes[at + i] === char.charCodeAt(0));

/** Whether the first bytes are those of an Ogg, MP3, FLAC, WAVE or MP4 file. */
export function looksLikeAudio(bytes: Uint8Array): boolean {
  const head = bytes.subarray(0, 12);
  if (ascii(head, 0, 'OggS') || ascii(head, 0, 'ID3') || ascii(head, 0, 'fLaC')) return true;
  if (ascii(head, 0, 'RIFF') && ascii(head, 8, 'WAVE')) return true;
  if (ascii(head, 4, 'ftyp')) return true;
  return head.length >= 2 && head[0] === 0xff && (head[1] & 0xe0) === 0xe0;
}

/** A sound's address under a base address; the name is put in as it stands. */
export function joinUrl(base: string, name: string): string {
  if (base === '') return '';
  return base.endsWith('/') ? base + name : `${base}/${name}`;
}
