// Word completion in the command input: Tab cycles the word before the caret through the tab's completions.

export interface CompletionCycle {
  /** Offset of the word in the text. */
  start: number;
  /** The typed word, then the completions. */
  choices: readonly string[];
  index: number;
}

export interface Completed {
  text: string;
  caret: number;
  cycle: CompletionCycle;
}

const WORD_BEFORE_CARET = /\S+$/u;

/** One press of Tab (+1) or Shift+Tab (-1); null when there is nothing to complete. */
export function completeWord(
  text: string,
  caret: number,
  cycle: CompletionCycle | null,
  step: 1 | -1,
  completions: (prefix: string) => readonly string[],
): Completed | null {
  let current = cycle;
  if (current === null) {
    const word = WORD_BEFORE_CARET.exec(text.slice(0, caret));
    if (!word) return null;
    const found = completions(word[0]);
    if (found.length === 0) return null;
    current = { start: caret - word[0].length, choices: [word[0], ...found], index: 0 };
  }
  const { start, choices } = current;
  const shown = choices[current.index];
  const index = (current.index + step + choices.length) % choices.length;
  const choice = choices[index];
  return {
    text: text.slice(0, start) + choice + text.slice(start + shown.length),
    caret: start + choice.length,
    cycle: { start, choices, index },
  };
}
