// One game session: a MUD profile and optionally a saved character. The tab owns a new
// MudConnection per connect attempt with its login watcher, its automation engine, its Lua worker,
// its sound and log parts and its reconnect schedule; the user interface reads its reactive fields.
import { AutomationEngine } from '../automation/engine';
import { newRunContext, type RunContext } from '../automation/run-context';
import type { JsonValue, ProtocolFlags, TerminalSize } from '../connection/connection-types';
import { MudConnection } from '../connection/mud-connection';
import { createTransport, type Transport, type TransportTarget } from '../connection/transport';
import { NO_LOGIN_WATCHER, type LoginWatcherApi } from '../login/login-watcher-api';
import type { LuaBridgeApi, LuaOp } from '../lua/lua-bridge-api';
import { isGameProfile } from '../profiles/profiles';
import type { ClientStore } from '../store/client-store.svelte';
import { systemClock, type Clock, type TimerHandle } from '../store/page';
import type { ConnectionStatus, RoutedLineOptions, SaveOffer, SavedStorageScope, StoreTab } from '../store/tab';
import { LuaLife, luaDied, reloadLua } from './lua-life';
import type { TabLineHandling } from './line-handling';
import type { TabParts } from './parts';
import {
  countdownText,
  COUNTDOWN_TICK_MS,
  GAVE_UP_TEXT,
  KICK_WINDOW_MS,
  KICKED_TEXT,
  reconnectingNowText,
  RefusalWatch,
  retryDelay,
  RETRY_WINDOW_S,
  STOPPED_TEXT,
} from './reconnect';
import { connectionOptions, loginActions, savedPassword, tabListener } from './tab-connection';
import { applyOps, luaSend, paceSends, pressKey, remember, runInput, sendAutomated, sendLine } from './tab-input';
import type { LineVerdict, TabOutputView } from './tab-output';

/** The login counts as done this long after connecting without a login prompt... */
export const LOGIN_QUIET_MS = 60_000;
/** ...or this long after the last login prompt. */
export const LOGIN_PROMPT_MS = 300_000;
export const LOGIN_CHECK_MS = 5000;
export const STORAGE_CHECK_MS = 30_000;
/** Sound problems kept for the sound button, newest last. */
export const SOUND_TROUBLE_LIMIT = 20;

export const SOUND_TROUBLE_TEXT = "Some sounds couldn't be played. The sound button lists them.";

export interface TabOptions {
  parts: TabParts;
  clock?: Clock;
  /** Uniform in [0, 1): the reconnect delays' factor. */
  random?: () => number;
  makeTransport?: (target: TransportTarget) => Transport;
}

let lastTabId = 0;

export class Tab implements StoreTab {
  status = $state<ConnectionStatus>('disconnected');
  /** The server turned local echo off. */
  hidden = $state(false);
  /** The input is a password field. */
  secret = $state(false);
  askingPassword = $state(false);
  soundTrouble = $state<string[]>([]);
  protocols = $state<ProtocolFlags>({ gmcp: false, mccp: false });
  unread = $state(false);
  reconnectAt = $state<number | null>(null);
  saveOffer = $state<SaveOffer | null>(null);
  /** The command input's text. */
  draft = $state('');
  title = $state('');
  mudName = $state('');
  /** Commands waiting in the connection's send queues. */
  pending = $state(0);
  /** Width in px of one character of the output font. */
  charW = $state(9);

  readonly id = ++lastTabId;
  characterId: string | null;
  session: MudConnection | null = null;
  output: TabOutputView | null = null;
  /** The login watcher of the current connection. */
  login: LoginWatcherApi = NO_LOGIN_WATCHER;
  readonly engine: AutomationEngine;
  readonly parts: TabParts;
  private readonly lines: TabLineHandling;
  readonly clock: Clock;
  readonly makeTransport: (target: TransportTarget) => Transport;
  private readonly random: () => number;

  retry = 0;
  droppedAt = 0;
  private timer: TimerHandle = null;
  private retryFirst: TimerHandle = null;
  private retryTicker: TimerHandle = null;
  private retryLine: unknown = null;
  attempting = false;
  noReconnect = false;
  kickedAt = 0;
  readonly refusals = new RefusalWatch();
  size: TerminalSize = { cols: 80, rows: 24 };
  private loginCheck: TimerHandle = null;
  private storageTimer: TimerHandle = null;
  disposed = false;
  readonly luaLife = new LuaLife();
  lua: LuaBridgeApi | null = null;

