// The worker's side of one tab's Lua: the state with its prelude, the page functions that Lua
// calls (each one gathers an operation for the page), the line that actions edit, and the
// texts of Lua's errors.
import {
  STORAGE_TABLE_NAMES,
  type LineEdit,
  type LineResult,
  type LuaAction,
  type LuaOp,
  type StorageOutcome,
  type StorageResult,
  type StorageScope,
  type StorageTexts,
} from '../../core/lua/lua-bridge-api';
import type { CheckResult, PlainValue } from '../../core/lua/protocol';
import type { EchoSegment } from '../../core/text/echo-segment';
import { MAX_VARIABLE_LENGTH, MAX_VARIABLE_NAME_LENGTH } from '../../core/automation/items';
import { COLOR_NAMES, parseCecho, resolveColor } from './colours';
import type { LuaIn, LuaOut } from './convert';
import { LuaCallError, type HostFunction, type LuaState } from './lua-state';
import { TIMEOUT_MARK, TIMEOUT_TEXT, parseLuaError } from './lua-error';
import { OutputBudget } from './output-budget';
import preludeSource from './prelude.lua?raw';
import apiSource from './api.lua?raw';
import storageSource from './storage.lua?raw';

export const MAX_OPS = 2000;
export const UNREADABLE_TEXT = "its saved text couldn't be read";
export const OVERFLOW_TEXT = 'asked for more than 2000 things at once (sends, prints...), so the rest were dropped';

const VAR_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

/**
 * After player code ran, the storage tables are written again for the page at most once per this
 * many times their last writing took: small tables go after every request, a large one no more
 * often than keeps that work to a tenth of the worker's time.
 */
export const STORAGE_SPACING = 10;
/**
 * While more requests wait, a writing counts as taking at least this long: the page's clock in a
 * worker may count whole milliseconds, and a cheap table then reads as free.
 */
export const STORAGE_GRAIN_MS = 1;

const outcomeOf = (written: string): StorageOutcome => (written.startsWith('OK') ? { ok: written.slice(2) } : { error: written.slice(3) });

/** Where the timers that `tempTimer` asks for are kept; the owner calls `fireTimer` when one is due. */
export interface TimerService {
  set(id: number, ms: number): void;
  clear(id: number): void;
}

interface LineState {
  text: string;
  sel: { start: number; end: number } | null;
  gag: boolean;
  edits: LineEdit[];
}

/** A page function's text argument: null gives "", anything else its text form. */
const text = (value: LuaOut | undefined): string =>
  typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value);

/** One leading and one trailing line break go: echo adds its own. */
const trimBreaks = (value: string): string => value.replace(/^\r?\n/, '').replace(/\r?\n$/, '');

const SOUND_KINDS = new Set(['sound', 'music', 'stopsound', 'stopmusic']);
/** Texts a sound op carries when not empty; `name` always goes. */
const SOUND_TEXTS = ['key', 'tag', 'url'];
/** Numbers a sound op carries when Lua found one. */
const SOUND_NUMBERS = ['volume', 'loops', 'fadein', 'fadeout', 'start', 'priority'];

/** A sound op from the fields the script API read out of its argument. */
function soundOp(kind: string, fields: LuaOut | undefined): LuaOp | null {
  if (!SOUND_KINDS.has(kind) || fields === null || typeof fields !== 'object' || Array.isArray(fields)) return null;
  const op: Extract<LuaOp, { op: 'sound' }> = { op: 'sound', kind: kind as 'sound', name: text(fields.name) };
  for (const key of SOUND_TEXTS) if (typeof fields[key] === 'string' && fields[key] !== '') op[key] = fields[key];
  for (const key of SOUND_NUMBERS) if (typeof fields[key] === 'number') op[key] = fields[key];
  op.continue = fields.continue !== false;
  return op;
}

/** The n-th occurrence (n from 1) of `needle` in `haystack`, each search one unit past the last start; -1 when none. */
function occurrence(haystack: string, needle: string, n: number): number {
  if (needle === '') return -1;
  let at = -1;
  for (let i = 0; i < n; i++) {
    at = haystack.indexOf(needle, at + 1);
    if (at < 0) return -1;
  }
  return at;
}

