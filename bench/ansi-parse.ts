// Parses a deterministic 20 MiB coloured transcript in 16 KiB reads, as a connection's arrive.
import { AnsiParser } from '../web/core/text/ansi-parser';
import { seededPick } from './support/transcript';

const TRANSCRIPT_BYTES = 20 * 1024 * 1024;
const PIECE = 16384;
const PASSES = 7;

function transcript(): string {
  const next = seededPick(0x2545f491);
  const words = [
    'the',
    'goblin',
    'strikes',
    'you',
    'with',
    'a',
    'rusty',
    'blade',
    'north',
    'gate',
    'market',
    'square',
    '[HP:120/140]',
    'gold',
    'coins',
  ];
  const escapes = [
    '\x1b[0m',
    '\x1b[1;31m',
    '\x1b[32m',
    '\x1b[1;33m',
    '\x1b[0;36m',
    '\x1b[38;5;208m',
    '\x1b[38;2;120;200;80m',
    '\x1b[48;5;17m',
    '\x1b[4m',
    '\x1b[2K',
  ];
  const parts: string[] = [];
  let size = 0;
  while (size < TRANSCRIPT_BYTES) {
    let line = '';
    const count = 4 + next(12);
    for (let i = 0; i < count; i++) {
      if (next(3) === 0) line += escapes[next(escapes.length)];
      line += words[next(words.length)] + ' ';
    }
    line += '\x1b[0m\r\n';
    parts.push(line);
    size += line.length;
  }
  return parts.join('').slice(0, TRANSCRIPT_BYTES);
}

const text = transcript();
// Pieces come from a streaming UTF-8 decoder, as a connection's do.
const bytes = new TextEncoder().encode(text);
const decoder = new TextDecoder();
const pieces: string[] = [];
for (let at = 0; at < bytes.length; at += PIECE) pieces.push(decoder.decode(bytes.subarray(at, at + PIECE), { stream: true }));

function pass(): number {
  const parser = new AnsiParser();
  let runs = 0;
  for (const piece of pieces) runs += parser.feed(piece).length;
  return runs;
}

pass(); // warm-up
const rates: number[] = [];
const runRates: number[] = [];
for (let i = 0; i < PASSES; i++) {
  const started = performance.now();
  const runs = pass();
  const seconds = (performance.now() - started) / 1000;
  rates.push(text.length / (1024 * 1024) / seconds);
  runRates.push(runs / seconds);
}
// The median pass: this machine's neighbours make single passes noisy.
const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`ansi: ${median(rates).toFixed(1)} MiB/s`);
console.log(`runs: ${Math.round(median(runRates))} /s`);
