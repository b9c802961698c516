// Prints "raw: N MiB/s", "compressed: N MiB/s" and "lines: N /s": a fixed 32 MiB MUD transcript in
// 16 KiB reads through MudConnection (flood guard, MCCP2, telnet, UTF-8, ANSI) to styled runs and
// finished lines. MiB are of the transcript, so the compressed figure includes inflating.
import { MccpDeflater } from '../tests/fixtures/mccp-deflater';
import { toBytes } from '../tests/fixtures/script';
import type { TimeoutClock } from '../web/core/clock';
import type { ConnectionListener } from '../web/core/connection/connection-types';
import { MudConnection } from '../web/core/connection/mud-connection';
import type { Transport, TransportHandlers } from '../web/core/connection/transport';
import type { StyledRun } from '../web/core/text/styles';
import { evening } from './support/evening';
import { reads } from './support/transcript';

const TRANSCRIPT_BYTES = 32 * 1024 * 1024;
const READ = 16_384;
const ROUNDS = 5;
const MIB = 1_048_576;
const [IAC, WILL, SB, SE, MCCP2] = [255, 251, 250, 240, 86];

/** A link whose reads the bench hands over itself. */
class BenchTransport implements Transport {
  handlers: TransportHandlers | null = null;
  connect(handlers: TransportHandlers): void {
    this.handlers = handlers;
  }
  send(): void {}
  close(): void {}
}

/** Gathers runs into finished lines, as the output view does at each line feed. */
class LineCounter implements ConnectionListener {
  lines = 0;
  private line: StyledRun[] = [];
  output(runs: StyledRun[]): void {
    for (const run of runs) {
      let from = 0;
      for (let at = run.text.indexOf('\n'); at >= 0; at = run.text.indexOf('\n', from)) {
        this.line.push({ text: run.text.slice(from, at), style: run.style });
        this.lines += 1;
        this.line = [];
        from = at + 1;
      }
      if (from < run.text.length) this.line.push(from === 0 ? run : { text: run.text.slice(from), style: run.style });
    }
  }
  system(): void {}
  status(): void {}
  echo(): void {}
}

// The road is measured, not the flood guard: every reading of the clock starts a new flood window.
function benchClock(): TimeoutClock {
  let time = 0;
  return { now: () => (time += 1000), setTimeout: () => null, clearTimeout: () => {} };
}

function run(chunks: Uint8Array[]): { seconds: number; lines: number } {
  const listener = new LineCounter();
  const transport = new BenchTransport();
  const conn = new MudConnection(
    { name: 'Bench', makeTransport: () => transport, client: { name: 'Quillmere', version: '0' }, secure: false },
    listener,
    benchClock(),
  );
  conn.connect();
  const handlers = transport.handlers as TransportHandlers;
  handlers.open();
  const start = performance.now();
  for (const chunk of chunks) handlers.data(chunk);
  const seconds = (performance.now() - start) / 1000;
  if (conn.status !== 'connected') throw new Error('the connection ended during the bench');
  return { seconds, lines: listener.lines };
}

function best(chunks: Uint8Array[]): { seconds: number; lines: number } {
  let fastest = run(chunks);
  for (let i = 1; i < ROUNDS; i += 1) {
    const next = run(chunks);
    if (next.seconds < fastest.seconds) fastest = next;
  }
  return fastest;
}

export async function main(): Promise<void> {
  const messages = evening((bytes) => bytes >= TRANSCRIPT_BYTES);
  const plain = toBytes(messages);
  const deflater = new MccpDeflater();
  const compressed: Uint8Array[] = [Uint8Array.of(IAC, WILL, MCCP2, IAC, SB, MCCP2, IAC, SE)];
  for (const message of messages) compressed.push(await deflater.write(message));
  const rawRun = best(reads(plain, READ));
  const compressedRun = best(reads(toBytes(compressed), READ));
  if (compressedRun.lines !== rawRun.lines) throw new Error(`inflated ${compressedRun.lines} lines, not ${rawRun.lines}`);
  console.log(`raw: ${Math.round(plain.length / MIB / rawRun.seconds)} MiB/s`);
  console.log(`compressed: ${Math.round(plain.length / MIB / compressedRun.seconds)} MiB/s`);
  console.log(`lines: ${Math.round(rawRun.lines / rawRun.seconds)} /s`);
}
