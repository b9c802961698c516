// A tab's Lua worker over its life: restarts chained one after another, the first start that a
// connect waits for, the death limit, and the storage texts last known to match the worker.
import type { EngineLineSide } from '../automation/line-side';
import { newRunContext, type RunContext } from '../automation/run-context';
import type { Clock } from '../clock';
import { rejectionText } from '../host';
import {
  LuaStopped,
  STORAGE_TABLE_NAMES,
  type LuaBridgeApi,
  type LuaBridgeFactory,
  type LuaOp,
  type StorageOutcome,
  type StorageResult,
  type StorageScope,
  type StorageTexts,
} from '../lua/lua-bridge-api';

/** This many deaths within LUA_DEATH_WINDOW_MS switch Lua off in the tab. */
export const LUA_DEATH_LIMIT = 3;
export const LUA_DEATH_WINDOW_MS = 60_000;

export const SCRIPTS_RELOADED_TEXT = 'Scripts reloaded.';
export { STORAGE_TABLE_NAMES };
export const unreadableStorageText = (scope: StorageScope): string =>
  `${STORAGE_TABLE_NAMES[scope]} couldn't be read, so it's kept as saved and won't be overwritten.`;

export const LUA_OFF_TEXT = "Lua stopped several times in a minute, so it's off in this tab. Save a script or reopen the tab to try again.";

/** What the Lua life needs of its tab. */
export interface LuaHost {
  disposed(): boolean;
  readonly clock: Pick<Clock, 'now'>;
  readonly makeBridge: LuaBridgeFactory;
  /** The engine's line side, asked whether Lua is used and for the live scripts. */
  lineSide(): EngineLineSide;
  storage(): StorageTexts;
  variables(): Record<string, string>;
  applyLater(pending: Promise<readonly LuaOp[]> | readonly LuaOp[], context: RunContext): void;
  /** Saves the storage tables of a bridge before it goes. */
  syncStorage(bridge: LuaBridgeApi): Promise<void>;
  /** Saves the tables whose text the live worker says changed. */
  storageChanged(changed: Partial<StorageResult>): void;
  system(text: string): void;
  error(text: string): void;
}

const okText = (outcome: StorageOutcome | undefined): string | null => (outcome && 'ok' in outcome ? outcome.ok : null);

export class LuaLife {
  /** The live worker, or null while Lua is not running. */
  bridge: LuaBridgeApi | null = null;
  /** The last restart in the chain, or null before the first. */
  ready: Promise<void> | null = null;
  /** The first start has finished (or Lua is known not to be needed). */
  started = false;
  /** Times of the worker's recent deaths. */
  deaths: number[] = [];
  /** Player code ran since the last storage sync. */
  ran = false;
  /** The storage texts last known to match the worker. */
  synced: Record<StorageScope, string | null> = { character: null, mud: null, global: null };
  /** Scopes whose saved text the worker could not read: their saved text must be kept as it is. */
  unreadable = new Set<StorageScope>();
  /** Scopes already named as unreadable in this tab. */
  private warned = new Set<StorageScope>();

  /** Takes a start's unreadable scopes; answers those not named before. */
  markUnreadable(scopes: readonly StorageScope[]): StorageScope[] {
    this.unreadable = new Set(scopes);
    const fresh = scopes.filter((scope) => !this.warned.has(scope));
    for (const scope of fresh) this.warned.add(scope);
    return fresh;
  }

  constructor(private readonly host: LuaHost) {}

  /** Records a death at `now`; true when it reaches the limit. */
  died(now: number): boolean {
    this.deaths.push(now);
    return this.tooManyDeaths(now);
  }

  /** Forgets deaths older than the window; true when those left reach the limit. */
  tooManyDeaths(now: number): boolean {
    this.deaths = this.deaths.filter((at) => now - at < LUA_DEATH_WINDOW_MS);
    return this.deaths.length >= LUA_DEATH_LIMIT;
  }

  /** Chains one restart after the previous one, whether that worked or not. */
  reload(announce: boolean): Promise<void> {
    const restart = () => this.restart(announce);
    const next = (this.ready ?? Promise.resolve()).then(restart, restart);
    this.ready = next;
    return next;
  }

  /** Starts Lua when it is needed and not running, unless it died too often. */
  ensure(): void {
    if (this.host.disposed() || this.bridge !== null || !this.started) return;
    if (this.tooManyDeaths(this.host.clock.now())) return;
    if (this.host.lineSide().usesLua()) void this.reload(false);
  }

  /** The worker died: restarted unless that was one death too many. */
  lost(bridge: LuaBridgeApi, message: string): void {
    if (bridge !== this.bridge) return;
    this.bridge = null;
    this.host.error(message);
    if (this.died(this.host.clock.now())) this.host.error(LUA_OFF_TEXT);
    else void this.reload(false);
  }

  /** Raises a Lua event in a live worker; its ops are applied later under a new unattended context. */
  event(name: string, args: readonly unknown[] = []): void {
    const bridge = this.bridge;
    if (bridge?.alive) this.host.applyLater(bridge.event(name, args), newRunContext(true));
  }

  /** Takes the bridge away for good, answering it for its last storage sync. */
  release(): LuaBridgeApi | null {
    const bridge = this.bridge;
    this.bridge = null;
    return bridge;
  }

  private async restart(announce: boolean): Promise<void> {
    const host = this.host;
    try {
      if (host.disposed()) return;
      const old = this.bridge;
      if (old) {
        this.bridge = null;
        await host.syncStorage(old).catch(() => {});
        old.dispose();
      }
      const needs = host.lineSide();
      if (!needs.usesLua()) {
        if (announce) host.system(SCRIPTS_RELOADED_TEXT);
        return;
      }
      let bridge: LuaBridgeApi | null = null;
      try {
        bridge = host.makeBridge(
          (ops) => host.applyLater(ops, newRunContext(true)),
          (dead, message) => this.lost(dead, message),
          (from, changed) => {
            if (from === this.bridge) host.storageChanged(changed);
          },
        );
        this.bridge = bridge;
        const started = await bridge.start(needs.scripts(), host.storage(), host.variables());
        // Disposed meanwhile, or a later restart took over.
        if (host.disposed() || this.bridge !== bridge) {
          bridge.dispose();
          return;
        }
        this.synced = {
          character: okText(started.loaded?.character),
          mud: okText(started.loaded?.mud),
          global: okText(started.loaded?.global),
        };
        for (const scope of this.markUnreadable(started.unreadable ?? [])) host.error(unreadableStorageText(scope));
        this.ran = true;
        host.applyLater(started.ops, newRunContext(true));
        if (announce) host.system(SCRIPTS_RELOADED_TEXT);
      } catch (error) {
        if (this.bridge === bridge) this.bridge = null;
        bridge?.dispose();
        if (!(error instanceof LuaStopped)) {
          host.system(`Lua couldn't start, so scripts and Lua items won't run here: ${rejectionText(error)}`);
        }
      }
    } finally {
      this.started = true;
    }
  }
}
