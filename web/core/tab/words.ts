// The words a tab has seen in game text, for word completion in the command input.

/** Words kept, oldest dropped first. */
export const WORD_LIMIT = 2000;

/** A letter, then at least two letters, digits, apostrophes or hyphens. */
const WORD = /[\p{L}][\p{L}\p{N}'-]{2,}/gu;

export class WordMemory {
  /**
   * Each word once, with when it was last seen (a running count). Setting a known key keeps the
   * map's size, where moving the word to the end would churn the table for every word of every line.
   */
  private readonly seen = new Map<string, number>();
  private counter = 0;

  /** Makes every word of the text the newest. */
  remember(text: string): void {
    // A loop of exec, not matchAll: every game line comes through here, and its iterator costs.
    WORD.lastIndex = 0;
    for (let found = WORD.exec(text); found !== null; found = WORD.exec(text)) this.seen.set(found[0], this.counter++);
    // The oldest go in one sweep once twice the limit has gathered, not one by one.
    if (this.seen.size > 2 * WORD_LIMIT) {
      const kept = this.newest();
      this.seen.clear();
      for (const [word, at] of kept) this.seen.set(word, at);
    }
  }

  /** The words kept and when they were seen, newest first: at most WORD_LIMIT. */
  private newest(): [string, number][] {
    return [...this.seen.entries()].sort((a, b) => b[1] - a[1]).slice(0, WORD_LIMIT);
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
    for (const [word] of this.newest()) consider(word);
    for (let i = history.length - 1; i >= 0; i--) for (const word of history[i].split(/\s+/)) consider(word);
    return found;
  }
}