  /** Typed lines, oldest first. */
  history: string[];
  historyPos: number;
  historyDraft = '';
  kept: string[] = [];
  /** Each typed, routed or raw line waits for the one before. */
  inputChain: Promise<void> = Promise.resolve();
  /** Times of recent unattended sends, shared with action sends. */
  actionSends: number[] = [];
  /** Time of the last "too fast" line. */
  warnedFlood = 0;

  private soundTroubleSaid = false;
  map: unknown = null;
  trail: unknown[] = [];
  /** The current connection was made with the built-in game's profile. */
  gameConnection = false;
  mapListed = false;
  meterListed = false;
  bgListed = false;

  constructor(
    readonly store: ClientStore,
    readonly profileId: string,
    characterId: string | null,
    options: TabOptions,
  ) {
    this.characterId = characterId;
    this.clock = options.clock ?? systemClock;
    this.random = options.random ?? Math.random;
    this.parts = options.parts;
    this.makeTransport = options.makeTransport ?? createTransport;
    this.history = store.historyFor(profileId, characterId);
    this.historyPos = this.history.length;
    this.engine = new AutomationEngine(() => store.scopes(this.profileId, this.characterId));
    this.lines = this.parts.lines(this);
    this.refreshTitle();
  }

  // ---- identity

  refreshTitle(): void {
    const found = this.store.lookup(this.profileId, this.characterId);
    this.mudName = found?.profile.name ?? 'Unknown MUD';
    this.title = found?.character?.name ?? this.mudName;
  }

  /** The log's name: the MUD, and the character when the title differs. */
  get logName(): string {
    return this.mudName === this.title ? this.mudName : `${this.mudName} ${this.title}`;
  }

  adoptCharacter(characterId: string): void {
    this.characterId = characterId;
    this.store.historyChanged(this);
    this.saveOffer = null;
    this.refreshTitle();
  }

  get answersTo(): readonly string[] {
    const played = this.characterId === null ? this.login.playedName() : null;
    return played ? [this.title, played] : [this.title];
  }

  get label(): string {
    return this.answersTo.at(-1) ?? this.title;
  }

  /** The user is typing game commands, not a name or a password. */
  get typingCommands(): boolean {
    return !this.secret && !this.hidden && !this.login.expectingPassword() && !this.login.expectingName() && this.login.loggedIn();
  }

  get refusesRouted(): string | null {
    if (this.status !== 'connected') return "isn't connected";
    return this.typingCommands ? null : "isn't logged in yet";
  }

  // ---- the output view

  attach(view: TabOutputView): void {
    this.output = view;
    void this.reloadLua(false);
    this.storageTimer = this.clock.setInterval(() => {
      if (this.lua?.takeRan() || this.luaLife.ran) void this.syncStorage();
    }, STORAGE_CHECK_MS);
  }

  setSize(cols: number, rows: number): void {
    this.size = { cols, rows };
    this.session?.setSize(cols, rows);
    this.refreshBackground();
  }

  refreshBackground(): void {
    this.parts.backdrop.refresh();
  }

  system(text: string): void {
    this.output?.system(text);
  }

  onLine(element: unknown, text: string): LineVerdict {
    return this.lines.onLine(element, text);
  }

  completions(prefix: string): readonly string[] {
    return this.lines.completions(prefix);
  }

  onCommit(element: unknown): void {
    this.parts.log.add(element);
  }

  flushLog(): Promise<void> {
    return this.parts.log.flush();
  }

  soundFiles(): Promise<string[]> {
    return this.parts.library.list();
  }

  // ---- connecting

  connect(attempting = false): void {
    if (this.disposed) return;
    if (!this.luaLife.started) {
      // The first connection never races the worker's start; before attach there is none to wait for.
      void this.luaLife.ready?.then(() => this.connect(attempting));
      return;
    }
    this.cancelRetry();
    this.attempting = attempting;
    if (!attempting) this.retryLine = null;
    if (this.session && this.session.status !== 'disconnected') return;
    const found = this.store.lookup(this.profileId, this.characterId);
    if (!found || !this.output) return;
    const { profile, character } = found;
    this.refreshTitle();
    this.noReconnect = false;
    this.saveOffer = null;
    this.soundTrouble = [];
    this.soundTroubleSaid = false;
    this.parts.sound.reset();
    if (isGameProfile(profile) && this.store.animatedLogin) this.parts.screens.preload();

    this.gameConnection = isGameProfile(profile);
    const session = new MudConnection(connectionOptions(this, profile), tabListener(this, profile), this.clock);
    this.session = session;
    session.setSize(this.size.cols, this.size.rows);
    const autoCharacter = character && !character.passwordRejected ? character : null;
    this.login = this.parts.login(profile.login, autoCharacter, () => this.savedPassword(), loginActions(this, session, character));
    this.refusals.reset();
    session.connect();
  }

