// Refuses regular expressions that can backtrack for ever on one game line. The web view's engine has
// no backtracking limit, so this scan is the only guard: one pass, no recursion, never throws.

interface GroupRecord {
  /** A quantifier occurs inside, at any depth. */
  quantified: boolean;
  /** A group inside, at any depth, has alternatives that may begin alike. */
  ambiguous: boolean;
  /** The first atom of each alternative; "" for an empty alternative. */
  firsts: string[];
  /** The current alternative has no atom yet. */
  atStart: boolean;
}

interface Quantifier {
  length: number;
  repeats: boolean;
}

const BRACED_QUANTIFIER = /\{(\d*)(?:(,)(\d*))?\}\??/y;
const HEX2 = /[0-9a-fA-F]{2}/y;
const HEX4 = /[0-9a-fA-F]{4}/y;
const CONTROL_LETTER = /[A-Za-z]/y;
const DIGITS = /[0-9]+/y;
const MODIFIERS = /[A-Za-z-]*:/y;

/** The text that a sticky expression reads at `at`, or null. */
function readAt(expression: RegExp, text: string, at: number): RegExpExecArray | null {
  expression.lastIndex = at;
  return expression.exec(text);
}

function newRecord(): GroupRecord {
  return { quantified: false, ambiguous: false, firsts: [], atStart: true };
}

/** The quantifier at `at`, or null when there is none. */
function readQuantifier(pattern: string, at: number): Quantifier | null {
  const ch = pattern[at];
  if (ch === '*' || ch === '+' || ch === '?') {
    return { length: pattern[at + 1] === '?' ? 2 : 1, repeats: ch !== '?' };
  }
  if (ch !== '{') return null;
  const braced = readAt(BRACED_QUANTIFIER, pattern, at);
  if (braced === null || braced[0].startsWith('{}')) return null;
  const [text, low, comma, high] = braced;
  const most = comma === undefined ? Number(low) : high === '' ? Infinity : Number(high);
  return { length: text.length, repeats: most > 1 };
}

/**
 * The length of the escape at `at` (a backslash): the whole sequence, so that \x61, \u0061, \cJ and \12
 * are judged as the character or reference they stand for; \k< opens a named back-reference.
 */
function escapeLength(pattern: string, at: number): number {
  const next = pattern[at + 1];
  if (next === 'x' && readAt(HEX2, pattern, at + 2)) return 4;
  if (next === 'u' && readAt(HEX4, pattern, at + 2)) return 6;
  if (next === 'c' && readAt(CONTROL_LETTER, pattern, at + 2)) return 3;
  if (next === 'k' && pattern[at + 2] === '<') return 3;
  const digits = readAt(DIGITS, pattern, at + 1);
  if (digits !== null) return 1 + digits[0].length;
  return next === undefined ? 1 : 2;
}

/** The end (exclusive) of the class that opens at `at`; as in the engine, a "]" right after "[" or "[^" closes it. */
function classEnd(pattern: string, at: number): number {
  let i = at + 1;
  if (pattern[i] === '^') i++;
  while (i < pattern.length && pattern[i] !== ']') i += pattern[i] === '\\' ? 2 : 1;
  return Math.min(i + 1, pattern.length);
}

/** The length of a group's opening at `at` (a "("), its "(?:", "(?=", "(?<=", "(?<name>" or "(?i:" included. */
function groupOpeningLength(pattern: string, at: number): number {
  if (pattern[at + 1] !== '?') return 1;
  if (pattern[at + 2] === '<') {
    const after = pattern[at + 3];
    if (after === '=' || after === '!') return 4;
    const close = pattern.indexOf('>', at + 3);
    return close < 0 ? pattern.length - at : close - at + 1;
  }
  const modifiers = readAt(MODIFIERS, pattern, at + 2);
  return modifiers === null ? 3 : 2 + modifiers[0].length;
}

/** How the engine compares two characters without regard to case. */
function canonical(ch: string): string {
  const upper = ch.toUpperCase();
  if (upper.length !== 1) return ch;
  return ch.charCodeAt(0) >= 128 && upper.charCodeAt(0) < 128 ? ch : upper;
}

/** The character a first atom stands for, or null when it is no single literal character. */
function literalOf(first: string): string | null {
  if (first.length === 1) return first === '.' || first === '(' ? null : first;
  if (first.length === 2 && first[0] === '\\' && !/[A-Za-z0-9]/.test(first[1])) return first[1];
  return null;
}

function isBackReference(first: string): boolean {
  return /^\\(?:[0-9]|k<)/.test(first);
}

/** Whether two alternatives of a group may start on the same character. */
function mayBeginAlike(firsts: readonly string[]): boolean {
  if (firsts.length < 2) return false;
  const seen = new Set<string>();
  const literals: string[] = [];
  let other: string | null = null;
  for (const first of firsts) {
    if (first === '') return true;
    const literal = literalOf(first);
    if (literal === null) {
      // A nested group or a back-reference may start with anything; two non-literals count as alike.
      if (first === '(' || isBackReference(first) || other !== null) return true;
      other = first;
      continue;
    }
    const key = canonical(literal);
    if (seen.has(key)) return true;
    seen.add(key);
    literals.push(literal);
  }
  if (other === null) return false;
  let expression: RegExp;
  try {
    expression = new RegExp(`^${other}$`, 'i');
  } catch {
    return true;
  }
  return literals.some((literal) => expression.test(literal));
}

/**
 * True when the pattern repeats, more than once, a group that holds a repeat, or a group whose
 * alternatives (or those of a group inside it) may begin alike: (a+)+, (a|ab)*, ((a|a))+.
 */
export function isRunawayRegex(pattern: string): boolean {
  const bottom = newRecord();
  const stack: GroupRecord[] = [bottom];
  const top = () => stack[stack.length - 1];
  const record = (atom: string) => {
    const group = top();
    if (group.atStart) {
      group.firsts.push(atom);
      group.atStart = false;
    }
  };
  const atomAt = (atom: string, at: number): number => {
    record(atom);
    let next = at + atom.length;
    const quantifier = readQuantifier(pattern, next);
    if (quantifier !== null) {
      top().quantified = true;
      next += quantifier.length;
    }
    return next;
  };

  let i = 0;
  while (i < pattern.length) {
    const ch = pattern[i];
    if (ch === '\\') {
      const next = pattern[i + 1];
      // Word-boundary assertions take no character, like "^" and "$".
      if (next === 'b' || next === 'B') i += 2;
      else i = atomAt(pattern.slice(i, i + escapeLength(pattern, i)), i);
    } else if (ch === '[') {
      i = atomAt(pattern.slice(i, classEnd(pattern, i)), i);
    } else if (ch === '(') {
      record('(');
      stack.push(newRecord());
      i += groupOpeningLength(pattern, i);
    } else if (ch === ')') {
      const popped = stack.length > 1 ? stack.pop()! : bottom;
      if (popped.atStart) popped.firsts.push('');
      const alike = mayBeginAlike(popped.firsts);
      const quantifier = readQuantifier(pattern, i + 1);
      i += 1;
      if (quantifier !== null) {
        if (quantifier.repeats && (popped.quantified || popped.ambiguous || alike)) return true;
        top().quantified = true;
        i += quantifier.length;
      }
      if (popped.quantified) top().quantified = true;
      if (popped.ambiguous || alike) top().ambiguous = true;
    } else if (ch === '|') {
      const group = top();
      if (group.atStart) group.firsts.push('');
      group.atStart = true;
      i += 1;
    } else if (ch === '^' || ch === '$') {
      i += 1;
    } else {
      i = atomAt(ch, i);
    }
  }
  return false;
}
