// Turns a rule's pattern and match mode into a case-insensitive regular expression and matches texts
// with it. Compiling is cached, as actions and highlights are matched against every game line.
import type { MatchMode } from './match-mode';
import { mayMatch, requiredGrams, type LineGrams, type RequiredGrams } from './line-grams';
import { isRunawayRegex } from './runaway';

/** One successful match; offsets count UTF-16 code units of the text. */
export interface PatternMatch {
  start: number;
  /** Just after the match; equal to `start` for an empty match. */
  end: number;
  /** The whole match, then the captures in order; a capture that took no part is "". */
  groups: string[];
}

/** The fields of a rule that say what it matches. */
export interface PatternRule {
  pattern: string;
  match: MatchMode;
}

/** Past this many entries the cache is emptied before the next one is stored. */
export const PATTERN_CACHE_LIMIT = 2000;

/** "%" and a digit 1-9: a wildcard in the literal modes. */
const WILDCARD = /%[1-9]/;
const METACHARACTERS = /[.*+?^${}()|[\]\\]/g;

function escapeLiteral(text: string): string {
  return text.replace(METACHARACTERS, '\\$&');
}

/**
 * Where a leading wildcard's match can start: "." takes anything but a line break, so the leftmost
 * match of "(.*?)rest" starts where a line of the text starts. Saying so spares the search a scan
 * from every position, which on a long line without the rest is quadratic; the matches are the same.
 */
const LINE_START = '(?<=^|[\\n\\r\\u2028\\u2029])';

/** The expression text of a pattern in one of the literal modes. */
function literalSource(pattern: string, mode: MatchMode): string {
  const pieces = pattern.split(WILDCARD);
  let source = mode === 'contains' && pieces.length > 1 && pieces[0] === '' ? LINE_START : escapeLiteral(pieces[0]);
  for (let i = 1; i < pieces.length; i++) {
    const lastAndTrailing = i === pieces.length - 1 && pieces[i] === '';
    source += (lastAndTrailing ? '(.*)' : '(.*?)') + escapeLiteral(pieces[i]);
  }
  if (mode === 'exact') return `^${source}$`;
  return mode === 'start' ? `^${source}` : source;
}

/** Compiles expression texts case-insensitively; throws on an invalid one, as `RegExp` does. */
export type RegexCompiler = (source: string) => RegExp;

const caseInsensitive: RegexCompiler = (source) => new RegExp(source, 'i');

/** Compiled patterns by mode and text; failures are kept too, so a bad pattern is judged once. */
export class PatternCache {
  private readonly entries = new Map<string, RegExp | null>();

  constructor(private readonly compiler: RegexCompiler = caseInsensitive) {}

  get size(): number {
    return this.entries.size;
  }

  /** The expression of the pattern, or null when it does not compile or is a runaway regex. */
  compile(pattern: string, mode: MatchMode): RegExp | null {
    const key = `${mode}\0${pattern}`;
    const cached = this.entries.get(key);
    if (cached !== undefined) return cached;
    const compiled = this.build(pattern, mode);
    if (this.entries.size > PATTERN_CACHE_LIMIT) this.entries.clear();
    this.entries.set(key, compiled);
    return compiled;
  }

  private build(pattern: string, mode: MatchMode): RegExp | null {
    if (mode === 'regex' && isRunawayRegex(pattern)) return null;
    try {
      return this.compiler(mode === 'regex' ? pattern : literalSource(pattern, mode));
    } catch {
      return null;
    }
  }
}

/** The one cache shared by every tab and the automation panel. */
const shared = new PatternCache();

export function compilePattern(pattern: string, mode: MatchMode): RegExp | null {
  return shared.compile(pattern, mode);
}

/** A leftmost search that keeps no state, so one expression can serve every rule and tab. */
function search(text: string, expression: RegExp | null): PatternMatch | null {
  if (expression === null) return null;
  let found: RegExpExecArray | null;
  try {
    found = expression.exec(text);
  } catch {
    // The engine gave up (out of memory or stack): the line is simply not matched.
    return null;
  }
  if (found === null) return null;
  return {
    start: found.index,
    end: found.index + found[0].length,
    groups: Array.from(found, (group) => group ?? ''),
  };
}

/** Matches without the per-rule memo; an empty pattern never matches. */
export function matchPattern(text: string, pattern: string, mode: MatchMode): PatternMatch | null {
  return pattern === '' ? null : search(text, compilePattern(pattern, mode));
}

interface Memo {
  pattern: string;
  match: MatchMode;
  expression: RegExp | null;
  required: RequiredGrams;
}

/** Held weakly, so that a deleted or replaced rule takes its memo with it. */
const memos = new WeakMap<PatternRule, Memo>();

/** Runs one search of a rule's expression; lets a caller time the searches that do happen. */
export type SearchRunner = (search: () => PatternMatch | null) => PatternMatch | null;

/**
 * Matches through a memo on the rule object, for the rules matched against every line. `grams`,
 * the text's `lineGrams` made once per line, lets a literal pattern the line cannot match skip its
 * regex; `runner`, when given, runs the search that is left.
 */
export function matchRule(text: string, rule: PatternRule, grams?: LineGrams, runner?: SearchRunner): PatternMatch | null {
  let memo = memos.get(rule);
  if (memo === undefined || memo.pattern !== rule.pattern || memo.match !== rule.match) {
    const expression = rule.pattern === '' ? null : compilePattern(rule.pattern, rule.match);
    memo = { pattern: rule.pattern, match: rule.match, expression, required: requiredGrams(rule.pattern, rule.match) };
    memos.set(rule, memo);
  }
  if (grams !== undefined && !mayMatch(grams, memo.required)) return null;
  const expression = memo.expression;
  if (expression === null) return null;
  return runner ? runner(() => search(text, expression)) : search(text, expression);
}
