// What a command line becomes before it is queued: cleaned, optionally folded to ASCII, cut to the
// game's line limit on a character boundary, ended with CR LF and telnet-escaped.
import { doubleIac } from '../telnet/double-iac';

/** The line limit in bytes without one from the profile, and the largest allowed. */
export const MAX_LINE = 1000;
/** The smallest line limit. */
export const MIN_LINE = 16;

const LINE_BREAKS = /[\r\n]+/g;
const CONTROLS = /[\u0000-\u0008\u000b-\u001f\u007f]/g;
const COMBINING_MARKS = /[\u0300-\u036f]/g;
// NFKD would turn the double prime into two primes, so it is folded first.
const DOUBLE_PRIME = /\u2033/g;
const FOLDS: Record<string, string> = {
  '\u2018': "'",
  '\u2019': "'",
  '\u201a': "'",
  '\u2032': "'",
  '\u201c': '"',
  '\u201d': '"',
  '\u201e': '"',
  '\u2013': '-',
  '\u2014': '-',
  '\u2212': '-',
  '\u2026': '...',
  // NFKD writes "½" as 1, the fraction slash, 2; a plain slash keeps it readable.
  '\u2044': '/',
  '\u00a0': ' ',
  '\u3000': ' ',
  ß: 'ss',
  æ: 'ae',
  Æ: 'AE',
  ø: 'o',
  Ø: 'O',
};
const FOLDED = /[\u2018\u2019\u201a\u2032\u201c\u201d\u201e\u2013\u2014\u2212\u2026\u2044\u00a0\u2000-\u200b\u3000ßæÆøØ]/g;
const NOT_ASCII = /[^\t\u0020-\u007e]/g;

const utf8 = new TextEncoder();

/** Line breaks become one space each run; control characters but TAB go. */
export function cleanLine(text: string): string {
  return text.replace(LINE_BREAKS, ' ').replace(CONTROLS, '');
}

/** The text in printable ASCII; `removed` tells whether anything could not be kept. */
export function foldToAscii(text: string): { text: string; removed: boolean } {
  const decomposed = text.replace(DOUBLE_PRIME, '"').normalize('NFKD').replace(COMBINING_MARKS, '');
  // The characters FOLDS leaves out are the spaces U+2000 to U+200B.
  const folded = decomposed.replace(FOLDED, (c) => FOLDS[c] ?? ' ');
  const kept = folded.replace(NOT_ASCII, '');
  return { text: kept, removed: kept.length !== folded.length };
}

/** The profile's limit clamped to what a game can be sent. */
export function lineLimit(maxLine: number | undefined): number {
  if (maxLine === undefined || !Number.isFinite(maxLine)) return MAX_LINE;
  return Math.min(MAX_LINE, Math.max(MIN_LINE, Math.floor(maxLine)));
}

/** The line's UTF-8 bytes, cut before the limit's character when over it, and whether it was cut. */
export function encodeLine(text: string, limit: number): { bytes: Uint8Array; cut: boolean } {
  const bytes = utf8.encode(text);
  if (bytes.length <= limit) return { bytes, cut: false };
  let end = limit;
  while (end > 0 && (bytes[end] & 0xc0) === 0x80) end -= 1;
  return { bytes: bytes.subarray(0, end), cut: true };
}

/** The bytes that go on the wire: CR LF appended, every 255 doubled. */
export function frameLine(bytes: Uint8Array): Uint8Array {
  const line = new Uint8Array(bytes.length + 2);
  line.set(bytes);
  line[bytes.length] = 13;
  line[bytes.length + 1] = 10;
  return doubleIac(line);
}
