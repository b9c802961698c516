// A tab's side of its Lua worker: numbered requests, each answered in order, and a watchdog for
// the oldest waiting one that ends a worker stuck where Lua's own time limit cannot reach.
// Single-use: once killed or disposed it stays dead, and the tab makes a new one.
import {
  LuaStopped,
  type LineResult,
  type LuaAction,
  type LuaBridgeApi,
  type LuaOp,
  type StorageResult,
  type StorageScope,
  type StorageTexts,
} from './lua-bridge-api';
import { plainCopy } from './plain-copy';
import type { CheckResult, LuaReply, LuaRequest, LuaRequestBody } from './protocol';

export const REQUEST_TIMEOUT_MS = 1500;
export const START_TIMEOUT_MS = 15_000;
/** An "actions" request gets this much more per action. */
export const ACTION_TIMEOUT_MS = 250;
/** The worker's own budget for writing or reading one storage table. */
export const STORAGE_BUDGET_MS = 2000;

/** A worker that finished no timer's function for this long is stuck, not busy. */
export const STUCK_AFTER_MS = 1000;
/** Lines that Lua's timers may print on their own within TIMER_OUTPUT_WINDOW_MS; past that Lua is restarted. */
export const TIMER_OUTPUT_LIMIT = 2000;
export const TIMER_OUTPUT_WINDOW_MS = 2000;

export const RAN_TOO_LONG_TEXT = "A script ran too long (it was stuck where the time limit couldn't stop it), so Lua was restarted.";
export const BUSY_TOO_LONG_TEXT = `A script ran too long (its timers kept Lua from answering for ${REQUEST_TIMEOUT_MS / 1000} seconds), so Lua was restarted.`;
export const PRINTED_TOO_MUCH_TEXT = `A script printed too much (its timers made more than ${TIMER_OUTPUT_LIMIT.toLocaleString('en')} lines in ${TIMER_OUTPUT_WINDOW_MS / 1000} seconds), so Lua was restarted.`;
export const stoppedWorkingText = (message: string | undefined): string =>
  `Lua stopped working (${message || 'the background worker failed'}).`;
export const internalErrorText = (error: string): string => `Lua hit an internal error (${error}).`;

/** The link to a started worker. */
export interface LuaWorkerLink {
  post(message: LuaRequest): void;
  terminate(): void;
}

/** Starts a worker whose replies and failure reach the given handlers. */
export type SpawnLuaWorker = (onReply: (reply: LuaReply) => void, onError: (message: string | undefined) => void) => LuaWorkerLink;

interface Waiting {
  resolve(reply: LuaReply): void;
  reject(error: unknown): void;
  /** The request's own watchdog time, used again when it becomes the oldest. */
  watchdogMs: number;
}

export class LuaBridge implements LuaBridgeApi {
  private link: LuaWorkerLink | null = null;
  private readonly pending = new Map<number, Waiting>();
  private nextId = 1;
  private watchdog: ReturnType<typeof setTimeout> | null = null;
  private dead = false;
  private ran = false;
  /** When the worker last finished a timer's function. */
  private progressAt = -Infinity;
  /** Lines from timers in the current window, and when it began. */
  private timerLines = 0;
  private timerWindowAt = 0;

  constructor(
    private readonly onOps: (ops: LuaOp[]) => void,
    private readonly onDied: (bridge: LuaBridge, message: string) => void,
    private readonly spawn: SpawnLuaWorker,
    private readonly onStorage: (changed: Partial<StorageResult>) => void = () => {},
  ) {}

  get alive(): boolean {
    return !this.dead && this.link !== null;
  }

  async start(
    scripts: { id: string; code: string }[],
    storage: StorageTexts,
    vars: Record<string, string>,
  ): Promise<{ ops: LuaOp[]; loaded: StorageResult | null; unreadable: StorageScope[] }> {
    if (this.dead || this.link) throw new LuaStopped();
    this.link = this.spawn(
      (reply) => this.receive(reply),
      (message) => this.kill(stoppedWorkingText(message)),
    );
    const reply = await this.request({ type: 'start', scripts, storage, vars }, START_TIMEOUT_MS);
    return { ops: reply.ops ?? [], loaded: reply.storage ?? null, unreadable: reply.unreadable ?? [] };
  }

  async run(chunk: string, code: string, matches?: readonly string[], line?: string): Promise<LuaOp[]> {
    return (await this.request({ type: 'run', chunk, code, matches, line })).ops ?? [];
  }

  async actions(line: string, text: string, actions: LuaAction[]): Promise<{ ops: LuaOp[]; line: LineResult }> {
    const reply = await this.request({ type: 'actions', line, text, actions }, REQUEST_TIMEOUT_MS + ACTION_TIMEOUT_MS * actions.length);
    return { ops: reply.ops ?? [], line: reply.line ?? { gag: false, edits: [] } };
  }

