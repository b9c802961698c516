// What Enter in the command input does: a "#name command" route, connecting, or sending the line,
// and what the input keeps afterwards.
import type { ClientStore } from '../store/client-store.svelte';
import { matchTabs } from '../tab/input-rules';
import { holdsPassword, MASKED_ECHO, parseRoute } from '../tab/input-rules';
import type { InputTab } from './input-tab';

/** The page's side of a sent line: selecting the kept text once the input shows it. */
export interface InputView {
  selectAllSoon(): void;
}

function separatorOf(store: ClientStore, tab: InputTab): string {
  return store.scopes(tab.profileId, tab.characterId).separator;
}

/** With "keep command" on the sent line stays, selected, so typing replaces it and Enter repeats it. */
function keepOrClear(store: ClientStore, tab: InputTab, view: InputView): void {
  if (store.data.settings.input.keepCommand) {
    tab.kept = tab.draft;
    view.selectAllSoon();
  } else {
    tab.draft = '';
  }
}

/** After a line went out: a password never stays on screen to be seen or sent again. */
function afterSent(store: ClientStore, tab: InputTab, view: InputView, password: boolean): void {
  if (password) tab.draft = '';
  else keepOrClear(store, tab, view);
}

/** A typed "#name command": true when it was handled here. */
function routeTyped(store: ClientStore, tab: InputTab, view: InputView): boolean {
  if (!tab.typingCommands) return false;
  const draft = tab.draft;
  const route = parseRoute(draft);
  if (route === null) return false;
  if (route.name.toLowerCase() !== 'all') {
    const match = matchTabs(route.name, store.tabs, (candidate) => candidate.answersTo);
    if ('none' in match && tab.engine.aliasCatches(draft)) return false;
    if ('tab' in match && match.tab === tab && route.command !== '') {
      if (tab.status !== 'connected') return false;
      tab.sendLine(route.command);
      afterSent(store, tab, view, holdsPassword(route.command, separatorOf(store, tab)));
      return true;
    }
  }
  const password = holdsPassword(route.command, separatorOf(store, tab));
  tab.output?.echo(password ? MASKED_ECHO : draft);
  if (!password) tab.remember(draft);
  const message = store.route(tab, route.name, route.command, { attended: true, routedIn: false });
  if (message !== null) tab.system(message);
  afterSent(store, tab, view, password);
  return true;
}

/** Enter in the command input. */
export function submitCommand(store: ClientStore, tab: InputTab | null, view: InputView): void {
  if (tab === null || routeTyped(store, tab, view)) return;
  if (tab.status === 'disconnected') {
    tab.connect();
    return;
  }
  if (tab.status === 'connecting') return;
  const wasSecret = tab.secret;
  const line = tab.draft;
  tab.sendLine(line);
  afterSent(store, tab, view, wasSecret || holdsPassword(line, separatorOf(store, tab)));
}
