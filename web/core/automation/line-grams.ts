// A cheap test that a line cannot match a literal pattern, so most of a large rule set skips its
// regex on most lines. A line's pairs of adjacent characters, upper-cased, are hashed into a bit
// set once per line; a rule keeps the bits of its literal pieces' pairs. A case-insensitive match
// equates two characters only when their single-character upper cases agree, so a matching line
// holds every pair of every piece once both are upper-cased: a missing bit rules the match out.
import type { MatchMode } from './match-mode';

const GRAM_WORDS = 32;
const GRAM_MASK = GRAM_WORDS * 32 - 1;
/** Literal-mode wildcards, as the compiler splits them. */
const WILDCARD = /%[1-9]/;
/** The regex compares surrogates one code unit at a time, upper-casing whole code points differs. */
const SURROGATE = /[\uD800-\uDFFF]/;

/** The pair bits of one line, for every rule matched against it. */
export type LineGrams = Uint32Array;

/** Pairs of (word index, bits) a line must all have; empty when nothing is known. */
export type RequiredGrams = Int32Array;

function pairBit(upper: string, at: number): number {
  return (Math.imul(upper.charCodeAt(at), 31) + upper.charCodeAt(at + 1)) & GRAM_MASK;
}

export function lineGrams(text: string): LineGrams {
  const upper = text.toUpperCase();
  const grams = new Uint32Array(GRAM_WORDS);
  for (let at = 0; at + 1 < upper.length; at++) {
    const bit = pairBit(upper, at);
    grams[bit >>> 5] |= 1 << (bit & 31);
  }
  return grams;
}

const WORD_CHARACTER = /[A-Za-z0-9]/;
const DIGIT = /[0-9]/;
/** A quantifier that may repeat what comes before it zero times, or (`{`) may be one. */
const MAY_OMIT = /[?*{]/;
/** A brace quantifier such as {2}, {1,} or {0,3}. */
const BRACES = /^\{\d*,?\d*\}/;

/** The index of the last character of the escape whose backslash is at `at`. */
function escapeEnd(pattern: string, at: number): number {
  const letter = pattern[at + 1] ?? '';
  if (letter === 'x') return at + 3;
  if (letter === 'c') return at + 2;
  if (letter === 'u') return pattern[at + 2] === '{' ? Math.max(at + 2, pattern.indexOf('}', at)) : at + 5;
  if (letter === 'k') {
    const close = pattern.indexOf('>', at);
    return close < 0 ? pattern.length : close;
  }
  let end = at + 1;
  if (DIGIT.test(letter)) while (DIGIT.test(pattern[end + 1] ?? '')) end++;
  return end;
}

/**
 * Runs of literal text that every match of a regular expression contains, read from its top level
 * only: groups and classes are skipped, a character a quantifier may leave out is dropped, and a
 * top-level alternative gives none. When unsure it leaves text out, which only weakens the test.
 */
export function regexLiterals(pattern: string): string[] {
  const runs: string[] = [];
  let run = '';
  let depth = 0;
  const cut = () => {
    if (run !== '') runs.push(run);
    run = '';
  };
  for (let at = 0; at < pattern.length; at++) {
    const ch = pattern[at];
    let literal: string | null = null;
    if (ch === '\\') {
      const next = pattern[at + 1] ?? '';
      if (WORD_CHARACTER.test(next)) at = escapeEnd(pattern, at);
      else {
        literal = next;
        at++;
      }
    } else if (ch === '[') {
      for (at++; at < pattern.length && pattern[at] !== ']'; at++) if (pattern[at] === '\\') at++;
    } else if (ch === '{') {
      const quantifier = BRACES.exec(pattern.slice(at));
      if (quantifier) at += quantifier[0].length - 1;
    } else if (ch === '(') depth++;
    else if (ch === ')') depth = Math.max(0, depth - 1);
    else if (depth === 0 && ch === '|') return [];
    else if (!'^$.?*+{}]'.includes(ch)) literal = ch;
    if (depth > 0 || ch === '(') continue;
    if (literal === null) cut();
    else if (MAY_OMIT.test(pattern[at + 1] ?? '')) cut();
    else run += literal;
  }
  cut();
  return runs;
}

/** The pair bits a line must have to match the pattern; nothing when a surrogate is in the pattern. */
export function requiredGrams(pattern: string, mode: MatchMode): RequiredGrams {
  const words = new Map<number, number>();
  if (!SURROGATE.test(pattern)) {
    for (const piece of mode === 'regex' ? regexLiterals(pattern) : pattern.split(WILDCARD)) {
      const upper = piece.toUpperCase();
      for (let at = 0; at + 1 < upper.length; at++) {
        const bit = pairBit(upper, at);
        words.set(bit >>> 5, (words.get(bit >>> 5) ?? 0) | (1 << (bit & 31)));
      }
    }
  }
  return Int32Array.from([...words].flat());
}

/** False when the line lacks a pair the pattern needs: it cannot match. */
export function mayMatch(line: LineGrams, required: RequiredGrams): boolean {
  for (let i = 0; i < required.length; i += 2) {
    const bits = required[i + 1];
    if ((line[required[i]] & bits) !== bits) return false;
  }
  return true;
}
