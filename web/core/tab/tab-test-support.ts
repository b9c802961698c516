// Fakes below a tab's boundaries for its tests: a store over a fake host, in-memory transports the
// test plays the game on, an output view that records its lines, and Lua bridges a test drives.
import { vi } from 'vitest';
import { FakeTransport } from '../../../tests/fixtures/connection-fakes';
import { quietEngineSide, quietTabParts } from '../../../tests/fixtures/quiet-tab-parts';
import { newCharacter, newProfile, type MudProfile } from '../profiles/profiles';
import { desktopBackend } from '../store/backends';
import { ClientStore } from '../store/client-store.svelte';
import { StoreDocuments } from '../store/documents';
import { HostServices } from '../store/host-services';
import { FakeHost, FakePage, RecordingSound } from '../store/test-support';
import type { EchoSegment } from '../text/echo-segment';
import { runsText, type StyledRun } from '../text/styles';
import type { LineResult, LuaAction, LuaBridgeApi, LuaOp, StorageResult, StorageScope, StorageTexts } from '../lua/lua-bridge-api';
import { NO_APPEARANCE } from '../appearance/appearance-api';
import { makeLoginWatcher } from '../login/login-watcher';
import { NO_LOG_WRITER } from '../logs/log-writer-api';
import { TabMap } from '../map/tab-map';
import { TabMeter } from '../meter/tab-meter';
import type { TabParts } from './parts';
import { Tab, type TabOptions } from './tab.svelte';
import type { TabOutputView } from './tab-output';

export interface ViewLine {
  kind: 'mud' | 'echo' | 'system' | 'debug' | 'error' | 'script';
  text: string;
  from?: string;
}

/** An output view that keeps every line as a record; `retext` changes the record in place. */
export class RecordingView implements TabOutputView {
  readonly lines: ViewLine[] = [];
  write(runs: readonly StyledRun[]): void {
    this.lines.push({ kind: 'mud', text: runsText(runs) });
  }
  /** Deferred lines released, with whether they were dropped. */
  readonly resolved: { line: unknown; drop: boolean }[] = [];
  resolve(line: unknown, drop: boolean): void {
    this.resolved.push({ line, drop });
  }
  echo(text: string, from?: string): void {
    this.lines.push(from === undefined ? { kind: 'echo', text } : { kind: 'echo', text, from });
  }
  system(text: string): ViewLine {
    const line: ViewLine = { kind: 'system', text };
    this.lines.push(line);
    return line;
  }
  /** How many of the newest lines still show, for `retext`. */
  shownLines = Infinity;
  retext(line: unknown, text: string): boolean {
    const at = this.lines.lastIndexOf(line as ViewLine);
    if (at < 0 || this.lines.length - at > this.shownLines) return false;
    (line as ViewLine).text = text;
    return true;
  }
  debug(text: string): void {
    this.lines.push({ kind: 'debug', text });
  }
  error(text: string): void {
    this.lines.push({ kind: 'error', text });
  }
  script(segments: readonly EchoSegment[]): void {
    this.lines.push({ kind: 'script', text: segments.map((segment) => segment.text).join('') });
  }
  refreshColors(): void {}
  /** Login-screen staging, as "op" or "op detail" in order; the banner is kept in `logged`. */
  readonly staged: string[] = [];
  readonly logged: string[] = [];
  logOnly(runs: readonly StyledRun[]): void {
    this.logged.push(runsText(runs));
    this.staged.push('logOnly');
  }
  block(element: unknown): void {
    this.staged.push(`block ${String(element)}`);
  }
  stageBegin(element: unknown): void {
    this.staged.push(`stageBegin ${String(element)}`);
  }
  onStage(element: unknown): void {
    this.staged.push(`onStage ${(element as ViewLine).text}`);
  }
  stageEnd(): void {
    this.staged.push('stageEnd');
  }
  /** The last mud line, as the prompt. */
  introPrompt(still: boolean): ViewLine | null {
    this.staged.push(`introPrompt ${still ? 'still' : 'waiting'}`);
    return this.lines.findLast((line) => line.kind === 'mud') ?? null;
  }
  promptRevealed(prompt: unknown): void {
    this.staged.push(`promptRevealed ${(prompt as ViewLine).text}`);
  }

