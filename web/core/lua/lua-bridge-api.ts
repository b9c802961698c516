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
  start(
    scripts: { id: string; code: string }[],
    storage: StorageTexts,
    vars: Record<string, string>,
  ): Promise<{ ops: LuaOp[]; loaded: StorageResult | null }>;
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