export class LuaHost {
  private lua: LuaState | null = null;
  private qm = 0;
  private ops: LuaOp[] = [];
  private overflow = false;
  private vars: Record<string, string> = Object.create(null);
  private lineState: LineState | null = null;
  private running: string | null = null;
  private readonly printed = new OutputBudget();
  /** The code running when the output was first cut. */
  private cutChunk: string | null = null;
  /** The tab has a character, whose table is the `storage` global. */
  private hasCharacter = false;
  /** When the tables were last written and how long that took, and whether a writing waits. */
  private storageAt = -Infinity;
  private storageCost = 0;
  private storageWaiting = false;

  constructor(
    private readonly newState: () => Promise<LuaState>,
    private readonly timers: TimerService,
    private readonly clock: () => number = () => performance.now(),
  ) {}

  /** Starts the state; answers the tables as loaded and the scopes whose saved text could not be read. */
  async start(
    scripts: readonly { id: string; code: string }[],
    storage: StorageTexts,
    vars: Record<string, string>,
  ): Promise<{ storage: StorageResult; unreadable: StorageScope[] }> {
    const lua = await this.newState();
    const origin = this.clock();
    lua.setFunctions('__host', { clock: lua.clockFunction(() => (this.clock() - origin) / 1000), ...this.pageFunctions(lua) });
    this.qm = lua.callForRef(lua.loadChunk(preludeSource, '=prelude'), [apiSource, storageSource]);
    this.lua = lua;
    this.setVars(vars);
    const unreadable = this.loadStorage(storage);
    const loaded = this.serialize(storage.character !== null, true);
    for (const scope of unreadable) loaded[scope] = { error: UNREADABLE_TEXT };
    for (const script of scripts) this.run(script.id, script.code);
    return { storage: loaded, unreadable };
  }

  run(chunk: string, code: string, matches?: readonly string[], line?: string): void {
    this.call(chunk, 'run', [chunk, code, matches, line]);
  }

  actions(line: string, displayed: string, actions: readonly LuaAction[]): LineResult {
    if (!this.lua) return { gag: false, edits: [] };
    const state: LineState = { text: displayed, sel: null, gag: false, edits: [] };
    this.lineState = state;
    try {
      for (const action of actions) {
        state.sel = null;
        this.run(action.chunk, action.code, action.matches, line);
      }
    } finally {
      this.lineState = null;
    }
    return { gag: state.gag, edits: state.edits };
  }

  event(name: string, args: readonly PlainValue[]): void {
    this.call(`a handler for ${name}`, 'event', [name, ...args]);
  }

  gmcp(pkg: string, data: PlainValue): void {
    this.call(`a handler for gmcp.${pkg}`, 'gmcp', [pkg, data]);
  }

  fireTimer(id: number): void {
    this.call('a tempTimer', 'fireTimer', [id]);
  }

  setVars(vars: Record<string, string>): void {
    this.vars = Object.assign(Object.create(null), vars);
  }

  check(chunk: string, code: string): CheckResult | null {
    const [error] = this.lua ? this.lua.call(this.qm, 'check', [chunk, code]) : [];
    if (typeof error !== 'string') return null;
    const parsed = parseLuaError(error);
    return { message: parsed.message, line: parsed.line };
  }

  /** `taken`: the page saves these texts, so that later changes are measured from them. */
  serialize(hasCharacter: boolean, taken = false): StorageResult {
    // The page says whether the tab still has a character with each writing it takes.
    if (taken) this.hasCharacter = hasCharacter;
    return {
      character: hasCharacter ? this.serializeTable('storage', taken) : null,
      mud: this.serializeTable('mudStorage', taken),
      global: this.serializeTable('globalStorage', taken),
    };
  }

  /**
   * The tables whose text changed since the page last took it, once player code ran (`ran`) or a
   * writing waits; null when none did, or when it is too soon after the last writing, which then
   * waits. `busy`: more requests wait behind this one.
   */
  changedStorage(ran: boolean, busy: boolean): Partial<StorageResult> | null {
    if (!this.lua || !(ran || this.storageWaiting)) return null;
    const start = this.clock();
    this.storageWaiting = start < this.storageDue(busy);
    if (this.storageWaiting) return null;
    const scopes: StorageScope[] = this.hasCharacter ? ['character', 'mud', 'global'] : ['mud', 'global'];
    const [list] = this.lua.call(
      this.qm,
      'changed',
      scopes.map((scope) => STORAGE_TABLE_NAMES[scope]),
    );
    const end = this.clock();
    this.storageAt = end;
    this.storageCost = end - start;
    const changed: Partial<StorageResult> = {};
    if (Array.isArray(list)) {
      for (let i = 0; i + 1 < list.length; i += 2) {
        const scope = scopes.find((s) => STORAGE_TABLE_NAMES[s] === list[i]);
        if (scope && typeof list[i + 1] === 'string') changed[scope] = outcomeOf(list[i + 1] as string);
      }
    }
    return Object.keys(changed).length > 0 ? changed : null;
  }