  /** The texts of the lines of one kind, in order. */
  of(kind: ViewLine['kind']): string[] {
    return this.lines.filter((line) => line.kind === kind).map((line) => line.text);
  }
}

/** A Lua bridge whose start the test settles and whose death it causes. */
export class FakeBridge implements LuaBridgeApi {
  alive = true;
  disposed = 0;
  events: string[] = [];
  /** The scopes its start reports as unreadable. */
  unreadable: StorageScope[] = [];
  private settle: ((result: { ops: LuaOp[]; loaded: StorageResult | null; unreadable: StorageScope[] }) => void) | null = null;

  constructor(
    readonly onOps: (ops: LuaOp[]) => void,
    readonly onDied: (bridge: LuaBridgeApi, message: string) => void,
    private readonly hold: boolean,
    readonly onStorage: (bridge: LuaBridgeApi, changed: Partial<StorageResult>) => void = () => {},
  ) {}

  /** The storage texts each start was given. */
  readonly started: StorageTexts[] = [];

  start(_scripts: unknown, storage: StorageTexts): Promise<{ ops: LuaOp[]; loaded: StorageResult | null; unreadable: StorageScope[] }> {
    this.started.push(storage);
    if (!this.hold) return Promise.resolve({ ops: [], loaded: null, unreadable: this.unreadable });
    return new Promise((done) => (this.settle = done));
  }

  /** Lets a held start finish with these ops. */
  finish(ops: LuaOp[] = []): void {
    this.settle?.({ ops, loaded: null, unreadable: this.unreadable });
  }

  die(message: string): void {
    this.alive = false;
    this.onDied(this, message);
  }

  /** Each run as "chunk code", and what a run answers. */
  readonly runs: string[] = [];
  answer: (chunk: string, code: string) => LuaOp[] = () => [];

  async run(chunk: string, code: string): Promise<LuaOp[]> {
    this.runs.push(`${chunk} ${code}`);
    return this.answer(chunk, code);
  }

  async event(name: string): Promise<LuaOp[]> {
    this.events.push(name);
    return [];
  }
  async check(): Promise<null> {
    return null;
  }
  /** Each "actions" request as the line, the shown text and the actions' chunks; and what it answers. */
  readonly lines: { line: string; text: string; chunks: string[] }[] = [];
  answerLine: () => Promise<{ ops: LuaOp[]; line: LineResult }> = async () => ({ ops: [], line: { gag: false, edits: [] } });
  async actions(line: string, text: string, actions: LuaAction[]): Promise<{ ops: LuaOp[]; line: LineResult }> {
    this.lines.push({ line, text, chunks: actions.map((action) => action.chunk) });
    return this.answerLine();
  }
  /** GMCP messages as "package value". */
  readonly gmcps: string[] = [];
  async gmcp(pkg: string, value: unknown): Promise<LuaOp[]> {
    this.gmcps.push(`${pkg} ${JSON.stringify(value)}`);
    return [];
  }
  readonly vars: Record<string, string>[] = [];
  async setVars(vars: Record<string, string>): Promise<void> {
    this.vars.push(vars);
  }
  /** What `serialize` answers, and each call's "has character" flag. */
  serialized: StorageResult | null = null;
  readonly serializeCalls: boolean[] = [];
  async serialize(hasCharacter: boolean): Promise<StorageResult | null> {
    this.serializeCalls.push(hasCharacter);
    return this.serialized;
  }
  /** Each replacement asked for, and what the worker answers. */
  readonly replacements: { name: string; expected: string | null; literal: string }[] = [];
  replaceAnswer: { replaced: boolean; storage: StorageResult | null } = { replaced: false, storage: null };
  async replaceStorage(
    name: string,
    expected: string | null,
    literal: string,
  ): Promise<{ replaced: boolean; storage: StorageResult | null }> {
    this.replacements.push({ name, expected, literal });
    return this.replaceAnswer;
  }
  /** Player code ran since the last `takeRan`. */
  ran = false;
  takeRan(): boolean {
    const ran = this.ran;
    this.ran = false;
    return ran;
  }
  dispose(): void {
    this.alive = false;
    this.disposed += 1;
  }
}