  /** The saved password for the login watcher. */
  savedPassword(): Promise<string | null> {
    return savedPassword(this);
  }

  disconnect(): void {
    this.cancelRetry();
    this.noReconnect = true;
    this.session?.disconnect();
  }

  clearPending(): void {
    this.session?.clearPending();
  }

  updateSecret(): void {
    this.askingPassword = this.login.expectingPassword();
    const secret = this.hidden || this.askingPassword;
    if (secret && !this.secret && this.store.isActive(this)) this.draft = '';
    this.secret = secret;
  }

  private get gameHere(): boolean {
    const profile = this.store.lookup(this.profileId, null)?.profile;
    return profile !== undefined && isGameProfile(profile);
  }

  get mapHere(): boolean {
    return this.gameHere && this.store.mapOpen;
  }

  get meterHere(): boolean {
    return this.gameHere && this.store.meterOn;
  }

  // ---- status and reconnecting

  onStatus(next: ConnectionStatus): void {
    const old = this.status;
    this.status = next;
    if (this.disposed) return;
    if (next === 'connected') this.connected();
    else if (next === 'disconnected' && old !== 'disconnected') this.dropped();
  }

  private connected(): void {
    this.endRetrySeries();
    this.restartTimers();
    this.raise('sysConnectionEvent');
    if (this.login.loggedIn()) this.raise('qmLoginEvent');
    this.clock.clearInterval(this.loginCheck);
    const start = this.clock.now();
    const login = this.login;
    this.loginCheck = this.clock.setInterval(() => login.checkTimeout(start, LOGIN_QUIET_MS, LOGIN_PROMPT_MS), LOGIN_CHECK_MS);
  }

  private dropped(): void {
    this.saveOffer = null;
    this.parts.screens.releaseHeld();
    this.parts.screens.rest();
    this.parts.backdrop.quit();
    this.bgListed = false;
    this.map = null;
    this.trail = [];
    this.mapListed = false;
    this.meterListed = false;
    if (this.kickedAt > 0 && this.clock.now() - this.kickedAt < KICK_WINDOW_MS && !this.noReconnect) {
      this.noReconnect = true;
      this.system(KICKED_TEXT);
    }
    this.stopTimers();
    this.raise('sysDisconnectionEvent');
    void this.syncStorage();
    this.clock.clearInterval(this.loginCheck);
    this.loginCheck = null;
    this.secret = false;
    void this.flushLog();
    this.hidden = false;
    this.protocols = { gmcp: false, mccp: false };
    if (!this.noReconnect) this.scheduleRetry();
  }

