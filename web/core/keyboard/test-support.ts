// Fakes for the command input's tests: a key event, and a tab with an input and an output.
import type { ClientStore } from '../store/client-store.svelte';
import { TestTab, testStore } from '../store/test-support';
import { submitTyped, type Submitted } from '../tab/typed-line';
import type { InputOutput, InputTab } from './input-tab';
import type { KeyEventLike } from './key-event';

type Held = Partial<Pick<KeyEventLike, 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey' | 'repeat'>>;

const CODES: Record<string, string> = {
  Enter: 'Enter',
  Tab: 'Tab',
  Escape: 'Escape',
  ',': 'Comma',
  '=': 'Equal',
  '-': 'Minus',
  ' ': 'Space',
};

/** A key event by value; the code is derived for letters, digits and named keys unless given. */
export function key(value: string, held: Held = {}, code?: string): KeyEventLike {
  const derived = /^[a-z]$/i.test(value) ? `Key${value.toUpperCase()}` : /^[0-9]$/.test(value) ? `Digit${value}` : (CODES[value] ?? value);
  return { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, repeat: false, key: value, code: code ?? derived, ...held };
}

export class RecordingOutput implements InputOutput {
  readonly lines: string[] = [];
  refreshColors() {}
  echo(text: string, from?: string) {
    this.lines.push(from === undefined ? `echo ${text}` : `echo ${text} from ${from}`);
  }
  system(text: string, keepOpen = false) {
    this.lines.push(`${keepOpen ? 'system (open kept)' : 'system'} ${text}`);
  }
  scrollPage(dir: 1 | -1) {
    this.lines.push(`scroll ${dir}`);
  }
  stickToBottom() {}
}

/** A tab with the command input's fields; its sends and history are recorded. */
export class InputTestTab extends TestTab implements InputTab {
  draft = '';
  kept = '';
  historyPos = 0;
  historyDraft = '';
  secret = false;
  askingPassword = false;
  typingCommands = true;
  names: string[] | null = null;
  aliases: RegExp[] = [];
  bindings = new Set<string>();
  words: string[] = [];
  override output = new RecordingOutput();
  readonly engine = {
    aliasCatches: (text: string) => this.aliases.some((alias) => alias.test(text)),
    key: (combo: string) => (this.bindings.has(combo) ? combo : null),
  };

  override get answersTo(): readonly string[] {
    return this.names ?? [this.title];
  }

  override system(text: string) {
    this.output.system(text);
  }

  remember(text: string) {
    if (text !== '' && this.history.at(-1) !== text) this.history.push(text);
    this.historyPos = this.history.length;
  }

  completions(prefix: string): readonly string[] {
    return this.words.filter((word) => word.toLowerCase().startsWith(prefix.toLowerCase()) && word.toLowerCase() !== prefix.toLowerCase());
  }

  submit(draft: string): Submitted | null {
    return submitTyped(this.store, this, draft);
  }

  pressKey(combo: string): boolean {
    this.calls.push(`key ${combo}`);
    return this.bindings.has(combo);
  }
}

/** A loaded store whose tabs are input test tabs, named as given. */
export async function inputStore(names: string[], { desktop = true } = {}): Promise<{ store: ClientStore; tabs: InputTestTab[] }> {
  const t = testStore({ desktop });
  await t.store.init();
  for (const tab of [...t.store.tabs]) t.store.close(tab);
  const tabs = names.map((name) => {
    const tab = new InputTestTab(t.store, 'dovetide', null);
    tab.title = name;
    tab.status = 'connected';
    t.store.tabs.push(tab);
    return tab;
  });
  t.store.activate(tabs[0]?.id ?? null);
  t.store.pickerOpen = false;
  return { store: t.store, tabs };
}
