// The playing length of MPEG audio (MP3) and ADTS AAC files, which have no file header: from an MP3's
// Xing or VBRI frame count, else by walking the frames. What follows the last whole frame is left to
// the caller to estimate.
import type { ByteReader } from './byte-reader';

export interface FrameWalk {
  seconds: number;
  /** Where the frames stopped. */
  end: number;
}

interface Frame {
  length: number;
  seconds: number;
}

const KBPS: Record<string, number[]> = {
  '1-1': [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
  '1-2': [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
  '1-3': [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
  '2-1': [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
  '2-2': [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
  '2-3': [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
};
/** By version bits: 0 is MPEG 2.5, 2 MPEG 2, 3 MPEG 1. */
const MPEG_RATES: Record<number, number[]> = { 0: [11025, 12000, 8000], 2: [22050, 24000, 16000], 3: [44100, 48000, 32000] };
const ADTS_RATES = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350];

/** How far past the tags the first frame may begin. */
const SYNC_SEARCH = 4096;

interface MpegHeader extends Frame {
  mpeg1: boolean;
  mono: boolean;
  samples: number;
  rate: number;
}

function mpegFrame(r: ByteReader, at: number): MpegHeader | undefined {
  if (!r.has(at, 4)) return undefined;
  const [b0, b1, b2, b3] = r.bytes.subarray(at, at + 4);
  if (b0 !== 0xff || (b1 & 0xe0) !== 0xe0) return undefined;
  const version = (b1 >> 3) & 3;
  const layer = 4 - ((b1 >> 1) & 3);
  const rate = MPEG_RATES[version]?.[(b2 >> 2) & 3];
  const kbps = KBPS[`${version === 3 ? 1 : 2}-${layer}`]?.[b2 >> 4];
  if (!rate || !kbps) return undefined;
  const mpeg1 = version === 3;
  const padding = (b2 >> 1) & 1;
  const samples = layer === 1 ? 384 : layer === 3 && !mpeg1 ? 576 : 1152;
  const bitrate = kbps * 1000;
  const length = layer === 1 ? (Math.floor((12 * bitrate) / rate) + padding) * 4 : Math.floor(((samples / 8) * bitrate) / rate) + padding;
  return { length, seconds: samples / rate, mpeg1, mono: b3 >> 6 === 3, samples, rate };
}

function adtsFrame(r: ByteReader, at: number): Frame | undefined {
  if (!r.has(at, 7)) return undefined;
  const b = r.bytes;
  if (b[at] !== 0xff || (b[at + 1] & 0xf6) !== 0xf0) return undefined;
  const rate = ADTS_RATES[(b[at + 2] >> 2) & 0x0f];
  const length = ((b[at + 3] & 3) << 11) | (b[at + 4] << 3) | (b[at + 5] >> 5);
  if (!rate || length < 7) return undefined;
  return { length, seconds: (1024 * ((b[at + 6] & 3) + 1)) / rate };
}

/** The frame count an MP3's first frame may carry in a Xing (or Info) or VBRI header. */
function statedFrames(r: ByteReader, at: number, first: MpegHeader): number | undefined {
  const side = first.mpeg1 ? (first.mono ? 17 : 32) : first.mono ? 9 : 17;
  const xing = at + 4 + side;
  if (r.isText(xing, 'Xing') || r.isText(xing, 'Info')) {
    const flags = r.u32be(xing + 4) ?? 0;
    return flags & 1 ? r.u32be(xing + 8) : undefined;
  }
  return r.isText(at + 36, 'VBRI') ? r.u32be(at + 36 + 14) : undefined;
}

/** Two frames in a row, so that a stray 0xFF in a tag is not taken for one. */
function findFirst<F extends Frame>(
  r: ByteReader,
  start: number,
  frame: (r: ByteReader, at: number) => F | undefined,
): { at: number; first: F } | undefined {
  for (let at = start; at < Math.min(r.length, start + SYNC_SEARCH); at += 1) {
    const first = frame(r, at);
    if (first && (at + first.length === r.length || frame(r, at + first.length))) return { at, first };
  }
  return undefined;
}

function walk(r: ByteReader, at: number, frame: (r: ByteReader, at: number) => Frame | undefined): FrameWalk {
  let seconds = 0;
  for (let next = frame(r, at); next && at + next.length <= r.length; next = frame(r, at)) {
    seconds += next.seconds;
    at += next.length;
  }
  return { seconds, end: at };
}

export function mpegLength(r: ByteReader, start: number): FrameWalk | undefined {
  const found = findFirst(r, start, mpegFrame);
  if (!found) return undefined;
  const frames = statedFrames(r, found.at, found.first);
  if (frames) return { seconds: (frames * found.first.samples) / found.first.rate, end: r.length };
  return walk(r, found.at, mpegFrame);
}

export function adtsLength(r: ByteReader, start: number): FrameWalk | undefined {
  const found = findFirst(r, start, adtsFrame);
  return found && walk(r, found.at, adtsFrame);
}
