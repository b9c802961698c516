// Which names may stand for a file in a MUD's sound folder: plain relative names of audio files.

export const SOUND_EXTENSIONS: readonly string[] = ['ogg', 'oga', 'opus', 'mp3', 'm4a', 'aac', 'wav', 'flac'];
export const MAX_SOUND_NAME_LENGTH = 200;

const DEVICE_NAME = /^(?:con|prn|aux|nul|(?:com|lpt)[0-9¹²³])$/;
const NAME_CHARACTERS = /^[\p{L}\p{N} ._\-()']+$/u;

/** False for a part that is empty, hidden, ends in "." or " ", or names a Windows device. */
export function isPlainNamePart(part: string): boolean {
  if (part === '' || part.startsWith('.') || part.endsWith('.') || part.endsWith(' ')) return false;
  const stem = part.split('.')[0].replace(/\s+$/u, '').toLowerCase();
  return !DEVICE_NAME.test(stem);
}

export function isSoundName(name: string): boolean {
  if (name === '' || [...name].length > MAX_SOUND_NAME_LENGTH || name.includes('\\') || name.includes(':')) return false;
  if (!name.split('/').every((part) => isPlainNamePart(part) && NAME_CHARACTERS.test(part))) return false;
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return SOUND_EXTENSIONS.includes(extension);
}
