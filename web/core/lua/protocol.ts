// The messages between a tab's LuaBridge and its Lua worker. Both ends import these, so the
// worker never sees a page object: every field is plain data that the message channel copies.
import type { LineResult, LuaAction, LuaOp, StorageResult, StorageScope, StorageTexts } from './lua-bridge-api';

/** A value that crosses to the worker: what `plainCopy` leaves of a page value. */
export type PlainValue = string | number | boolean | undefined | PlainValue[] | { [key: string]: PlainValue };

export type LuaRequestBody =
  | { type: 'start'; scripts: { id: string; code: string }[]; storage: StorageTexts; vars: Record<string, string> }
  | { type: 'run'; chunk: string; code: string; matches?: readonly string[]; line?: string }
  | { type: 'actions'; line: string; text: string; actions: LuaAction[] }
  | { type: 'event'; name: string; args: PlainValue[] }
  | { type: 'gmcp'; pkg: string; data: PlainValue }
  | { type: 'vars'; vars: Record<string, string> }
  | { type: 'serialize'; hasCharacter: boolean }
  | { type: 'replaceStorage'; name: string; expected: string | null; literal: string }
  | { type: 'check'; chunk: string; code: string };

export interface LuaRequest {
  id: number;
  req: LuaRequestBody;
}

export interface CheckResult {
  message: string;
  line: number | null;
}

/**
 * A reply to a request, or (`id` null) a Lua timer's busy notice and then its ops, or the storage
 * texts of a writing that waited.
 */
export interface LuaReply {
  id: number | null;
  busy?: boolean;
  ops?: LuaOp[];
  ran?: boolean;
  error?: string;
  storage?: StorageResult;
  /** The storage tables whose text changed since the page last took it, once player code ran. */
  changed?: Partial<StorageResult>;
  /** Start only: the scopes whose saved text could not be read. */
  unreadable?: StorageScope[];
  line?: LineResult;
  replaced?: boolean;
  check?: CheckResult | null;
}
