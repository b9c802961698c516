// Flags patterns too slow to run against every game line, by timing them on texts that make
// backtracking show. Run when the automation panel saves a rule or an import brings one, never per line.
import type { Clock } from '../clock';
import { LONGEST_LINE, SLOW_RULE_MS } from './line-limits';
import type { MatchMode } from './match-mode';
import { compilePattern } from './patterns';
import { runTexts, type RunText } from './probe-runs';
import { isRunawayRegex } from './runaway';

/** Milliseconds one probe text may take. */
export const SLOW_PATTERN_BUDGET_MS = 20;
/** Distinct letters and digits of the pattern used to build probe texts. */
const MAX_PROBE_CHARACTERS = 6;
/** Repeat counts of the probe texts: 8, 12, ... 40. */
const PROBE_LENGTHS = Array.from({ length: 9 }, (_, i) => 8 + 4 * i);
const DESCRIPTION = 'You see a long, rambling description of a room full of furniture and dust. '.repeat(6);
/** The shortest growing run; each next one is twice as long, the last as long as the longest line. */
const FIRST_RUN = 64;
export const RUN_LENGTHS = Array.from({ length: Math.log2(LONGEST_LINE / FIRST_RUN) + 1 }, (_, i) => FIRST_RUN << i);
/** A run that takes this long is long enough to tell how its time grows with its length. */
export const MEASURABLE_MS = 8;
/** Timings of a text that looks slow, the fastest kept: the pauses of a busy machine fall away. */
const RETIMINGS = 3;
/** Times below this are taken as this much, the clock's grain in the slower web views. */
const CLOCK_GRAIN_MS = 0.5;
/** The steepest growth assumed: time as the fourth power of the length. */
const MAX_GROWTH = 4;

/** A monotonic clock in milliseconds, finer than one. */
export const monotonic: Pick<Clock, 'now'> = { now: () => performance.now() };

function probeCharacters(pattern: string): string[] {
  const plain = pattern.replace(/\\[^]/g, '');
  return [...new Set(plain.match(/[A-Za-z0-9]/g) ?? [])].slice(0, MAX_PROBE_CHARACTERS);
}

/** The texts the pattern is timed on, in order; the long description comes last. */
export function slowProbes(pattern: string): string[] {
  const characters = probeCharacters(pattern);
  const probes: string[] = [];
  for (const n of PROBE_LENGTHS) {
    probes.push('a'.repeat(n) + '!', 'a '.repeat(n) + '!', 'ab'.repeat(n), `The orc tells you '${'x '.repeat(n)}'.`);
    for (const ch of characters) probes.push(ch.repeat(n) + '!');
    if (characters.length >= 2) probes.push(characters.join('').repeat(n) + '!');
  }
  probes.push(DESCRIPTION);
  return probes;
}

/** Milliseconds one search of the text takes; Infinity when the engine gives up on it. */
export type SearchTime = (text: string) => number;

/** The fastest of `RETIMINGS` timings of a text, the first of them given. */
function fastest(time: SearchTime, text: string, first: number): number {
  let ms = first;
  for (let i = 1; i < RETIMINGS && ms !== Infinity; i++) ms = Math.min(ms, time(text));
  return ms;
}

/**
 * Whether a growing run would take longer than `SLOW_RULE_MS` on a line of `LONGEST_LINE`. Runs
 * double until one is measurable; from it and the one before, the time on the longest line is
 * foretold, so that a probe never itself takes as long as the line it foresees.
 */
export function growsTooSlow(text: RunText, time: SearchTime): boolean {
  let before = 0;
  for (const n of RUN_LENGTHS) {
    const run = text(n);
    let ms = time(run);
    if (ms >= MEASURABLE_MS) ms = fastest(time, run, ms);
    if (ms > SLOW_RULE_MS) return true;
    if (ms >= MEASURABLE_MS && n < LONGEST_LINE) {
      if (n > FIRST_RUN) before = fastest(time, text(n / 2), before);
      const growth = n > FIRST_RUN ? Math.log2(ms / Math.max(before, CLOCK_GRAIN_MS)) : MAX_GROWTH;
      const foreseen = ms * (LONGEST_LINE / n) ** Math.min(MAX_GROWTH, Math.max(1, growth));
      return foreseen > SLOW_RULE_MS;
    }
    before = ms;
  }
  return false;
}

/**
 * True when the compiled pattern takes longer than the budget on any probe text, would take longer
 * than `SLOW_RULE_MS` on a long line of what its classes and wildcards match, or is a runaway regex;
 * false for a pattern that does not compile (its validity is reported apart).
 */
export function isSlowPattern(
  pattern: string,
  mode: MatchMode,
  budgetMs = SLOW_PATTERN_BUDGET_MS,
  clock: Pick<Clock, 'now'> = monotonic,
): boolean {
  if (mode === 'regex' && isRunawayRegex(pattern)) return true;
  const expression = compilePattern(pattern, mode);
  if (expression === null) return false;
  const time: SearchTime = (text) => {
    const started = clock.now();
    try {
      expression.test(text);
    } catch {
      // The engine gave up on the text: far too slow for every line.
      return Infinity;
    }
    return clock.now() - started;
  };
  for (const probe of slowProbes(pattern)) {
    const ms = time(probe);
    if (ms > budgetMs && fastest(time, probe, ms) > budgetMs) return true;
  }
  return runTexts(pattern, mode).some((text) => growsTooSlow(text, time));
}
