// What a tab needs of its Lua worker: the ops Lua asks the page to do, the saved storage tables it
// starts with and hands back, and the bridge itself.
import type { JsonValue } from '../connection/connection-types';
import type { EchoSegment } from '../text/echo-segment';

/** One thing Lua asks the page to do. */
export type LuaOp =
  | { op: 'send' | 'expand' | 'gmcp'; text: string }
  | { op: 'echo'; segments: EchoSegment[] }
  | { op: 'folder'; name: string; on: boolean }
  | { op: 'setVar'; name: string; value: string | null }
  | { op: 'sound'; kind: 'sound' | 'music' | 'stopsound' | 'stopmusic'; name: string; [field: string]: JsonValue | undefined }
  | { op: 'error'; message: string; chunk: string | null; line: number | null };

/** The saved Lua storage texts a tab's worker starts with. */
export interface StorageTexts {
  /** Null for a tab without a character. */
  character: string | null;
  mud: string;
  global: string;
}

/** The three saved tables: `storage`, `mudStorage` and `globalStorage`. */
export type StorageScope = 'character' | 'mud' | 'global';

/** Each scope's table as Lua names it. */
export const STORAGE_TABLE_NAMES: Record<StorageScope, string> = { character: 'storage', mud: 'mudStorage', global: 'globalStorage' };

/** One saved Lua table as the worker loaded or serialised it. */
export type StorageOutcome = { ok: string } | { error: string } | null;

export interface StorageResult {
  character: StorageOutcome;
  mud: StorageOutcome;
  global: StorageOutcome;
}

/** A change an action made to its line; offsets count in the displayed text as it stood then. */
export type LineEdit =
  { type: 'fg' | 'bg'; start: number; end: number; color: string } | { type: 'replace'; start: number; end: number; text: string };

/** What the Lua actions of one line did to it. */
export interface LineResult {
  gag: boolean;
  edits: LineEdit[];
}

/** A Lua action that matched a line, with its match groups. */
export interface LuaAction {
  chunk: string;
  code: string;
  matches: readonly string[];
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
  /** `unreadable`: the scopes whose saved text could not be read; the tab keeps their saved text. */
  start(
    scripts: { id: string; code: string }[],
    storage: StorageTexts,
    vars: Record<string, string>,
  ): Promise<{ ops: LuaOp[]; loaded: StorageResult | null; unreadable?: StorageScope[] }>;
  /** Runs an item's code (a Lua alias with its match groups and the input as the line; a key without). */
  run(chunk: string, code: string, matches?: readonly string[], line?: string): Promise<LuaOp[]>;
  /** Runs the Lua actions that matched one line (as received, and as now displayed), with line editing. */
  actions(line: string, text: string, actions: LuaAction[]): Promise<{ ops: LuaOp[]; line: LineResult }>;
  event(name: string, args?: readonly unknown[]): Promise<LuaOp[]>;
  /** Stores a GMCP message in Lua's `gmcp` table and raises its events. */
  gmcp(pkg: string, value: unknown): Promise<LuaOp[]>;
  /** Replaces the worker's copy of the merged variables. */
  setVars(vars: Record<string, string>): Promise<void>;
  /** The storage tables as text; the character's only when the tab has one. */
  serialize(hasCharacter: boolean): Promise<StorageResult | null>;
  /** Takes another tab's saved copy of a shared table, unless this copy changed since `expected`. */
  replaceStorage(name: string, expected: string | null, literal: string): Promise<{ replaced: boolean; storage: StorageResult | null }>;
  /** Checks a script item's code; null when it is fine. */
  check(chunk: string, code: string): Promise<{ message: string; line: number | null } | null>;
  /** Whether player code ran since the last call. */
  takeRan(): boolean;
  dispose(): void;
}

/**
 * Makes a bridge whose unsolicited ops, death and changed storage texts reach the owner; the
 * texts come after each message whose player code changed a table, so that the owner keeps them
 * even when the worker is killed later.
 */
export type LuaBridgeFactory = (
  onOps: (ops: LuaOp[]) => void,
  onDied: (bridge: LuaBridgeApi, message: string) => void,
  onStorage: (bridge: LuaBridgeApi, changed: Partial<StorageResult>) => void,
) => LuaBridgeApi;
