// Flags patterns too slow to run against every game line, by timing them on texts that make
// backtracking show. Run when the automation panel saves a rule, never per line.
import type { Clock } from '../clock';
import type { MatchMode } from './match-mode';
import { compilePattern } from './patterns';
import { isRunawayRegex } from './runaway';

/** Milliseconds one probe text may take. */
export const SLOW_PATTERN_BUDGET_MS = 20;
/** Distinct letters and digits of the pattern used to build probe texts. */
const MAX_PROBE_CHARACTERS = 6;
/** Repeat counts of the probe texts: 8, 12, ... 40. */
const PROBE_LENGTHS = Array.from({ length: 9 }, (_, i) => 8 + 4 * i);
const DESCRIPTION = 'You see a long, rambling description of a room full of furniture and dust. '.repeat(6);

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

/**
 * True when the compiled pattern takes longer than the budget on any probe text, or is a runaway
 * regex; false for a pattern that does not compile (its validity is reported apart).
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
  for (const probe of slowProbes(pattern)) {
    const started = clock.now();
    try {
      expression.test(probe);
    } catch {
      // The engine gave up on the text: far too slow for every line.
      return true;
    }
    if (clock.now() - started > budgetMs) return true;
  }
  return false;
}
