// The texts of the slow-pattern probe that grow: long runs of what each class, escape and wildcard
// of a pattern matches, as a hostile line would bring them, so that backtracking over them shows.
import type { MatchMode } from './match-mode';

/** Characters tried, in this order, for one that a class or escape matches: plain ones first. */
const CANDIDATES = [...'a1 bcdefghijklmnopqrstuvwxyz023456789_', ...Array.from({ length: 94 }, (_, i) => String.fromCharCode(33 + i))];
/** Distinct run characters at most, the first found in the pattern. */
const MAX_RUN_CHARACTERS = 8;
/** An escape, a class or a dot: the atoms that match more than one character. */
const WIDE_ATOM = /\\[dDwWsS]|\[(?:\^?\])?(?:\\[^]|[^\]])*\]|\./g;
const WILDCARD = /%[1-9]/g;
const LETTER_OR_DIGIT = /[A-Za-z0-9]/g;
/** An escape that stands for no letter itself: \\b, \\1, \\x41 and the like. */
const LETTER_ESCAPE = /\\[A-Za-z0-9]/g;
/** Plain text in a pattern whose classes and escapes are gone, for a near miss of it. */
const LITERAL_PIECE = /(?:\\[^A-Za-z0-9]|[^\\[\](){}|^$.*+?])+/g;

/** The first candidate that the atom matches as a whole, case-insensitively; null when none does. */
function characterOf(atom: string): string | null {
  let expression: RegExp;
  try {
    expression = new RegExp(`^(?:${atom})$`, 'i');
  } catch {
    return null;
  }
  return CANDIDATES.find((ch) => expression.test(ch)) ?? null;
}

/** The characters the runs are made of: one per kind of wide atom, then the pattern's own letters and digits. */
export function runCharacters(pattern: string, mode: MatchMode): string[] {
  const found: string[] = [];
  if (mode === 'regex') {
    for (const [atom] of pattern.matchAll(WIDE_ATOM)) {
      const ch = characterOf(atom);
      if (ch !== null) found.push(ch);
    }
  } else if (pattern.search(WILDCARD) >= 0) found.push('a', ' ');
  const plain = mode === 'regex' ? pattern.replace(/\\[^]/g, '') : pattern.replace(WILDCARD, '');
  found.push(...(plain.match(LETTER_OR_DIGIT) ?? []));
  return [...new Set(found)].slice(0, MAX_RUN_CHARACTERS);
}

/** The longest plain text of the pattern with its last character spoiled: a line that nearly matches. */
export function nearMiss(pattern: string, mode: MatchMode): string {
  const pieces =
    mode === 'regex'
      ? (pattern.replace(WIDE_ATOM, '(').replace(LETTER_ESCAPE, '(').match(LITERAL_PIECE) ?? []).map((piece) => piece.replace(/\\/g, ''))
      : pattern.split(WILDCARD);
  const longest = pieces.reduce((a, b) => (b.length > a.length ? b : a), '');
  return longest === '' ? '' : `${longest.slice(0, -1)}\u0001`;
}

/** Makes a probe text of about `n` characters. */
export type RunText = (n: number) => string;

/**
 * The growing probe texts: each run character repeated, all of them in turn, and each run ended by
 * the near miss; every text ends in a character the pattern is unlikely to want, so the search fails.
 */
export function runTexts(pattern: string, mode: MatchMode): RunText[] {
  const characters = runCharacters(pattern, mode);
  const miss = nearMiss(pattern, mode);
  const texts: RunText[] = [];
  const runs = characters.map((ch) => (n: number) => ch.repeat(n));
  if (characters.length >= 2) {
    const cycle = characters.join('');
    runs.push((n) => cycle.repeat(Math.ceil(n / cycle.length)));
  }
  for (const run of runs) {
    texts.push((n) => `${run(n)}\u0001`);
    if (miss !== '')
      texts.push(
        (n) => `${run(n)}${miss}`,
        (n) => `${miss}${run(n)}\u0001`,
      );
  }
  return texts;
}
