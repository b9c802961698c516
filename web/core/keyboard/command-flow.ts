// What Enter in the command input does to the input: the tab decides what the line is and sends
// it; the input then keeps the line, selected, or empties itself.
import type { InputTab } from './input-tab';

/** The page's side of a sent line: selecting the kept text at once, before another key can land in it. */
export interface InputView {
  selectAll(): void;
}

/** Enter in the command input. With "keep command" on the sent line stays, selected, so typing replaces it and Enter repeats it. */
export function submitCommand(settings: { keepCommand: boolean }, tab: InputTab | null, view: InputView): void {
  if (tab === null) return;
  const submitted = tab.submit(tab.draft);
  if (submitted === null) return;
  if (submitted.password || !settings.keepCommand) {
    tab.draft = '';
    return;
  }
  tab.kept = tab.draft;
  view.selectAll();
}
