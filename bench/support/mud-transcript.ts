// A made-up MUD session of a fixed size, the same bytes on every run: lines in 16-colour, 256-colour
// and true-colour escapes with UTF-8 text, and a prompt ended by IAC GA every 15 to 25 lines.
import { seededPick } from './transcript';

const WORDS = [
  'the',
  'goblin',
  'strikes',
  'you',
  'with',
  'a',
  'rusty',
  'blade',
  'café',
  'naïve',
  'dragon 🐉',
  'über',
  '“quoted”',
  'ōkami',
  '✓',
  'smørrebrød',
];
const PROMPT = '<100hp 80mv> ';
const GA = [255, 249];

function colour(pick: (n: number) => number): string {
  switch (pick(4)) {
    case 0:
      return `\x1b[${30 + pick(8)}m`;
    case 1:
      return `\x1b[1;${90 + pick(8)}m`;
    case 2:
      return `\x1b[38;5;${pick(256)}m`;
    default:
      return `\x1b[38;2;${pick(256)};${pick(256)};${pick(256)}m`;
  }
}

function line(pick: (n: number) => number): string {
  let text = '';
  const pieces = 2 + pick(3);
  for (let p = 0; p < pieces; p++) {
    text += colour(pick);
    const words = 2 + pick(5);
    for (let w = 0; w < words; w++) text += `${WORDS[pick(WORDS.length)]} `;
  }
  return `${text}\x1b[0m\r\n`;
}

/** About `size` bytes (never more), ending at a line's or a prompt's end. */
export function mudTranscript(size: number, seed = 21): Buffer {
  const pick = seededPick(seed);
  const parts: Buffer[] = [];
  let total = 0;
  let untilPrompt = 15 + pick(11);
  for (;;) {
    const part = untilPrompt-- > 0 ? Buffer.from(line(pick)) : Buffer.from([...Buffer.from(PROMPT), ...GA]);
    if (untilPrompt < 0) untilPrompt = 15 + pick(11);
    if (total + part.length > size) break;
    parts.push(part);
    total += part.length;
  }
  return Buffer.concat(parts);
}

/** `count` short numbered lines, from `from` on. */
export function numberedLines(from: number, count: number): Buffer {
  let text = '';
  for (let n = from; n < from + count; n++) text += `\x1b[3${n % 8}mline ${n} of the scrollback\x1b[0m\r\n`;
  return Buffer.from(text);
}
