// How long a sound file plays, read from the file's own headers so that a long file can be refused
// before the decoder expands it (the media element's length is not to be trusted for that).
import { ByteReader } from './byte-reader';
import { flacLength, mp4Length, oggLength, wavLength } from './container-length';
import { adtsLength, mpegLength } from './frame-length';

/** The leanest bitrate a sound file is taken to have, so that a length guessed from the size is never too short. */
export const FLOOR_BITS_PER_SECOND = 32000;

export function sizeEstimate(bytes: number): number {
  return (bytes * 8) / FLOOR_BITS_PER_SECOND;
}

/** Where the audio begins after any ID3v2 tags. */
function afterId3(r: ByteReader): number {
  let at = 0;
  while (r.isText(at, 'ID3') && r.has(at, 10)) {
    const b = r.bytes;
    const size = ((b[at + 6] & 0x7f) << 21) | ((b[at + 7] & 0x7f) << 14) | ((b[at + 8] & 0x7f) << 7) | (b[at + 9] & 0x7f);
    at += 10 + size + (b[at + 5] & 0x10 ? 10 : 0);
  }
  return at;
}

/** Seconds, or NaN when unknown (an empty file, or a stated length of 0). */
export function soundLength(bytes: Uint8Array): number {
  const r = new ByteReader(bytes);
  const start = afterId3(r);
  let seconds = oggLength(r) ?? flacLength(r, start) ?? wavLength(r) ?? mp4Length(r);
  if (seconds === undefined) {
    const frames = mpegLength(r, start) ?? adtsLength(r, start);
    // Whatever follows the last whole frame may be more audio that the walk could not read.
    seconds = frames ? frames.seconds + sizeEstimate(r.length - frames.end) : sizeEstimate(r.length);
  }
  return seconds > 0 && Number.isFinite(seconds) ? seconds : NaN;
}
