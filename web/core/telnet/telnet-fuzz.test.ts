import { deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { bytes, recordingParser, transcript } from '../../../tests/fixtures/telnet-transcript';
import { MccpInflater, OUTPUT_BLOCK, PUSH_EXPANSION_LIMIT } from './mccp-inflater';
import { DO, DONT, EOR, GA, IAC, SB, SE, WILL, WONT, optionName, verbName, type Verb } from './telnet-codes';
import { SB_LIMIT, type TelnetParser } from './telnet-parser';

const RUNS = 100_000;
/** Every so many runs the long-lived parser also gets a long stretch without IAC, to press on the subnegotiation cap. */
const BULK_EVERY = 500;
const INFLATE_RUNS = 10_000;
/** The longest answer the client gives: IAC SB TTYPE IS "XTERM-256COLOR" IAC SE. */
const MAX_REPLY = 5 + 'XTERM-256COLOR'.length;

/** A small seeded generator, so a failure names the run that shows it. */
function random(seed: number): (n: number) => number {
  let s = seed >>> 0;
  return (n) => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

const OPTIONS = [1, 3, 24, 25, 31, 42, 86, 201, 69, 70, 91, 0, 255, 250];
const VERBS = [WILL, WONT, DO, DONT];

/** A plausible stretch of game output: text, negotiations, subnegotiations and prompt marks. */
function telnetInput(pick: (n: number) => number): Uint8Array {
  const items: Uint8Array[] = [];
  const count = 1 + pick(8);
  for (let i = 0; i < count; i += 1) {
    const option = OPTIONS[pick(OPTIONS.length)];
    switch (pick(7)) {
      case 0:
        items.push(bytes('You see ', pick(2) ? 0xc3 : 0x41, 'a lamp.\r\n'));
        break;
      case 1:
        items.push(bytes(IAC, VERBS[pick(4)], option));
        break;
      case 2:
        items.push(
          bytes(
            IAC,
            SB,
            option,
            pick(4),
            Array.from({ length: pick(12) }, () => (pick(5) ? 0x3b + pick(40) : IAC)),
            IAC,
            SE,
          ),
        );
        break;
      case 3:
        items.push(bytes(IAC, SB, 201, 'Char.Vitals {"hp":', String(pick(100)), '}', IAC, SE));
        break;
      case 4:
        items.push(bytes(IAC, SB, 42, 1, ';utf-8;latin1', IAC, SE));
        break;
      case 5:
        items.push(bytes(IAC, [GA, EOR, 241, IAC, SE][pick(5)]));
        break;
      default:
        items.push(Uint8Array.from({ length: pick(16) }, () => pick(256)));
    }
  }
  const input = bytes(...items);
  // Mutations: overwrite bytes, often with IAC, or cut the input short.
  for (let m = pick(4); m > 0 && input.length > 0; m -= 1) input[pick(input.length)] = pick(3) ? pick(256) : IAC;
  return pick(4) === 0 ? input.subarray(0, pick(input.length + 1)) : input;
}

function randomSplit(input: Uint8Array, pick: (n: number) => number): Uint8Array[] {
  const chunks: Uint8Array[] = [];
  for (let at = 0; at < input.length;) {
    const size = 1 + pick(8);
    chunks.push(input.subarray(at, at + size));
    at += size;
  }
  return chunks;
}

const NEGOTIATION = /^debug ([←→]) (WILL|WONT|DO|DONT) (\S+)$/;
const ANSWERS: Record<string, string[]> = { DO: ['WILL'], DONT: ['WILL', 'WONT'], WILL: ['DO'], WONT: ['DO', 'DONT'] };

/** Every reply must answer what the game just sent, in the allowed size: the client never offers first. */
function checkReplies(lines: string[]): string | null {
  let received: { verb: string; option: string } | null = null;
  const local = new Set<string>();
  const remote = new Set<string>();
  for (const line of lines) {
    const negotiation = NEGOTIATION.exec(line);
    if (negotiation) {
      const [, direction, verb, option] = negotiation;
      if (direction === '←') received = { verb, option };
      else if (verb === 'WILL') local.add(option);
      else if (verb === 'WONT') local.delete(option);
      else if (verb === 'DO') remote.add(option);
      else if (verb === 'DONT') remote.delete(option);
      continue;
    }
    if (!line.startsWith('reply ')) continue;
    const reply = line.slice(6).split(' ').map(Number);
    if (reply.length > MAX_REPLY) return `reply of ${reply.length} bytes`;
    if (reply[1] === SB) {
      const option = optionName(reply[2]);
      const asked =
        option === 'CHARSET' ? local.has(option) || remote.has(option) : ['TTYPE', 'NAWS'].includes(option) && local.has(option);
      if (!asked) return `unasked ${line}`;
      continue;
    }
    const verb = verbName(reply[1] as Verb);
    if (reply.length !== 3 || received === null || received.option !== optionName(reply[2]) || !ANSWERS[verb].includes(received.verb)) {
      return `unanswering ${line}`;
    }
    received = null;
  }
  return null;
}

/** Feeds the bytes on, as the connection would after a start marker, and checks what the parser holds. */
function feedAll(parser: TelnetParser, input: Uint8Array): string | null {
  for (let rest = parser.feed(input); rest !== null; rest = parser.feed(rest)) parser.compressionEnded();
  if (parser['sb'].length > SB_LIMIT || parser['sbLength'] > SB_LIMIT) return `subnegotiation buffer of ${parser['sb'].length} bytes`;
  return parser['gather'] === null && parser['run'] === null ? null : 'data kept after feed';
}

describe('telnet input from a hostile game', () => {
  it(`${RUNS} random and mutated inputs: no throw, the same result however split, only answering replies, bounded memory`, () => {
    const longLived = recordingParser();
    const bulk = new Uint8Array(SB_LIMIT + 100_000).fill(0x41);
    for (let run = 0; run < RUNS; run += 1) {
      longLived.lines.length = 0;
      longLived.blocks.length = 0;
      const pick = random(run);
      const input = telnetInput(pick);
      const size = { cols: pick(70_000) - 5, rows: pick(300) };
      const whole = transcript([input], { size, joinData: true });
      const split = transcript(randomSplit(input, pick), { size, joinData: true });
      const fault =
        checkReplies(whole) ??
        (whole.join('\n') === split.join('\n') ? null : 'split differs') ??
        feedAll(longLived.parser, input) ??
        (run % BULK_EVERY === 0 ? feedAll(longLived.parser, bulk) : null);
      if (fault !== null) expect.fail(`run ${run}: ${fault}\n${[...input].join(' ')}`);
    }
  });

  it(`${INFLATE_RUNS} corrupted compressed streams: no throw, bounded blocks`, () => {
    const pick = random(7);
    const text = bytes(...Array.from({ length: 200 }, (_, i) => `Line ${i} of the room description.\r\n`));
    const valid = deflateSync(text);
    for (let run = 0; run < INFLATE_RUNS; run += 1) {
      const input = Uint8Array.from(valid);
      for (let m = 1 + pick(6); m > 0; m -= 1) input[pick(input.length)] = pick(256);
      const inflater = new MccpInflater();
      for (const chunk of randomSplit(input.subarray(0, pick(input.length + 1)), (n) => pick(n * 200))) {
        const result = inflater.push(chunk);
        const total = result.out.reduce((sum, block) => sum + block.length, 0);
        if (result.out.some((block) => block.length === 0 || block.length > OUTPUT_BLOCK) || total > PUSH_EXPANSION_LIMIT)
          expect.fail(`run ${run}`);
        if (result.error !== null || result.rest !== null) break;
      }
      inflater.end();
    }
  });
});