  scheduleRetry(): void {
    if (this.characterId !== null && this.store.nameInUse(this.title, this)) {
      this.system(`${this.title} is connected in another tab, so this one won't reconnect.`);
      return;
    }
    const now = this.clock.now();
    if (this.droppedAt === 0) this.droppedAt = now;
    const delay = retryDelay(this.retry, this.random());
    if ((now - this.droppedAt) / 1000 + delay > RETRY_WINDOW_S) {
      this.retryText(GAVE_UP_TEXT);
      this.endRetrySeries();
      return;
    }
    this.retry += 1;
    const at = Math.round(now + delay * 1000);
    this.reconnectAt = at;
    const tick = () => this.retryText(countdownText(at - this.clock.now(), this.retry));
    // After a 0 ms pause, so the countdown follows the connection's own "Disconnected" line.
    this.retryFirst = this.clock.setTimeout(() => {
      this.retryFirst = null;
      tick();
      this.retryTicker = this.clock.setInterval(tick, COUNTDOWN_TICK_MS);
    }, 0);
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      this.reconnectNow();
    }, delay * 1000);
  }

  /** The next drop starts a new series of attempts, with a new reconnect line. */
  private endRetrySeries(): void {
    this.retry = 0;
    this.attempting = false;
    this.retryLine = null;
    this.droppedAt = 0;
  }

  /** The one reconnect line, re-texted in place while it stands; else a new system line. */
  private retryText(text: string): void {
    if (!this.output) return;
    if (this.retryLine !== null) this.output.retext(this.retryLine, text);
    else this.retryLine = this.output.system(text);
  }

  reconnectNow(): void {
    this.cancelRetry();
    this.retryText(reconnectingNowText(this.retry));
    this.connect(true);
  }

  cancelReconnect(): void {
    if (this.reconnectAt === null) return;
    this.cancelRetry();
    this.retryText(STOPPED_TEXT);
    this.retryLine = null;
  }

  cancelRetry(): void {
    this.clock.clearTimeout(this.timer);
    this.clock.clearTimeout(this.retryFirst);
    this.clock.clearInterval(this.retryTicker);
    this.timer = this.retryFirst = this.retryTicker = null;
    this.reconnectAt = null;
  }

  // ---- Lua

  reloadLua(announce: boolean): Promise<void> {
    return reloadLua(this, announce);
  }

  ensureLua(): void {
    if (this.disposed || this.lua !== null || !this.luaLife.started) return;
    if (this.luaLife.tooManyDeaths(this.clock.now())) return;
    if (this.parts.engineSide(this.engine).usesLua()) void this.reloadLua(false);
  }

  luaDied(bridge: LuaBridgeApi, message: string): void {
    luaDied(this, bridge, message);
  }

  /** The live worker's check of a script item; null when Lua is not alive or the check fails. */
  async checkLua(itemId: string, code: string): Promise<{ message: string; line: number | null } | null> {
    if (!this.lua?.alive) return null;
    try {
      return await this.lua.check(itemId, code);
    } catch {
      return null;
    }
  }

  /** Raises a Lua event; its ops are applied later. */
  raise(name: string): void {
    if (this.lua?.alive) this.applyLater(this.lua.event(name), newRunContext(true));
  }

  applyLater(pending: Promise<readonly LuaOp[]> | readonly LuaOp[], context: RunContext): void {
    void Promise.resolve(pending)
      .then((ops) => this.applyOps(ops, context, 0))
      .catch(() => {});
  }

  applyOps(ops: readonly LuaOp[], context: RunContext, depth: number): Promise<void> {
    return applyOps(this, ops, context, depth);
  }

  luaSound(op: Extract<LuaOp, { op: 'sound' }>): void {
    this.parts.sound.lua(op);
  }

  // ---- GMCP, timers, map and meter, storage sync (the line handling)

  gmcp(pkg: string, value: JsonValue): void {
    this.lines.gmcp(pkg, value);
  }

  restartTimers(): void {
    this.lines.restartTimers();
  }

  stopTimers(): void {
    this.lines.stopTimers();
  }

  pushVars(): void {
    this.lines.pushVars();
  }

  refreshMeter(): void {
    this.lines.refreshMeter();
  }

  refreshMap(): void {
    this.lines.refreshMap();
  }

  syncStorage(bridge: LuaBridgeApi | null = this.lua): Promise<void> {
    return this.lines.syncStorage(bridge);
  }

  storageUpdated(scope: SavedStorageScope, text: string): void {
    this.lines.storageUpdated(scope, text);
  }

  soundProblem(text: string): void {
    if (!this.soundTrouble.includes(text)) this.soundTrouble = [...this.soundTrouble, text].slice(-SOUND_TROUBLE_LIMIT);
    this.sayingSoundTrouble();
  }

  sayingSoundTrouble(): void {
    if (this.soundTroubleSaid || this.soundTrouble.length === 0) return;
    if (this.login.watching() && !this.login.loggedIn()) return;
    this.soundTroubleSaid = true;
    this.system(SOUND_TROUBLE_TEXT);
  }

  // ---- input (tab-input.ts)

  sendLine(text: string, fromLabel?: string, options?: RoutedLineOptions): void {
    sendLine(this, text, fromLabel, options);
  }

  remember(text: string): void {
    remember(this, text);
  }

  runInput(text: string, context: RunContext, depth: number, raw = false): Promise<void> {
    return runInput(this, text, context, depth, raw);
  }

  luaSend(text: string, context: RunContext, gmcp = false): void {
    luaSend(this, text, context, gmcp);
  }

  sendAutomated(commands: readonly string[], unattended = true, routedIn = false): boolean {
    return sendAutomated(this, commands, unattended, routedIn);
  }

  paceSends(count: number, now: number, warning: string): boolean {
    return paceSends(this, count, now, warning);
  }

  pressKey(combo: string): boolean {
    return pressKey(this, combo);
  }

  // ---- the end

  dispose(): void {
    this.stopTimers();
    this.clock.clearInterval(this.loginCheck);
    this.clock.clearInterval(this.storageTimer);
    this.disposed = true;
    const bridge = this.lua;
    this.lua = null;
    if (bridge) void this.syncStorage(bridge).finally(() => bridge.dispose());
    this.parts.sound.dispose();
    this.parts.screens.drop();
    this.parts.backdrop.drop();
    void this.flushLog();
    this.disconnect();
    this.session = null;
  }
}