export interface TabWorld {
  store: ClientStore;
  host: FakeHost;
  /** The profile "Test MUD" (telnet, with the character "Bob"). */
  profile: MudProfile;
  /** Every transport made, in order; `link()` is the latest. */
  transports: FakeTransport[];
  link(): FakeTransport;
  /** Made bridges, in order. */
  bridges: FakeBridge[];
  /** A tab made through the store and attached to a recording view. */
  open(characterId?: string | null, profileId?: string): { tab: Tab; view: RecordingView };
}

export interface WorldOptions {
  random?: number;
  /** The automation uses Lua: tabs start fake bridges. */
  lua?: boolean;
  /** Fake bridges' starts wait for `finish`. */
  holdLuaStart?: boolean;
  parts?: Partial<TabParts>;
}

/** A test tab's parts: the real login watcher, map and meter, no log, the rest stand-ins. */
export function testTabParts(): TabParts {
  return {
    ...quietTabParts(),
    login: makeLoginWatcher,
    log: NO_LOG_WRITER,
    map: (tab) => new TabMap(tab),
    meter: (tab) => new TabMeter(tab),
  };
}

/** A desktop store with fake timers (call `vi.useFakeTimers()` first) holding one telnet profile. */
export function tabWorld(options: WorldOptions = {}): TabWorld {
  const host = new FakeHost();
  const store = new ClientStore({
    page: new FakePage(true),
    documents: new StoreDocuments(desktopBackend(host.invoke), { webClient: false }),
    services: new HostServices(host.invoke),
    sound: new RecordingSound(),
    appearance: NO_APPEARANCE,
    makeTab: (owner, profileId, characterId) => new Tab(owner, profileId, characterId, tabOptions),
  });
  const profile: MudProfile = {
    ...newProfile(),
    name: 'Test MUD',
    connection: { kind: 'telnet', host: '127.0.0.2', port: 4000, tls: false },
  };
  profile.characters.push(newCharacter('Bob', false));
  store.data.profiles.push(profile);
  const transports: FakeTransport[] = [];
  const bridges: FakeBridge[] = [];
  const tabOptions: TabOptions = {
    random: () => options.random ?? 0.5,
    makeTransport: () => {
      const transport = new FakeTransport();
      transports.push(transport);
      return transport;
    },
    parts: {
      ...testTabParts(),
      ...(options.lua
        ? {
            engineSide: () => ({ ...quietEngineSide, usesLua: () => true }),
            luaBridge: (onOps, onDied, onStorage) => {
              const bridge = new FakeBridge(onOps, onDied, options.holdLuaStart ?? false, onStorage);
              bridges.push(bridge);
              return bridge;
            },
          }
        : {}),
      ...options.parts,
    },
  };
  return {
    store,
    host,
    profile,
    transports,
    link: () => transports[transports.length - 1],
    bridges,
    open(characterId = profile.characters[0].id, profileId = profile.id) {
      const tab = store.open(profileId, characterId) as Tab;
      const view = new RecordingView();
      tab.attach(view);
      return { tab, view };
    },
  };
}

const encoder = new TextEncoder();

/** The GMCP messages in what the client sent, as "package data" texts. */
export function gmcpSent(bytes: Uint8Array): string[] {
  const text = new TextDecoder('latin1').decode(bytes);
  return [...text.matchAll(/\xff\xfa\xc9([^\xff]*)\xff\xf0/g)].map((found) =>
    new TextDecoder().decode(Uint8Array.from(found[1], (c) => c.charCodeAt(0))),
  );
}

/** Text as the game sends it. */
export function gameText(text: string): Uint8Array {
  return encoder.encode(text);
}

/** Lets pending promise callbacks run under fake timers. */
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}
