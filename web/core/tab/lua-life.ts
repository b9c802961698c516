// A tab's Lua worker over its life: restarts chained one after another, the first start that a
// connect waits for, and the death limit.
import { newRunContext } from '../automation/run-context';
import { rejectionText } from '../host';
import { LuaStopped, type LuaBridgeApi, type StorageOutcome } from '../lua/lua-bridge-api';
import type { Tab } from './tab.svelte';

/** This many deaths within LUA_DEATH_WINDOW_MS switch Lua off in the tab. */
export const LUA_DEATH_LIMIT = 3;
export const LUA_DEATH_WINDOW_MS = 60_000;

export const SCRIPTS_RELOADED_TEXT = 'Scripts reloaded.';
export const LUA_OFF_TEXT = "Lua stopped several times in a minute, so it's off in this tab. Save a script or reopen the tab to try again.";

export class LuaLife {
  /** The last restart in the chain, or null before the first. */
  ready: Promise<void> | null = null;
  /** The first start has finished (or Lua is known not to be needed). */
  started = false;
  /** Times of the worker's recent deaths. */
  deaths: number[] = [];
  /** Player code ran since the last storage sync. */
  ran = false;
  /** The storage texts last known to match the worker. */
  synced: Record<'character' | 'mud' | 'global', string | null> = { character: null, mud: null, global: null };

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
}

const okText = (outcome: StorageOutcome | undefined): string | null => (outcome && 'ok' in outcome ? outcome.ok : null);

/** Chains one restart after the previous one, whether that worked or not. */
export function reloadLua(tab: Tab, announce: boolean): Promise<void> {
  const restart = () => restartLua(tab, announce);
  const next = (tab.luaLife.ready ?? Promise.resolve()).then(restart, restart);
  tab.luaLife.ready = next;
  return next;
}

async function restartLua(tab: Tab, announce: boolean): Promise<void> {
  const life = tab.luaLife;
  try {
    if (tab.disposed) return;
    const old = tab.lua;
    if (old) {
      tab.lua = null;
      await tab.syncStorage(old).catch(() => {});
      old.dispose();
    }
    const needs = tab.parts.engineSide(tab.engine);
    if (!needs.usesLua()) {
      if (announce) tab.system(SCRIPTS_RELOADED_TEXT);
      return;
    }
    let bridge: LuaBridgeApi | null = null;
    try {
      bridge = tab.parts.luaBridge(
        (ops) => tab.applyLater(ops, newRunContext(true)),
        (dead, message) => tab.luaDied(dead, message),
      );
      tab.lua = bridge;
      const started = await bridge.start(needs.scripts(), tab.store.storageFor(tab.profileId, tab.characterId), tab.engine.allVariables());
      // Disposed meanwhile, or a later restart took over.
      if (tab.disposed || tab.lua !== bridge) {
        bridge.dispose();
        return;
      }
      life.synced = { character: okText(started.loaded?.character), mud: okText(started.loaded?.mud), global: okText(started.loaded?.global) };
      life.ran = true;
      tab.applyLater(started.ops, newRunContext(true));
      if (announce) tab.system(SCRIPTS_RELOADED_TEXT);
    } catch (error) {
      if (tab.lua === bridge) tab.lua = null;
      bridge?.dispose();
      if (!(error instanceof LuaStopped)) {
        tab.system(`Lua couldn't start, so scripts and Lua items won't run here: ${rejectionText(error)}`);
      }
    }
  } finally {
    life.started = true;
  }
}

export function luaDied(tab: Tab, bridge: LuaBridgeApi, message: string): void {
  if (bridge !== tab.lua) return;
  tab.lua = null;
  tab.output?.error(message);
  if (tab.luaLife.died(tab.clock.now())) tab.output?.error(LUA_OFF_TEXT);
  else void tab.reloadLua(false);
}