  /** Milliseconds until a waiting writing of the tables may run, or null when none waits. */
  storageWait(): number | null {
    return this.storageWaiting ? Math.max(STORAGE_GRAIN_MS, this.storageDue(true) - this.clock()) : null;
  }

  private storageDue(busy: boolean): number {
    return this.storageAt + STORAGE_SPACING * (busy ? Math.max(this.storageCost, STORAGE_GRAIN_MS) : this.storageCost);
  }

  replaceStorage(name: string, expected: string | null, literal: string): boolean {
    return this.lua ? this.lua.call(this.qm, 'replaceStorage', [name, expected, literal])[0] === 'OK' : false;
  }

  /** The operations gathered since the last reply, with the notices of what was dropped or cut. */
  take(): LuaOp[] {
    const ops = this.ops;
    if (this.overflow) ops.push({ op: 'error', message: OVERFLOW_TEXT, chunk: this.running, line: null });
    const cut = this.printed.cutText;
    if (cut !== null) ops.push({ op: 'error', message: cut, chunk: this.cutChunk, line: null });
    this.ops = [];
    this.overflow = false;
    this.printed.reset();
    this.cutChunk = null;
    return ops;
  }

  /** Whether player code ran since the last time this was asked. */
  takeRan(): boolean {
    return this.lua ? this.lua.call(this.qm, 'takeRan')[0] === true : false;
  }

  /**
   * Turns a Lua error text into an "error" operation, which the count of operations never drops;
   * its text counts with the request's output, and past that only the time-out still shows.
   */
  error(message: string): void {
    if (message === TIMEOUT_MARK) {
      this.ops.push({ op: 'error', message: TIMEOUT_TEXT, chunk: this.running, line: null });
      return;
    }
    const parsed = parseLuaError(message);
    const chunk = parsed.chunk ?? this.running;
    const shown = this.bounded(() => this.printed.text(parsed.message), chunk);
    if (shown !== null) this.ops.push({ op: 'error', message: shown, chunk, line: parsed.line });
  }

  /** A text that cannot be read loads as an empty table, and its scope is named so that the tab keeps the saved text. */
  private loadStorage(storage: StorageTexts): StorageScope[] {
    let names: LuaOut;
    this.running = 'storage';
    try {
      [names] = this.lua!.call(this.qm, 'setStorage', [storage.character, storage.mud, storage.global]);
    } catch (error) {
      if (!(error instanceof LuaCallError)) throw error;
      this.error(error.message);
      return ['character', 'mud', 'global'];
    } finally {
      this.running = null;
    }
    return typeof names === 'string' && names !== '' ? (names.split(',') as StorageScope[]) : [];
  }

  private serializeTable(name: string, taken: boolean): StorageOutcome {
    if (!this.lua) return null;
    const [answer] = this.lua.call(this.qm, 'serialize', [name, taken]);
    return outcomeOf(typeof answer === 'string' ? answer : 'ERR');
  }

  /** Runs a bounding of output, noting whose output was first cut. */
  private bounded<T>(bound: () => T, chunk: string | null): T {
    const before = this.printed.cut;
    const result = bound();
    if (before === null && this.printed.cut !== null) this.cutChunk = chunk;
    return result;
  }

  /** An echo's segments as far as the request's output bound lets them through. */
  private echo(segments: EchoSegment[]): void {
    if (this.ops.length >= MAX_OPS) {
      this.overflow = true;
      return;
    }
    const kept = this.bounded(() => this.printed.segments(segments), this.running);
    if (kept !== null) this.add({ op: 'echo', segments: kept });
  }