  async event(name: string, args: readonly unknown[] = []): Promise<LuaOp[]> {
    return (await this.request({ type: 'event', name, args: args.map((arg) => plainCopy(arg)) })).ops ?? [];
  }

  async gmcp(pkg: string, value: unknown): Promise<LuaOp[]> {
    return (await this.request({ type: 'gmcp', pkg, data: plainCopy(value) })).ops ?? [];
  }

  async setVars(vars: Record<string, string>): Promise<void> {
    await this.request({ type: 'vars', vars });
  }

  async serialize(hasCharacter: boolean): Promise<StorageResult | null> {
    return (await this.request({ type: 'serialize', hasCharacter }, REQUEST_TIMEOUT_MS + 3 * STORAGE_BUDGET_MS)).storage ?? null;
  }

  async replaceStorage(
    name: string,
    expected: string | null,
    literal: string,
  ): Promise<{ replaced: boolean; storage: StorageResult | null }> {
    // The table is written, the new text read, then all three written for the reply.
    const reply = await this.request({ type: 'replaceStorage', name, expected, literal }, REQUEST_TIMEOUT_MS + 5 * STORAGE_BUDGET_MS);
    return { replaced: reply.replaced ?? false, storage: reply.storage ?? null };
  }

  async check(chunk: string, code: string): Promise<CheckResult | null> {
    return (await this.request({ type: 'check', chunk, code })).check ?? null;
  }

  takeRan(): boolean {
    const ran = this.ran;
    this.ran = false;
    return ran;
  }

  /** Ends the worker and tells the owner why; only the first kill counts. */
  kill(message: string): void {
    if (this.dead) return;
    this.dispose();
    this.onDied(this, message);
  }

  /** Ends the worker at once; waiting requests are refused and the owner is not told. */
  dispose(): void {
    this.dead = true;
    this.link?.terminate();
    this.link = null;
    this.disarm();
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const request of waiting) request.reject(new LuaStopped('Lua was stopped'));
  }

  private request(req: LuaRequestBody, watchdogMs = REQUEST_TIMEOUT_MS): Promise<LuaReply> {
    if (!this.alive) return Promise.reject(new LuaStopped());
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, watchdogMs });
      if (this.pending.size === 1) this.arm(watchdogMs);
      try {
        this.link!.post({ id, req });
      } catch (error) {
        this.pending.delete(id);
        if (this.pending.size === 0) this.disarm();
        reject(error);
      }
    });
  }

  private receive(reply: LuaReply): void {
    if (this.dead) return;
    if (reply.ran) this.ran = true;
    // Saved before anything else, a kill that follows this message included.
    if (reply.changed) this.onStorage(reply.changed);
    if (reply.id === null) {
      // A Lua timer: its function must finish within the ordinary time unless a request is
      // already being timed, whose watchdog runs on.
      if (reply.busy) {
        if (this.pending.size === 0) this.arm(REQUEST_TIMEOUT_MS);
        return;
      }
      // A writing of storage that waited comes on its own, after the message that ran the code.
      if (reply.ops === undefined) return;
      this.progressAt = Date.now();
      if (this.pending.size === 0) this.disarm();
      // The ops that pass the limit are not shown: the restart line is the last of the storm.
      if (this.printedTooMuch(reply.ops)) this.kill(PRINTED_TOO_MUCH_TEXT);
      else this.onOps(reply.ops);
      return;
    }
    const waiting = this.pending.get(reply.id);
    if (!waiting) return;
    this.pending.delete(reply.id);
    const next = this.pending.values().next();
    if (next.done) this.disarm();
    else this.arm(next.value.watchdogMs);
    waiting.resolve(reply);
    if (reply.error !== undefined) this.kill(internalErrorText(reply.error));
  }

  /** Counts the lines a timer's ops print; true once the timers print more than the page can take. */
  private printedTooMuch(ops: readonly LuaOp[]): boolean {
    const now = Date.now();
    if (now - this.timerWindowAt >= TIMER_OUTPUT_WINDOW_MS) {
      this.timerWindowAt = now;
      this.timerLines = 0;
    }
    for (const op of ops) if (op.op === 'echo' || op.op === 'error') this.timerLines += 1;
    return this.timerLines > TIMER_OUTPUT_LIMIT;
  }

  private arm(ms: number): void {
    this.disarm();
    this.watchdog = setTimeout(() => {
      this.watchdog = null;
      // A worker that still finishes timers was kept from the request by them; else it is stuck.
      this.kill(Date.now() - this.progressAt < STUCK_AFTER_MS ? BUSY_TOO_LONG_TEXT : RAN_TOO_LONG_TEXT);
    }, ms);
  }

  private disarm(): void {
    if (this.watchdog !== null) clearTimeout(this.watchdog);
    this.watchdog = null;
  }
}
