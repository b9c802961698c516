// One game session: a MUD profile and optionally a saved character. The tab holds what the user
// interface reads (its reactive fields) and owns its collaborators: the connection with its
// attempts and reconnect series, the input flow, the Lua life, the automation engine and the parts
// the page's composition root gave it (login watcher, sound, log, screens, backdrop, line handling).
import { AutomationEngine } from '../automation/engine';
import type { EngineLineSide } from '../automation/line-side';
import type { RunContext } from '../automation/run-context';
import { systemClock, type Clock, type TimerHandle } from '../clock';
import type { JsonValue, ProtocolFlags } from '../connection/connection-types';
import type { MudConnection } from '../connection/mud-connection';
import { createTransport, type Transport, type TransportTarget } from '../connection/transport';
import type { LoginWatcherApi } from '../login/login-watcher-api';
import type { LoggedLine } from '../logs/log-writer-api';
import type { LuaBridgeApi, LuaOp } from '../lua/lua-bridge-api';
import type { RoomMap } from '../map/room-map';
import { emptyMeter, type MeterState } from '../meter/fold';
import type { MapSide, MeterSide } from '../panes/pane-sides';
import type { BackdropSide, ScreenSide } from '../screens/screen-side';
import { isGameProfile, type MudProfile } from '../profiles/profiles';
import type { StyledRun } from '../text/styles';
import type { TabLineHandling } from './line-handling';
import { LuaLife } from './lua-life';
import type { TabParts } from './parts';
import type { ConnectionStatus, RouteOptions, RoutedLineOptions, SaveOffer, SavedStorageScope, StoreTab } from './store-tab';
import { TabConnection } from './tab-connection';
import { TabInput } from './tab-input';
import type { LineVerdict, TabOutputView } from './tab-output';
import type { TabStore } from './tab-store';
import { submitTyped, type Submitted } from './typed-line';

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

/** `V` is the output view's type, as the page lends it. */
export class Tab<V extends TabOutputView = TabOutputView> implements StoreTab {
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
  output: V | null = null;
  readonly engine: AutomationEngine;
  readonly parts: TabParts;
  readonly clock: Clock;
  readonly connection: TabConnection;
  readonly input: TabInput;
  readonly luaLife: LuaLife;
  private readonly lines: TabLineHandling;
  readonly mapSide: MapSide;
  readonly meterSide: MeterSide;
  readonly screenSide: ScreenSide;
  readonly backdrop: BackdropSide;
  private storageTimer: TimerHandle = null;
  disposed = false;

  /** Typed lines, oldest first. */
  history: string[];
  historyPos: number;
  historyDraft = '';
  /** The last sent line, kept in the input while "keep command" is on. */
  kept = '';

  private soundTroubleSaid = false;
  /** The built-in game's room map and the player's last moves, oldest first. */
  map = $state.raw<RoomMap | null>(null);
  trail = $state.raw<readonly number[]>([]);
  meter = $state.raw<MeterState>(emptyMeter());
  /** The current connection was made with the built-in game's profile. */
  gameConnection = false;
  mapListed = false;
  meterListed = false;
  bgListed = false;

