// Enter on a typed line: a "#name command" route, connecting, or the tab's own send road. Route
// parsing, password masking, echo and history are decided here once for every typed line.
import { holdsPassword, maskedEcho, matchTabs, parseRoute } from './input-rules';
import type { StoreTab, TabOutput } from './store-tab';
import type { TabStore } from './tab-store';

/** What a typed line needs of its tab. */
export interface TypedLineTab extends StoreTab {
  readonly secret: boolean;
  readonly typingCommands: boolean;
  readonly engine: { aliasCatches(text: string): boolean };
  readonly output: (TabOutput & { echo(text: string, from?: string): void }) | null;
  remember(text: string): void;
}

export type TypedLineStore = Pick<TabStore, 'scopes' | 'route'> & { readonly tabs: readonly StoreTab[] };

/** A line went out; a password never stays in the input to be seen or sent again. */
export interface Submitted {
  password: boolean;
}

function separatorOf(store: TypedLineStore, tab: TypedLineTab): string {
  return store.scopes(tab.profileId, tab.characterId).separator;
}

/** A typed "#name command": what went out when it was handled here, else null. */
function routeTyped(store: TypedLineStore, tab: TypedLineTab, draft: string): Submitted | null {
  if (!tab.typingCommands) return null;
  const route = parseRoute(draft);
  if (route === null) return null;
  if (route.name.toLowerCase() !== 'all') {
    const match = matchTabs(route.name, store.tabs, (candidate) => candidate.answersTo);
    if ('none' in match && tab.engine.aliasCatches(draft)) return null;
    if ('tab' in match && match.tab === tab && route.command !== '') {
      if (tab.status !== 'connected') return null;
      tab.sendLine(route.command);
      return { password: holdsPassword(route.command, separatorOf(store, tab)) };
    }
  }
  const password = holdsPassword(route.command, separatorOf(store, tab));
  tab.output?.echo(password ? maskedEcho(draft) : draft);
  if (!password) tab.remember(draft);
  const message = store.route(tab, route.name, route.command, { attended: true, routedIn: false });
  if (message !== null) tab.system(message);
  return { password };
}

/** Enter on the draft: what went out, or null when nothing did (the tab connects or is connecting). */
export function submitTyped(store: TypedLineStore, tab: TypedLineTab, draft: string): Submitted | null {
  const routed = routeTyped(store, tab, draft);
  if (routed !== null) return routed;
  if (tab.status === 'disconnected') {
    tab.connect();
    return null;
  }
  if (tab.status === 'connecting') return null;
  const wasSecret = tab.secret;
  tab.sendLine(draft);
  return { password: wasSecret || holdsPassword(draft, separatorOf(store, tab)) };
}
