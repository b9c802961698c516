// Prints "parse: N MiB/s" and "inflate+parse: N MiB/s" for a 20 MB transcript read in 16 KiB reads.
import { MccpDeflater } from '../tests/fixtures/mccp-deflater';
import { toBytes } from '../tests/fixtures/script';
import { MccpInflater } from '../web/core/telnet/mccp-inflater';
import { TelnetParser } from '../web/core/telnet/telnet-parser';
import { reads, seededPick } from './support/transcript';

const TRANSCRIPT_BYTES = 20_000_000;
const READ = 16_384;
const ROUNDS = 10;
const MIB = 1_048_576;

/** A deterministic evening of play: coloured rooms, fights, chat, prompts with IAC GA, and GMCP. */
function transcript(): { bytes: Uint8Array; messages: Uint8Array[] } {
  const pick = seededPick(20_261_215);
  const words = 'the a old stone wind dark river lantern ashen gate café north bright Ælfric whispers slowly across under'.split(' ');
  const sentence = (n: number) => Array.from({ length: n }, () => words[pick(words.length)]).join(' ');
  const colour = () => `\x1b[${pick(2)};3${1 + pick(7)}m`;
  const encoder = new TextEncoder();
  const messages: Uint8Array[] = [];
  let total = 0;
  for (let turn = 0; total < TRANSCRIPT_BYTES; turn += 1) {
    const lines: string[] = [`${colour()}${sentence(4)}\x1b[0m\r\n`];
    for (let i = 4 + pick(12); i > 0; i -= 1) {
      const kind = pick(4);
      if (kind === 0) lines.push(`\x1b[38;5;${pick(256)}m[ooc] ${sentence(3)}:\x1b[0m ${sentence(8)}\r\n`);
      else if (kind === 1) lines.push(`${colour()}You hit the ${sentence(2)} ${colour()}hard\x1b[0m. (${pick(99)}%)\r\n`);
      else lines.push(`${sentence(12 + pick(6))}.\r\n`);
    }
    const vitals = `\xff\xfa\xc9Char.Vitals {"hp":${pick(500)},"mp":${pick(300)}}\xff\xf0`;
    const prompt = `\x1b[32m<${pick(500)}hp ${pick(300)}mp>\x1b[0m \xff\xf9`;
    const text = encoder.encode(lines.join(''));
    const telnet = Uint8Array.from(vitals + prompt, (c) => c.charCodeAt(0));
    const message = new Uint8Array(text.length + telnet.length);
    message.set(text);
    message.set(telnet, text.length);
    messages.push(message);
    total += message.length;
  }
  return { bytes: toBytes(messages), messages };
}

function parser(counter: { bytes: number }): TelnetParser {
  const telnet = new TelnetParser(
    {
      data: (block) => (counter.bytes += block.length),
      reply: () => {},
      echo: () => {},
      promptEnd: () => {},
      gmcpState: () => {},
      gmcp: () => {},
      windowSize: () => ({ cols: 80, rows: 24 }),
      debug: () => {},
    },
    { name: 'QUILLMERE', mtts: 269 },
  );
  telnet.feed(Uint8Array.of(255, 251, 201));
  return telnet;
}

function best(round: () => void): number {
  let fastest = Infinity;
  for (let i = 0; i < ROUNDS; i += 1) {
    const start = performance.now();
    round();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest / 1000;
}

export async function main(): Promise<void> {
  const { bytes, messages } = transcript();
  const deflater = new MccpDeflater();
  const compressed: Uint8Array[] = [];
  for (const message of messages) compressed.push(await deflater.write(message));
  const plainReads = reads(bytes, READ);
  const compressedReads = reads(toBytes(compressed), READ);

  const parseSeconds = best(() => {
    const counter = { bytes: 0 };
    const telnet = parser(counter);
    for (const read of plainReads) telnet.feed(read);
  });
  const inflateSeconds = best(() => {
    const counter = { bytes: 0 };
    const telnet = parser(counter);
    const inflater = new MccpInflater();
    for (const read of compressedReads) {
      const result = inflater.push(read);
      if (result.error !== null) throw new Error(result.error);
      for (const block of result.out) telnet.feed(block);
    }
    if (counter.bytes === 0) throw new Error('nothing inflated');
  });
  console.log(`parse: ${Math.round(bytes.length / MIB / parseSeconds)} MiB/s`);
  console.log(`inflate+parse: ${Math.round(bytes.length / MIB / inflateSeconds)} MiB/s`);
}