  constructor(
    readonly store: TabStore,
    readonly profileId: string,
    characterId: string | null,
    options: TabOptions,
  ) {
    this.characterId = characterId;
    this.clock = options.clock ?? systemClock;
    this.parts = options.parts;
    this.history = store.historyFor(profileId, characterId);
    this.historyPos = this.history.length;
    this.engine = new AutomationEngine(() => store.scopes(this.profileId, this.characterId));
    this.luaLife = new LuaLife({
      disposed: () => this.disposed,
      clock: this.clock,
      makeBridge: this.parts.luaBridge,
      lineSide: () => this.lineSide(),
      storage: () => store.storageFor(this.profileId, this.characterId),
      variables: () => this.engine.allVariables(),
      applyLater: (ops, context) => this.applyLater(ops, context),
      syncStorage: (bridge) => this.syncStorage(bridge),
      storageChanged: (changed) => this.lines.storageChanged(changed),
      system: (text) => this.system(text),
      error: (text) => this.output?.error(text),
    });
    this.connection = new TabConnection(this, {
      clock: this.clock,
      random: options.random ?? Math.random,
      makeTransport: options.makeTransport ?? createTransport,
      makeLogin: this.parts.login,
      lua: this.luaLife,
    });
    this.input = new TabInput(this);
    this.lines = this.parts.lines(this);
    this.mapSide = this.parts.map(this);
    this.meterSide = this.parts.meter(this);
    this.screenSide = this.parts.screens(this);
    this.backdrop = this.parts.backdrop(this);
    this.refreshTitle();
  }

  get session(): MudConnection | null {
    return this.connection.session;
  }

  /** The login watcher of the current connection. */
  get login(): LoginWatcherApi {
    return this.connection.login;
  }

  get lua(): LuaBridgeApi | null {
    return this.luaLife.bridge;
  }