  /** Runs an entry point under a label; its error text, or a failure of the call itself, becomes an error operation. */
  private call(label: string, entry: string, args: readonly LuaIn[]): void {
    if (!this.lua) return;
    const outer = this.running;
    this.running = label;
    try {
      const [result] = this.lua.call(this.qm, entry, args);
      if (typeof result === 'string') this.error(result);
    } catch (error) {
      if (!(error instanceof LuaCallError)) throw error;
      this.error(error.message);
    } finally {
      this.running = outer;
    }
  }

  private add(op: LuaOp): void {
    if (this.ops.length < MAX_OPS) this.ops.push(op);
    else this.overflow = true;
  }

  /** Selects the n-th occurrence in the displayed line; its position, or -1 (and no selection). */
  private select(needle: string, n: number): number {
    const state = this.lineState;
    if (!state) return -1;
    const at = occurrence(state.text, needle, Math.max(1, n));
    state.sel = at < 0 ? null : { start: at, end: at + needle.length };
    return at;
  }

  private paint(type: 'fg' | 'bg', colour: string): void {
    const state = this.lineState;
    const color = resolveColor(colour);
    if (!state?.sel || state.sel.start === state.sel.end || color === null) return;
    this.edit(state, { type, start: state.sel.start, end: state.sel.end, color });
  }

  /** The displayed text changes at once, and the selection covers the new text. */
  private replace(replacement: string): void {
    const state = this.lineState;
    if (!state?.sel) return;
    const { start, end } = state.sel;
    if (start === end && replacement === '') return;
    if (!this.edit(state, { type: 'replace', start, end, text: replacement })) return;
    state.text = state.text.slice(0, start) + replacement + state.text.slice(end);
    // After replace("") the selection is the empty place where the text was, so a next replace puts text there.
    state.sel = { start, end: start + replacement.length };
  }

  /** Line edits are capped like ops: each one is work on the page's thread. */
  private edit(state: LineState, edit: LineEdit): boolean {
    if (state.edits.length >= MAX_OPS) {
      this.overflow = true;
      return false;
    }
    state.edits.push(edit);
    return true;
  }

  private pageFunctions(lua: LuaState): Record<string, number> {
    const functions: Record<string, HostFunction> = {
      send: ([value]) => this.add({ op: 'send', text: text(value) }),
      expand: ([value]) => this.add({ op: 'expand', text: text(value) }),
      gmcp: ([value]) => this.add({ op: 'gmcp', text: text(value) }),
      echo: ([value]) => this.echo([{ text: trimBreaks(text(value)), fg: null, bg: null }]),
      cecho: ([value]) => this.echo(parseCecho(trimBreaks(text(value)))),
      parsececho: ([value]) => parseCecho(text(value)).map((segment) => ({ ...segment })),
      resolvecolor: ([value]) => resolveColor(text(value)),
      colornames: () => ({ ...COLOR_NAMES }),
      select: ([needle, n]) => this.select(text(needle), typeof n === 'number' ? n : 1),
      paint: ([type, colour]) => this.paint(type === 'bg' ? 'bg' : 'fg', text(colour)),
      replace: ([value]) => this.replace(text(value)),
      sound: ([kind, fields]) => {
        const op = soundOp(text(kind), fields);
        if (op) this.add(op);
      },
      folder: ([name, on]) => this.add({ op: 'folder', name: text(name), on: on === true }),
      getvar: ([name]) => {
        const value = this.vars[text(name)];
        return value === undefined ? null : value;
      },
      setvar: ([name, value]) => {
        const key = text(name);
        if (!VAR_NAME.test(key)) return;
        const stored = value === null || value === undefined ? null : text(value);
        if (stored === null) delete this.vars[key];
        // A value the tab will refuse keeps the copy as the tab keeps it; the op still goes, for the tab's notice.
        else if (stored.length <= MAX_VARIABLE_LENGTH && key.length <= MAX_VARIABLE_NAME_LENGTH) this.vars[key] = stored;
        this.add({ op: 'setVar', name: key, value: stored });
      },
      error: ([message]) => this.error(text(message)),
      timer: ([id, ms]) => this.timers.set(Number(id), Number(ms)),
      killtimer: ([id]) => this.timers.clear(Number(id)),
      delete: () => {
        if (this.lineState) this.lineState.gag = true;
      },
    };
    return Object.fromEntries(Object.entries(functions).map(([name, fn]) => [name, lua.hostFunction(fn)]));
  }
}
