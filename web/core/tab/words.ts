// The words a tab has seen in game text, for word completion in the command input.

/** Words kept, oldest dropped first. */
export const WORD_LIMIT = 2000;

/** A word is a letter, then at least two letters, digits, apostrophes or hyphens (in code points). */
const LETTER_AT = /\p{L}/uy;
const WORD_CHAR_AT = /[\p{L}\p{N}'-]/uy;

/** An ASCII letter: setting bit 5 folds upper case onto lower. */
function asciiLetter(code: number): boolean {
  const lower = code | 32;
  return lower >= 97 && lower <= 122;
}

/** An ASCII digit, apostrophe or hyphen. */
function asciiWordMark(code: number): boolean {
  return (code >= 48 && code <= 57) || code === 39 || code === 45;
}

/**
 * Below this code unit (Latin to Arabic) a character's kind is looked up: a pattern run on each such
 * character of a line cost more than the rest of the scan.
 */
const LOOKED_UP = 0x800;
const IS_LETTER = 1;
const IS_WORD_CHAR = 2;
let kinds: Uint8Array | null = null;

/** Each code unit's kind below `LOOKED_UP`, from the patterns themselves, made when first needed. */
function kindsTable(): Uint8Array {
  if (kinds) return kinds;
  kinds = new Uint8Array(LOOKED_UP);
  for (let code = 0; code < LOOKED_UP; code++) {
    const char = String.fromCharCode(code);
    LETTER_AT.lastIndex = 0;
    WORD_CHAR_AT.lastIndex = 0;
    kinds[code] = (LETTER_AT.test(char) ? IS_LETTER : 0) | (WORD_CHAR_AT.test(char) ? IS_WORD_CHAR : 0);
  }
  return kinds;
}

/** Code units of the character at `at` when it is a letter (or, unless `letter`, a word character); 0 when not. */
function wordCharAt(text: string, at: number, letter: boolean): number {
  const code = text.charCodeAt(at);
  if (code < 128) {
    return asciiLetter(code) || (!letter && asciiWordMark(code)) ? 1 : 0;
  }
  if (code < LOOKED_UP) return kindsTable()[code] & (letter ? IS_LETTER : IS_WORD_CHAR) ? 1 : 0;
  const test = letter ? LETTER_AT : WORD_CHAR_AT;
  test.lastIndex = at;
  return test.test(text) ? test.lastIndex - at : 0;
}

/**
 * Where the words of the text are, in order. A run of word characters holds at most one word: from
 * its first letter to its end, when that is three code points or more. A scan by hand, as a global
 * pattern made an array and a string for every word of every game line.
 */
export function eachWord(text: string, take: (start: number, end: number) => void): void {
  let at = 0;
  while (at < text.length) {
    let size = wordCharAt(text, at, true);
    // A low surrogate on its own is never a letter, so one unit at a time is safe here.
    if (size === 0) {
      at++;
      continue;
    }
    const start = at;
    let points = 0;
    do {
      at += size;
      points++;
      size = at < text.length ? wordCharAt(text, at, false) : 0;
    } while (size > 0);
    if (points >= 3) take(start, at);
  }
}

/** A hash of the text's code units from `start` to `end`. */
function unitsHash(text: string, start: number, end: number): number {
  let hash = 0;
  for (let i = start; i < end; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return hash;
}

/** A remembered word, the hash of its characters, and when it was last seen (a running count). */
interface Seen {
  word: string;
  hash: number;
  at: number;
}

export class WordMemory {
  /**
   * Each word once, by a hash of its characters: a word seen before is found, and made the newest,
   * without a string made of it or a change to the table.
   */
  private readonly byHash = new Map<number, Seen[]>();
  private size = 0;
  private counter = 0;

  /** The text `remember` is reading, for `seen`: one callback for every line, not one made a line. */
  private reading = '';

  private readonly seen = (start: number, end: number): void => {
    const text = this.reading;
    const hash = unitsHash(text, start, end);
    const known = this.known(text, start, end, hash);
    if (known) known.at = this.counter++;
    else this.add({ word: text.slice(start, end), hash, at: this.counter++ });
  };

  /** Makes every word of the text the newest. */
  remember(text: string): void {
    this.reading = text;
    eachWord(text, this.seen);
    this.reading = '';
    // The oldest go in one sweep once twice the limit has gathered, not one by one.
    if (this.size > 2 * WORD_LIMIT) {
      const kept = this.newest();
      this.byHash.clear();
      this.size = 0;
      for (const seen of kept) this.add(seen);
    }
  }

  private known(text: string, start: number, end: number, hash: number): Seen | undefined {
    const alike = this.byHash.get(hash);
    if (alike) for (const seen of alike) if (seen.word.length === end - start && text.startsWith(seen.word, start)) return seen;
    return undefined;
  }

  private add(seen: Seen): void {
    const alike = this.byHash.get(seen.hash);
    if (alike) alike.push(seen);
    else this.byHash.set(seen.hash, [seen]);
    this.size++;
  }

  /** The words kept, newest first: at most WORD_LIMIT. */
  private newest(): Seen[] {
    return [...this.byHash.values()]
      .flat()
      .sort((a, b) => b.at - a.at)
      .slice(0, WORD_LIMIT);
  }

  /**
   * Words starting with the prefix (ignoring case, never the prefix itself): remembered words
   * newest first, then the history's words, newest entry first; each spelling once, the first met.
   */
  completions(prefix: string, history: readonly string[]): string[] {
    if (prefix === '') return [];
    const wanted = prefix.toLowerCase();
    const taken = new Set<string>();
    const found: string[] = [];
    const consider = (candidate: string) => {
      const lower = candidate.toLowerCase();
      if (!lower.startsWith(wanted) || lower === wanted || taken.has(lower)) return;
      taken.add(lower);
      found.push(candidate);
    };
    for (const { word } of this.newest()) consider(word);
    for (let i = history.length - 1; i >= 0; i--) for (const word of history[i].split(/\s+/)) consider(word);
    return found;
  }
}
