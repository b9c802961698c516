// What the command input needs of a tab beyond what the store needs.
import type { StoreTab, TabOutput } from '../tab/store-tab';
import type { Submitted } from '../tab/typed-line';

/** The part of a tab's output view the command input and the page keys call. */
export interface InputOutput extends TabOutput {
  echo(text: string, from?: string): void;
  system(text: string, keepOpen?: boolean): unknown;
  scrollPage(dir: 1 | -1): void;
  stickToBottom(): void;
}

export interface InputTab extends StoreTab {
  /** The command input's text. */
  draft: string;
  /** The last sent line, kept in the input while "keep command" is on. */
  kept: string;
  historyPos: number;
  historyDraft: string;
  /** The input is a password field: the game asks for a password or has turned echo off. */
  readonly secret: boolean;
  /** The login watcher expects a password. */
  readonly askingPassword: boolean;
  /** The user is typing game commands (not a name or password). */
  readonly typingCommands: boolean;
  readonly output: InputOutput | null;
  readonly engine: {
    aliasCatches(text: string): boolean;
    /** The first live key binding of the combination, or null. */
    key(combo: string): unknown;
  };
  remember(text: string): void;
  /** Enter on the draft: what went out, or null when nothing did. */
  submit(draft: string): Submitted | null;
  /** Words for completion, from game text and the history. */
  completions(prefix: string): readonly string[];
  /** Runs the binding of the combination (a Lua one finishes later); true when one took it. */
  pressKey(combo: string): boolean;
}
