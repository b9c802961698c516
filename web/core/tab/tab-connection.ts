// A tab's connection over its attempts: the MudConnection of the current attempt with its login
// watcher, the listener that turns the connection's callbacks into the tab's state and lines, the
// login timeout, the refusal watch, and the reconnect series after a drop.
import { APP_VERSION, CLIENT_NAME } from '../build';
import type { Clock, TimerHandle } from '../clock';
import type {
  ConnectionListener,
  ConnectionOptions,
  ConnectionStatus,
  JsonValue,
  ProtocolFlags,
  TerminalSize,
} from '../connection/connection-types';
import { MudConnection } from '../connection/mud-connection';
import { isSecureConnection, type Transport, type TransportTarget } from '../connection/transport';
import {
  NO_LOGIN_WATCHER,
  autoLoginCharacter,
  type LoginActions,
  type LoginWatcherApi,
  type LoginWatcherFactory,
} from '../login/login-watcher-api';
import { BUILTIN_PROFILE_ID, isGameHost, isGameProfile, secretAccount, type Character, type MudProfile } from '../profiles/profiles';
import { runsText, type StyledRun } from '../text/styles';
import type { LuaLife } from './lua-life';
import { KICK_WINDOW_MS, KICKED_TEXT, RefusalWatch } from './reconnect';
import { ReconnectSeries } from './reconnect-series';
import type { SaveOffer } from './store-tab';
import type { TabOutputView } from './tab-output';
import type { TabStore } from './tab-store';

export const PASSWORD_REJECTED_TEXT =
  'The saved password was rejected. Auto-login is paused until you change it: + › Edit, or Settings › Characters.';
export const GAME_PASSWORD_TEXT =
  "Dovetide's saved password goes only to Dovetide over an encrypted link, and this MUD's address (+ › Edit) isn't that now.";
/** The built-in game takes lines of at most this many bytes; other MUDs the connection's default. */
export const GAME_LINE_LIMIT = 254;
export const LINE_LIMIT = 1000;
/** The login counts as done this long after connecting without a login prompt... */
export const LOGIN_QUIET_MS = 60_000;
/** ...or this long after the last login prompt. */
export const LOGIN_PROMPT_MS = 300_000;
export const LOGIN_CHECK_MS = 5000;
/**
 * A connection ends the reconnect series once it stayed up this long or its login was seen: a game
 * that accepts and closes at once (full, or one connection only) must not restart the schedule.
 */
export const STABLE_CONNECTION_MS = 30_000;

/** What the connection needs of its tab: the fields it sets, and the tab's own part of each event. */
export interface ConnectionHost {
  readonly profileId: string;
  readonly characterId: string | null;
  readonly disposed: boolean;
  readonly store: Pick<TabStore, 'lookup' | 'debugView' | 'passwordRejected' | 'shouldOfferSave' | 'services'>;
  readonly output: TabOutputView | null;
  status: ConnectionStatus;
  hidden: boolean;
  pending: number;
  protocols: ProtocolFlags;
  draft: string;
  saveOffer: SaveOffer | null;
  reconnectAt: number | null;
  isActive(): boolean;
  updateSecret(): void;
  system(text: string): void;
  gmcp(pkg: string, value: JsonValue): void;
  raise(event: string): void;
  /** Received text for the output (or a login screen's hold). */
  received(runs: readonly StyledRun[], text: string): void;
  /** A new attempt starts for this profile. */
  starting(profile: MudProfile): void;
  /** The built-in game's optional GMCP packages, read when GMCP is agreed. */
  extraSupports(): string[];
  connected(): void;
  dropped(): void;
  loggedIn(): void;
  /** False (after saying why) when this tab must not reconnect by itself. */
  mayReconnect(): boolean;
}

export interface ConnectionParts {
  clock: Clock;
  random: () => number;
  makeTransport: (target: TransportTarget) => Transport;
  makeLogin: LoginWatcherFactory;
  /** A connect waits for the first Lua start. */
  lua: Pick<LuaLife, 'started' | 'ready'>;
}

export class TabConnection {
  /** The current attempt's connection, null before the first connect and after dispose. */
  session: MudConnection | null = null;
  /** The login watcher of the current connection. */
  login: LoginWatcherApi = NO_LOGIN_WATCHER;
  /** The next drop is not reconnected. */
  noReconnect = false;
  kickedAt = 0;
  readonly refusals = new RefusalWatch();
  size: TerminalSize = { cols: 80, rows: 24 };
  readonly series: ReconnectSeries;
  private loginCheck: TimerHandle = null;
  private stable: TimerHandle = null;
  private readonly clock: Clock;

  constructor(
    private readonly tab: ConnectionHost,
    private readonly parts: ConnectionParts,
  ) {
    this.clock = parts.clock;
    this.series = new ReconnectSeries(
      {
        get output() {
          return tab.output;
        },
        get reconnectAt() {
          return tab.reconnectAt;
        },
        set reconnectAt(at) {
          tab.reconnectAt = at;
        },
        attempt: () => this.connect(true),
      },
      parts.clock,
      parts.random,
    );
  }

  connect(attempting = false): void {
    const tab = this.tab;
    if (tab.disposed) return;
    const lua = this.parts.lua;
    if (!lua.started) {
      // The first connection never races the worker's start; before attach there is none to wait for.
      void lua.ready?.then(() => this.connect(attempting));
      return;
    }
    this.series.begin(attempting);
    if (this.session && this.session.status !== 'disconnected') return;
    const found = tab.store.lookup(tab.profileId, tab.characterId);
    if (!found || !tab.output) return;
    const { profile, character } = found;
    this.noReconnect = false;
    tab.starting(profile);

    const session = new MudConnection(this.options(profile), this.listener(profile), this.clock);
    this.session = session;
    session.setSize(this.size.cols, this.size.rows);
    this.login = this.parts.makeLogin(
      profile.login,
      autoLoginCharacter(character),
      () => this.savedPassword(),
      this.loginActions(session, character),
    );
    this.refusals.reset();
    session.connect();
  }

