// The words a tab has seen in game text, for word completion in the command input.

/** Words kept, oldest dropped first. */
export const WORD_LIMIT = 2000;

/** A letter, then at least two letters, digits, apostrophes or hyphens. */
const WORD = /[\p{L}][\p{L}\p{N}'-]{2,}/gu;

export class WordMemory {
  /** Oldest first, each word once; a Map keeps insertion order and moves nothing on lookup. */
  private readonly words = new Map<string, true>();

  /** Moves every word of the text to the newest end. */
  remember(text: string): void {
    for (const [word] of text.matchAll(WORD)) {
      this.words.delete(word);
      this.words.set(word, true);
    }
    for (const oldest of this.words.keys()) {
      if (this.words.size <= WORD_LIMIT) break;
      this.words.delete(oldest);
    }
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
    for (const word of [...this.words.keys()].reverse()) consider(word);
    for (let i = history.length - 1; i >= 0; i--) for (const word of history[i].split(/\s+/)) consider(word);
    return found;
  }
}
