// One connection attempt of a tab: the options its MudConnection gets, the listener that turns the
// connection's callbacks into the tab's state and lines, and what its login watcher may do.
import { APP_VERSION, CLIENT_NAME } from '../build';
import type { ConnectionListener, ConnectionOptions } from '../connection/connection-types';
import type { MudConnection } from '../connection/mud-connection';
import { isSecureConnection } from '../connection/transport';
import { BUILTIN_PROFILE_ID, isGameHost, isGameProfile, secretAccount, type Character, type MudProfile } from '../profiles/profiles';
import { runsText } from '../text/styles';
import type { LoginActions } from '../login/login-watcher-api';
import type { Tab } from './tab.svelte';

export const PASSWORD_REJECTED_TEXT =
  'The saved password was rejected. Auto-login is paused until you change it: + › Edit, or Settings › Characters.';
export const GAME_PASSWORD_TEXT =
  "Dovetide's saved password goes only to Dovetide over an encrypted link, and this MUD's address (+ › Edit) isn't that now.";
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
      return optionalPackages(tab);
    },
    extraHello: game ? [['Dovetide.Clock', { offset: -new Date(tab.clock.now()).getTimezoneOffset() }]] : [],
  };
}

/** The built-in game's optional GMCP packages for this connection, each noted as listed. */
export function optionalPackages(tab: Tab): string[] {
  const profile = tab.store.lookup(tab.profileId, null)?.profile;
  tab.bgListed = profile !== undefined && tab.parts.backdrop.here(profile);
  tab.mapListed = tab.mapHere;
  tab.meterListed = tab.meterHere;
  return [
    ...(tab.bgListed ? ['Dovetide.Background 1'] : []),
    ...(tab.mapListed ? ['Dovetide.Map 1'] : []),
    ...(tab.meterListed ? ['Dovetide.Combat 1'] : []),
  ];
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

/** What the login watcher of this attempt may do to the tab and its connection. */
export function loginActions(tab: Tab, session: MudConnection, character: Character | null): LoginActions {
  return {
    send: (text, secret) => {
      session.sendLine(text, true, secret);
      tab.output?.echo(secret ? '' : text);
    },
    notice: (text) => tab.system(text),
    rejected: () => {
      tab.noReconnect = true;
      if (tab.characterId !== null) tab.store.passwordRejected(tab.profileId, tab.characterId);
      tab.system(PASSWORD_REJECTED_TEXT);
    },
    offerSave: (name, password) => {
      if (tab.store.shouldOfferSave(tab.profileId, name)) tab.saveOffer = { name, password };
    },
    loggedIn: () => {
      tab.parts.screens.rest();
      tab.sayingSoundTrouble();
      tab.raise('qmLoginEvent');
    },
    elsewhere: () =>
      tab.system(
        `${character?.name ?? 'That character'} is already playing somewhere else. Answer the MUD yourself: taking over will disconnect the other session.`,
      ),
  };
}

/** The saved password for the login watcher; the built-in game's goes only to the game, encrypted. */
export async function savedPassword(tab: Tab): Promise<string | null> {
  const found = tab.store.lookup(tab.profileId, tab.characterId);
  if (!found?.character) return null;
  const { profile, character } = found;
  if (profile.id === BUILTIN_PROFILE_ID && !(isGameHost(profile.connection) && isSecureConnection(profile.connection))) {
    tab.system(GAME_PASSWORD_TEXT);
    return null;
  }
  return tab.store.services.readSavedPassword(secretAccount(profile, character));
}
