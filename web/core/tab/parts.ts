// What a tab needs of the subsystems built after it (login watcher, Lua bridge, media player, sound
// library, login screens, zone backdrop, log writer), each behind a small interface with a
// do-nothing placeholder, so a tab runs today and each subsystem replaces its placeholder here.
import type { AutomationEngine } from '../automation/engine';
import type { JsonValue } from '../connection/connection-types';
import type { KeyItem } from '../automation/items';
import type { Character, LoginPatterns, MudProfile } from '../profiles/profiles';
import type { EchoSegment } from '../text/echo-segment';
import type { StyledRun } from '../text/styles';
import type { StorageTexts } from '../store/tab';

/** The callbacks a login watcher makes. */
export interface LoginActions {
  send(text: string, secret: boolean): void;
  notice(text: string): void;
  rejected(): void;
  offerSave(name: string, password: string): void;
  loggedIn?(): void;
  elsewhere?(): void;
}

/** The auto-login watcher of one connection attempt. */
export interface LoginWatcherApi {
  onText(text: string): void;
  onUserLine(text: string, secret: boolean): void;
  checkTimeout(start: number, firstMs: number, idleMs: number, now?: number): void;
  markLoggedIn(): void;
  expectingPassword(): boolean;
  expectingName(): boolean;
  loggedIn(): boolean;
  playedName(): string | null;
  watching(): boolean;
}

export type LoginWatcherFactory = (
  login: LoginPatterns,
  character: Character | null,
  getPassword: () => Promise<string | null>,
  actions: LoginActions,
) => LoginWatcherApi;

/** No watcher: the login counts as done and neither a name nor a password is expected. */
export const NO_LOGIN_WATCHER: LoginWatcherApi = {
  onText() {},
  onUserLine() {},
  checkTimeout() {},
  markLoggedIn() {},
  expectingPassword: () => false,
  expectingName: () => false,
  loggedIn: () => true,
  playedName: () => null,
  watching: () => false,
};

/** Until the login watcher exists every connection has none. */
export const placeholderLoginWatcher: LoginWatcherFactory = () => NO_LOGIN_WATCHER;

/** One thing Lua asks the page to do. */
export type LuaOp =
  | { op: 'send' | 'expand' | 'gmcp'; text: string }
  | { op: 'echo'; segments: EchoSegment[] }
  | { op: 'folder'; name: string; on: boolean }
  | { op: 'setVar'; name: string; value: string | null }
  | { op: 'sound'; kind: 'sound' | 'music' | 'stopsound' | 'stopmusic'; name: string; [field: string]: JsonValue | undefined }
  | { op: 'error'; message: string; chunk: string | null; line: number | null };

/** One saved Lua table as the worker loaded or serialised it. */
export type StorageOutcome = { ok: string } | { error: string } | null;

export interface StorageResult {
  character: StorageOutcome;
  mud: StorageOutcome;
  global: StorageOutcome;
}

/** The error a bridge refuses or abandons requests with; owners show nothing for it. */
export class LuaStopped extends Error {
  constructor(message = "Lua isn't running") {
    super(message);
    this.name = 'LuaStopped';
  }
}

/** The tab's side of its Lua worker. Single-use: once dead it stays dead. */
export interface LuaBridgeApi {
  readonly alive: boolean;
  start(scripts: { id: string; code: string }[], storage: StorageTexts, vars: Record<string, string>): Promise<{ ops: LuaOp[]; loaded: StorageResult | null }>;
  /** Runs an item's code (a Lua alias with its match groups and the input as the line; a key without). */
  run(chunk: string, code: string, matches?: readonly string[], line?: string): Promise<LuaOp[]>;
  event(name: string): Promise<LuaOp[]>;
  /** Checks a script item's code; null when it is fine. */
  check(chunk: string, code: string): Promise<{ message: string; line: number | null } | null>;
  /** Whether player code ran since the last call. */
  takeRan(): boolean;
  dispose(): void;
}

/** Makes a bridge whose unsolicited ops and death reach the owner. */
export type LuaBridgeFactory = (onOps: (ops: LuaOp[]) => void, onDied: (bridge: LuaBridgeApi, message: string) => void) => LuaBridgeApi;