  lineSide(): EngineLineSide {
    return this.parts.engineSide(this.engine);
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

  isActive(): boolean {
    return this.store.isActive(this);
  }

  // ---- the output view

  attach(view: V): void {
    this.output = view;
    void this.reloadLua(false);
    this.storageTimer = this.clock.setInterval(() => {
      if (this.lua?.takeRan() || this.luaLife.ran) void this.syncStorage();
    }, STORAGE_CHECK_MS);
  }

  setSize(cols: number, rows: number): void {
    this.connection.setSize(cols, rows);
    this.refreshBackground();
  }

  refreshBackground(): void {
    this.backdrop.refreshBackground();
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

  onCommit(line: LoggedLine): void {
    this.parts.log.add(line);
  }

  flushLog(): Promise<void> {
    return this.parts.log.flush();
  }

  soundFiles(): Promise<string[]> {
    return this.parts.library.list();
  }

  // ---- connecting (the connection owns the attempts; these are the tab's part of each event)

  connect(attempting = false): void {
    this.connection.connect(attempting);
  }

  /** The saved password for the login watcher. */
  savedPassword(): Promise<string | null> {
    return this.connection.savedPassword();
  }

  disconnect(): void {
    this.connection.disconnect();
  }

  clearPending(): void {
    this.session?.clearPending();
  }

  reconnectNow(): void {
    this.connection.series.now();
  }

  cancelReconnect(): void {
    this.connection.series.stop();
  }

  updateSecret(): void {
    this.askingPassword = this.login.expectingPassword();
    const secret = this.hidden || this.askingPassword;
    if (secret && !this.secret && this.isActive()) this.draft = '';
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

  received(runs: readonly StyledRun[], text: string): void {
    if (!this.screenSide.hold(runs, text)) this.output?.write(runs);
    if (!this.isActive()) this.unread = true;
  }

  starting(profile: MudProfile): void {
    this.gameConnection = isGameProfile(profile);
    this.refreshTitle();
    this.saveOffer = null;
    this.soundTrouble = [];
    this.soundTroubleSaid = false;
    this.parts.sound.reset();
    if (isGameProfile(profile) && this.store.animatedLogin) this.screenSide.preload();
  }

  /** The built-in game's optional GMCP packages for this connection, each noted as listed. */
  extraSupports(): string[] {
    this.bgListed = this.backdrop.backgroundsHere;
    this.mapListed = this.mapHere;
    this.meterListed = this.meterHere;
    return [
      ...(this.bgListed ? ['Dovetide.Background 1'] : []),
      ...(this.mapListed ? ['Dovetide.Map 1'] : []),
      ...(this.meterListed ? ['Dovetide.Combat 1'] : []),
    ];
  }

  connected(): void {
    this.restartTimers();
    this.raise('sysConnectionEvent');
  }

  dropped(): void {
    this.saveOffer = null;
    this.screenSide.releaseHeld();
    this.screenSide.rest();
    this.backdrop.quit();
    this.bgListed = false;
    this.map = null;
    this.trail = [];
    this.mapListed = false;
    this.meterListed = false;
    this.stopTimers();
    this.raise('sysDisconnectionEvent');
    void this.syncStorage();
    this.secret = false;
    void this.flushLog();
    this.hidden = false;
    this.protocols = { gmcp: false, mccp: false };
  }

  loggedIn(): void {
    this.screenSide.rest();
    this.sayingSoundTrouble();
    this.raise('qmLoginEvent');
  }

  mayReconnect(): boolean {
    if (this.characterId === null || !this.store.nameInUse(this.title, this)) return true;
    this.system(`${this.title} is connected in another tab, so this one won't reconnect.`);
    return false;
  }

  // ---- Lua (the Lua life owns the worker)

  reloadLua(announce: boolean): Promise<void> {
    return this.luaLife.reload(announce);
  }

  ensureLua(): void {
    this.luaLife.ensure();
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

  /** Raises a Lua event with its values; its ops are applied later. */
  raise(name: string, ...args: unknown[]): void {
    this.luaLife.event(name, args);
  }

  applyLater(pending: Promise<readonly LuaOp[]> | readonly LuaOp[], context: RunContext): void {
    void Promise.resolve(pending)
      .then((ops) => this.applyOps(ops, context, 0))
      .catch(() => {});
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
    this.meterSide.refresh();
  }

  refreshMap(): void {
    this.mapSide.refresh();
  }

  /** A member row of the meter was clicked. */
  meterSelect(name: string): void {
    this.meterSide.select(name);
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

  // ---- input (the input flow owns the roads a command takes)

  /** Enter on the command input's draft: what went out, or null when nothing did. */
  submit(draft: string): Submitted | null {
    return submitTyped(this.store, this, draft);
  }

  sendLine(text: string, fromLabel?: string, options?: RoutedLineOptions): void {
    this.input.sendLine(text, fromLabel, options);
  }

  remember(text: string): void {
    if (text !== '' && this.history.at(-1) !== text) {
      this.history.push(text);
      const over = this.history.length - this.store.historySize;
      if (over > 0) this.history.splice(0, over);
      this.store.historyChanged(this, text);
    }
    this.historyPos = this.history.length;
  }

  route(name: string, command: string, options: RouteOptions): string | null {
    return this.store.route(this, name, command, options);
  }

  quitSent(): void {
    this.connection.noReconnect = true;
  }

  runInput(text: string, context: RunContext, depth: number, raw = false): Promise<void> {
    return this.input.runInput(text, context, depth, raw);
  }

  luaSend(text: string, context: RunContext, gmcp = false): void {
    this.input.luaSend(text, context, gmcp);
  }

  sendAutomated(commands: readonly string[], unattended = true, routedIn = false): boolean {
    return this.input.sendAutomated(commands, unattended, routedIn);
  }

  paceSends(count: number, now: number, warning: string): boolean {
    return this.input.paceSends(count, now, warning);
  }

  pressKey(combo: string): boolean {
    return this.input.pressKey(combo);
  }

  applyOps(ops: readonly LuaOp[], context: RunContext, depth: number): Promise<void> {
    return this.input.applyOps(ops, context, depth);
  }

  // ---- the end

  dispose(): void {
    this.stopTimers();
    this.connection.dispose();
    this.clock.clearInterval(this.storageTimer);
    this.disposed = true;
    const bridge = this.luaLife.release();
    if (bridge) void this.syncStorage(bridge).finally(() => bridge.dispose());
    this.parts.sound.dispose();
    this.screenSide.drop();
    this.backdrop.dropBackground();
    void this.flushLog();
    this.disconnect();
    this.connection.session = null;
  }
}
