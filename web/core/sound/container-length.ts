// The playing length that Ogg, FLAC, WAVE and MP4 files state in their headers, in seconds; undefined
// when the file is not of that kind or does not say.
import type { ByteReader } from './byte-reader';

const OGG_PAGE_HEADER = 27;
/** A granule position of all ones marks a page on which no packet ends. */
const NO_GRANULE = 2 ** 64 - 1;

/** The last granule position of the first stream over its sample rate (less the Opus pre-skip). */
export function oggLength(r: ByteReader): number | undefined {
  if (!r.isText(0, 'OggS')) return undefined;
  const serial = r.u32le(14);
  const segments = r.u8(26);
  if (serial === undefined || segments === undefined) return undefined;
  const packet = OGG_PAGE_HEADER + segments;
  let rate: number | undefined;
  let skip = 0;
  if (r.isText(packet, '\x01vorbis')) rate = r.u32le(packet + 12);
  else if (r.isText(packet, 'OpusHead')) {
    rate = 48000;
    skip = r.u16le(packet + 10) ?? 0;
  } else if (r.isText(packet, '\x7fFLAC') && r.isText(packet + 9, 'fLaC')) rate = streamInfo(r, packet + 13)?.rate;
  if (!rate) return undefined;
  for (let at = r.length - OGG_PAGE_HEADER; at >= 0; at -= 1) {
    if (r.bytes[at] !== 0x4f || !r.isText(at, 'OggS') || r.u32le(at + 14) !== serial) continue;
    const granule = r.u64le(at + 6);
    if (granule === undefined || granule >= NO_GRANULE) continue;
    return (granule - skip) / rate;
  }
  return undefined;
}

/** FLAC's STREAMINFO block (its 4-byte block header at `at`): sample rate and total samples (0 = unknown). */
function streamInfo(r: ByteReader, at: number): { rate: number; samples: number } | undefined {
  const body = at + 4;
  if (((r.u8(at) ?? 1) & 0x7f) !== 0 || !r.has(body, 18)) return undefined;
  const b = r.bytes;
  const rate = (b[body + 10] << 12) | (b[body + 11] << 4) | (b[body + 12] >> 4);
  const samples = (b[body + 13] & 0x0f) * 2 ** 32 + (r.u32be(body + 14) ?? 0);
  return { rate, samples };
}

export function flacLength(r: ByteReader, start: number): number | undefined {
  if (!r.isText(start, 'fLaC')) return undefined;
  const info = streamInfo(r, start + 4);
  return info && info.rate > 0 && info.samples > 0 ? info.samples / info.rate : undefined;
}

/** The data chunk's size over the byte rate; a data size of 0 or past the end counts as the rest of the file. */
export function wavLength(r: ByteReader): number | undefined {
  if (!r.isText(0, 'RIFF') || !r.isText(8, 'WAVE')) return undefined;
  let byteRate: number | undefined;
  for (let at = 12; r.has(at, 8);) {
    const size = r.u32le(at + 4)!;
    const body = at + 8;
    if (r.isText(at, 'fmt ')) byteRate = r.u32le(body + 8);
    else if (r.isText(at, 'data')) {
      const rest = r.length - body;
      const data = size === 0 || size > rest ? rest : size;
      return byteRate ? data / byteRate : undefined;
    }
    at = body + size + (size % 2);
  }
  return undefined;
}

const MP4_CONTAINERS = new Set(['moov', 'trak', 'mdia']);

/** The movie header's duration over its time scale, else the longest media header's. */
export function mp4Length(r: ByteReader): number | undefined {
  if (!r.isText(4, 'ftyp')) return undefined;
  let movie: number | undefined;
  let longestMedia: number | undefined;
  const walk = (from: number, to: number): void => {
    for (let at = from; at + 8 <= to;) {
      const type = String.fromCharCode(...r.bytes.subarray(at + 4, at + 8));
      let size = r.u32be(at)!;
      let header = 8;
      if (size === 1) {
        size = r.u64be(at + 8) ?? 0;
        header = 16;
      } else if (size === 0) size = to - at;
      if (size < header) return;
      const end = Math.min(at + size, to);
      if (MP4_CONTAINERS.has(type)) walk(at + header, end);
      else if (type === 'mvhd') movie = headerDuration(r, at + header);
      else if (type === 'mdhd') {
        const media = headerDuration(r, at + header);
        if (media !== undefined && (longestMedia === undefined || media > longestMedia)) longestMedia = media;
      }
      at = end;
    }
  };
  walk(0, r.length);
  return movie || longestMedia;
}

/** mvhd and mdhd share their layout: version, flags, two times, then time scale and duration. */
function headerDuration(r: ByteReader, body: number): number | undefined {
  const version = r.u8(body);
  const scale = version === 1 ? r.u32be(body + 20) : r.u32be(body + 12);
  const duration = version === 1 ? r.u64be(body + 24) : r.u32be(body + 16);
  // All ones means the duration is not known.
  if (!scale || duration === undefined || duration === 0xffffffff || duration >= 2 ** 64 - 1) return undefined;
  return duration / scale;
}