/** Until the Lua bridge exists no bridge is made: `usesLua` is false for every tab. */
export const placeholderLuaBridge: LuaBridgeFactory = () => {
  throw new LuaStopped();
};

/** An item named in a Lua error message: its kind and its label. */
export interface ItemLabel {
  kind: 'alias' | 'action' | 'timer' | 'key' | 'script';
  label: string;
}

/** What the tab asks of its automation engine beyond input expansion. */
export interface EngineLineSide {
  usesLua(): boolean;
  /** The live scripts, global scope first, then profile, then character. */
  scripts(): { id: string; code: string }[];
  /** The first live key binding of that combination in scope order. */
  key(combo: string): KeyItem | null;
  find(itemId: string): ItemLabel | null;
  /** Switches a folder in every scope; true when a folder of that name exists. */
  setFolder(name: string, on: boolean): boolean;
}

/** Until the engine's line side exists: no Lua, no key bindings, no items to name or folders to switch. */
export const placeholderEngineLineSide: EngineLineSide = {
  usesLua: () => false,
  scripts: () => [],
  key: () => null,
  find: () => null,
  setFolder: () => false,
};

/** The tab's player of Client.Media and Lua sounds. */
export interface MediaPlayerApi {
  /** Stops everything for a new connection. */
  reset(): void;
  gmcp(pkg: string, value: JsonValue): void;
  /** A sound op of a Lua reply. */
  lua(op: Extract<LuaOp, { op: 'sound' }>): void;
  dispose(): void;
}

export const placeholderMediaPlayer = (): MediaPlayerApi => ({ reset() {}, gmcp() {}, lua() {}, dispose() {} });

/** The tab's sound files. */
export interface SoundLibraryApi {
  list(): Promise<string[]>;
}

export const placeholderSoundLibrary = (): SoundLibraryApi => ({ list: async () => [] });

/** The tab's log of committed lines. */
export interface LogWriterApi {
  add(line: unknown): void;
  /** Settles when every append started so far has finished. */
  flush(): Promise<void>;
}

export const placeholderLogWriter = (): LogWriterApi => ({ add() {}, flush: async () => {} });

/** The built-in game's login screens and hold, and its zone backdrop, as the tab drives them. */
export interface ScreenSide {
  /** Starts loading the login-screen modules. */
  preload(): void;
  /**
   * Received text: held behind an announced login screen (true), else only seen, for a shown
   * screen's in-game pattern (false: the tab writes it).
   */
  hold(runs: readonly StyledRun[], text: string): boolean;
  /** Releases held text. */
  releaseHeld(): void;
  /** Lets a shown screen rest. */
  rest(): void;
  /** Cancels a hold and retires a shown screen, for good. */
  drop(): void;
}

export const placeholderScreens = (): ScreenSide => ({ preload() {}, hold: () => false, releaseHeld() {}, rest() {}, drop() {} });

export interface BackdropSide {
  /** The backdrop may be shown in this tab (setting, theme, game). */
  here(profile: MudProfile): boolean;
  /** The setting or the theme changed. */
  refresh(): void;
  /** The game left: the backdrop winds down. */
  quit(): void;
  drop(): void;
}

export const placeholderBackdrop = (): BackdropSide => ({ here: () => false, refresh() {}, quit() {}, drop() {} });

/** The parts one tab owns, made once at its construction. */
export interface TabParts {
  login: LoginWatcherFactory;
  luaBridge: LuaBridgeFactory;
  /** Asked of the tab's own automation engine. */
  engineSide: (engine: AutomationEngine) => EngineLineSide;
  sound: MediaPlayerApi;
  library: SoundLibraryApi;
  log: LogWriterApi;
  screens: ScreenSide;
  backdrop: BackdropSide;
}

export function placeholderParts(): TabParts {
  return {
    login: placeholderLoginWatcher,
    luaBridge: placeholderLuaBridge,
    engineSide: () => placeholderEngineLineSide,
    sound: placeholderMediaPlayer(),
    library: placeholderSoundLibrary(),
    log: placeholderLogWriter(),
    screens: placeholderScreens(),
    backdrop: placeholderBackdrop(),
  };
}
