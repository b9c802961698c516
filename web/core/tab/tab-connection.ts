// One connection attempt of a tab: the options its MudConnection gets, and the listener that
// turns the connection's callbacks into the tab's state and lines.
import { APP_VERSION, CLIENT_NAME } from '../build';
import type { ConnectionListener, ConnectionOptions } from '../connection/connection-types';
import { isSecureConnection } from '../connection/transport';
import { isGameProfile, type MudProfile } from '../profiles/profiles';
import { runsText } from '../text/styles';
import type { Tab } from './tab.svelte';

/** The built-in game takes lines of at most this many bytes; other MUDs the connection's default. */
export const GAME_LINE_LIMIT = 254;
export const LINE_LIMIT = 1000;

export function connectionOptions(tab: Tab, profile: MudProfile): ConnectionOptions {
  const game = isGameProfile(profile);
  const target = profile.connection;
  return {
    name: profile.name,
    makeTransport: () => tab.makeTransport(target),
    client: { name: CLIENT_NAME, version: APP_VERSION },
    secure: isSecureConnection(target),
    // Read at each send, so an edit of the profile applies to the running connection.
    get ascii() {
      return tab.store.lookup(tab.profileId, null)?.profile.asciiOnly ?? profile.asciiOnly;
    },
    maxLine: game ? GAME_LINE_LIMIT : LINE_LIMIT,
    // Read when GMCP is agreed.
    get extraSupports() {
      return tab.optionalPackages();
    },
    extraHello: game ? [['Dovetide.Clock', { offset: -new Date(tab.clock.now()).getTimezoneOffset() }]] : [],
  };
}

export function tabListener(tab: Tab, profile: MudProfile): ConnectionListener {
  return {
    output(runs) {
      const text = runsText(runs);
      if (!tab.parts.screens.hold(runs, text)) tab.output?.write(runs);
      if (!tab.store.isActive(tab)) tab.unread = true;
      tab.login.onText(text);
      tab.updateSecret();
      if (tab.refusals.read(text)) tab.kickedAt = tab.clock.now();
    },
    pending(count) {
      tab.pending = count;
    },
    gmcp(message) {
      tab.gmcp(message.package, message.value);
    },
    prompt() {
      tab.raise('qmPromptEvent');
    },
    system(text) {
      // During automatic attempts the one reconnect line stands for these.
      if (tab.attempting && (text === `Connecting to ${profile.name}…` || text.startsWith('Disconnected'))) return;
      tab.system(text);
    },
    status(status) {
      tab.onStatus(status);
    },
    echo(on) {
      tab.hidden = on;
      if (tab.store.isActive(tab)) tab.draft = '';
      tab.updateSecret();
    },
    debug(text) {
      if (tab.store.debugView) tab.output?.debug(text);
    },
    protocols(flags) {
      tab.protocols = flags;
    },
  };
}