  disconnect(): void {
    this.series.cancel();
    this.noReconnect = true;
    this.session?.disconnect();
  }

  setSize(cols: number, rows: number): void {
    this.size = { cols, rows };
    this.session?.setSize(cols, rows);
  }

  /** Stops the login check; the connection itself is closed by `disconnect`. */
  dispose(): void {
    this.clock.clearInterval(this.loginCheck);
    this.clock.clearTimeout(this.stable);
  }

  /** The saved password for the login watcher; the built-in game's goes only to the game, encrypted. */
  async savedPassword(): Promise<string | null> {
    const tab = this.tab;
    const found = tab.store.lookup(tab.profileId, tab.characterId);
    if (!found?.character) return null;
    const { profile, character } = found;
    if (profile.id === BUILTIN_PROFILE_ID && !(isGameHost(profile.connection) && isSecureConnection(profile.connection))) {
      tab.system(GAME_PASSWORD_TEXT);
      return null;
    }
    return tab.store.services.readSavedPassword(secretAccount(profile, character));
  }

  private status(next: ConnectionStatus): void {
    const tab = this.tab;
    const old = tab.status;
    tab.status = next;
    if (tab.disposed) return;
    if (next === 'connected') this.connected();
    else if (next === 'disconnected' && old !== 'disconnected') this.dropped();
  }

  private connected(): void {
    this.series.connected();
    this.clock.clearTimeout(this.stable);
    this.stable = this.clock.setTimeout(() => this.lasted(), STABLE_CONNECTION_MS);
    this.tab.connected();
    if (this.login.loggedIn()) this.tab.raise('qmLoginEvent');
    this.clock.clearInterval(this.loginCheck);
    const start = this.clock.now();
    const login = this.login;
    this.loginCheck = this.clock.setInterval(() => login.checkTimeout(start, LOGIN_QUIET_MS, LOGIN_PROMPT_MS), LOGIN_CHECK_MS);
  }

  /** The connection came through: the next drop begins a new series. */
  private lasted(): void {
    this.clock.clearTimeout(this.stable);
    this.stable = null;
    this.series.end();
  }

  private dropped(): void {
    const tab = this.tab;
    this.clock.clearTimeout(this.stable);
    this.stable = null;
    tab.dropped();
    if (this.kickedAt > 0 && this.clock.now() - this.kickedAt < KICK_WINDOW_MS && !this.noReconnect) {
      this.noReconnect = true;
      tab.system(KICKED_TEXT);
    }
    this.clock.clearInterval(this.loginCheck);
    this.loginCheck = null;
    if (!this.noReconnect && tab.mayReconnect()) this.series.schedule();
  }

  private options(profile: MudProfile): ConnectionOptions {
    const tab = this.tab;
    const game = isGameProfile(profile);
    const target = profile.connection;
    return {
      name: profile.name,
      makeTransport: () => this.parts.makeTransport(target),
      client: { name: CLIENT_NAME, version: APP_VERSION },
      secure: isSecureConnection(target),
      // Read at each send, so an edit of the profile applies to the running connection.
      get ascii() {
        return tab.store.lookup(tab.profileId, null)?.profile.asciiOnly ?? profile.asciiOnly;
      },
      maxLine: game ? GAME_LINE_LIMIT : LINE_LIMIT,
      // Read when GMCP is agreed.
      get extraSupports() {
        return tab.extraSupports();
      },
      extraHello: game ? [['Dovetide.Clock', { offset: -new Date(this.clock.now()).getTimezoneOffset() }]] : [],
    };
  }

  private listener(profile: MudProfile): ConnectionListener {
    const tab = this.tab;
    return {
      output: (runs) => {
        const text = runsText(runs);
        tab.received(runs, text);
        this.login.onText(text);
        tab.updateSecret();
        const refusedAt = this.refusals.read(text, this.clock.now());
        if (refusedAt !== null) this.kickedAt = refusedAt;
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
      system: (text) => {
        // During automatic attempts the one reconnect line stands for these.
        if (this.series.attempting && (text === `Connecting to ${profile.name}…` || text.startsWith('Disconnected'))) return;
        tab.system(text);
      },
      error: (text) => {
        if (!this.series.attempting) tab.output?.error(text);
      },
      status: (status) => this.status(status),
      echo(on) {
        tab.hidden = on;
        if (tab.isActive()) tab.draft = '';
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
  private loginActions(session: MudConnection, character: Character | null): LoginActions {
    const tab = this.tab;
    return {
      send: (text, secret) => {
        // A late password lookup may settle after this attempt ended.
        if (this.session !== session || session.status !== 'connected') return;
        session.sendLine(text, true, secret);
        tab.output?.echo(secret ? '' : text);
        tab.updateSecret();
      },
      notice: (text) => tab.system(text),
      rejected: () => {
        this.noReconnect = true;
        if (tab.characterId !== null) tab.store.passwordRejected(tab.profileId, tab.characterId);
        tab.system(PASSWORD_REJECTED_TEXT);
      },
      offerSave: (name, password) => {
        if (tab.store.shouldOfferSave(tab.profileId, name)) tab.saveOffer = { name, password };
      },
      loggedIn: () => {
        this.lasted();
        tab.loggedIn();
      },
      elsewhere: () =>
        tab.system(
          `${character?.name ?? 'That character'} is already playing somewhere else. Answer the MUD yourself: taking over will disconnect the other session.`,
        ),
    };
  }
}
