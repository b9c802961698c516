import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StorageResult } from '../lua/lua-bridge-api';
import { unreadableStorageText } from './lua-life';
import { STORAGE_TEXT_LIMIT, storageErrorText, storageTooBigText } from './storage-sync';
import { STORAGE_CHECK_MS } from './tab.svelte';
import { LineHandler } from './line-handler';
import type { Tab } from './tab.svelte';
import { settle, tabWorld, type WorldOptions } from './tab-test-support';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const ok = (text: string) => ({ ok: text });

/** A world whose tabs run Lua and handle their lines for real. */
const luaWorld = (options: WorldOptions = {}) =>
  tabWorld({
    lua: true,
    ...options,
    parts: { lines: (tab: Tab) => new LineHandler(tab, { applyLineEffects() {}, wrapRange() {}, replaceRange() {}, insertText() {} }) },
  });

/** A Lua tab of Bob on "Test MUD" whose worker has started. */
async function luaTab() {
  const world = luaWorld();
  world.profile.storage = '{["saved"]=1}';
  const { tab, view } = world.open();
  await settle();
  const bridge = world.bridges[0];
  const serialized = (result: Partial<StorageResult>) => (bridge.serialized = { character: null, mud: null, global: null, ...result });
  return { world, tab, view, bridge, serialized, character: world.profile.characters[0] };
}

describe('handing storage to the store', () => {
  it('saves each changed table once, telling whether the tab still has its character', async () => {
    const { world, tab, serialized, bridge, character } = await luaTab();
    serialized({ character: ok('{["hp"]=3}'), mud: ok('{}'), global: ok('{[1]=true}') });
    await tab.syncStorage();
    expect([character.storage, world.profile.storage, world.store.data.globalStorage]).toEqual(['{["hp"]=3}', '{}', '{[1]=true}']);
    await vi.advanceTimersByTimeAsync(1000);
    const saves = world.host.count('profiles_save');
    await tab.syncStorage();
    await vi.advanceTimersByTimeAsync(1000);
    expect(world.host.count('profiles_save')).toBe(saves);
    world.profile.characters.splice(0);
    await tab.syncStorage();
    expect(bridge.serializeCalls).toEqual([true, true, false]);
  });

  it.each([
    ['exactly 1 MB is saved', STORAGE_TEXT_LIMIT, true],
    ['one character more is not', STORAGE_TEXT_LIMIT + 1, false],
  ])('%s', async (_, length, saved) => {
    const { world, tab, view, serialized } = await luaTab();
    const text = `{["s"]="${'x'.repeat(length - 10)}"}`;
    expect(text).toHaveLength(length);
    serialized({ mud: ok(text) });
    await tab.syncStorage();
    expect(world.profile.storage === text).toBe(saved);
    expect(view.of('error')).toEqual(saved ? [] : [storageTooBigText('mud')]);
  });

  it('shows each refusal once per tab however often the check runs, and saves the other tables', async () => {
    const { world, view, bridge, serialized } = await luaTab();
    serialized({
      character: { error: 'a table inside itself can\u2019t be saved' },
      mud: ok(`{["s"]="${'x'.repeat(STORAGE_TEXT_LIMIT)}"}`),
      global: ok('{["g"]=1}'),
    });
    for (let i = 0; i < 3; i++) {
      bridge.ran = true;
      await vi.advanceTimersByTimeAsync(STORAGE_CHECK_MS);
    }
    expect(bridge.serializeCalls).toHaveLength(3);
    expect(view.of('error')).toEqual([
      storageErrorText('character', 'a table inside itself can\u2019t be saved'),
      storageTooBigText('mud'),
    ]);
    expect([world.profile.storage, world.store.data.globalStorage]).toEqual(['{["saved"]=1}', '{["g"]=1}']);
  });

  it('checks every 30 s only when Lua ran, and syncs on a drop and on closing', async () => {
    const { world, tab, bridge, serialized } = await luaTab();
    serialized({ mud: ok('{}') });
    // The first start counts as a run.
    await vi.advanceTimersByTimeAsync(STORAGE_CHECK_MS);
    await vi.advanceTimersByTimeAsync(STORAGE_CHECK_MS);
    expect(bridge.serializeCalls).toHaveLength(1);
    tab.connect();
    await settle();
    world.link().open();
    world.link().end();
    await settle();
    expect(bridge.serializeCalls).toHaveLength(2);
    tab.dispose();
    await settle();
    expect([bridge.serializeCalls.length, bridge.disposed]).toEqual([3, 1]);
  });

  it('never saves a table whose saved text could not be read, and says so once', async () => {
    const world = luaWorld({ holdLuaStart: true });
    world.profile.storage = '{["broken"';
    const { tab, view } = world.open();
    await settle();
    world.bridges[0].unreadable = ['mud'];
    world.bridges[0].finish();
    await settle();
    world.bridges[0].serialized = { character: ok('{}'), mud: ok('{["visits"]=1}'), global: ok('{}') };
    await tab.syncStorage();
    const restarted = tab.reloadLua(false);
    await settle();
    world.bridges[1].unreadable = ['mud'];
    world.bridges[1].finish();
    await restarted;
    world.bridges[1].serialized = world.bridges[0].serialized;
    await tab.syncStorage();
    expect(world.profile.storage).toBe('{["broken"');
    expect(world.profile.characters[0].storage).toBe('{}');
    expect(view.of('error')).toEqual([unreadableStorageText('mud')]);
  });
});

describe('storage the worker hands over by itself', () => {
  it('is saved at once, so that a worker killed later loses none of it', async () => {
    const { world, tab, bridge, character } = await luaTab();
    bridge.onStorage(bridge, { mud: ok('{["n"]=3}') });
    bridge.onStorage(bridge, { character: ok('{["hp"]=1}'), global: ok('{["g"]=2}') });
    expect([character.storage, world.profile.storage, world.store.data.globalStorage]).toEqual(['{["hp"]=1}', '{["n"]=3}', '{["g"]=2}']);
    expect(tab.luaLife.synced.mud).toBe('{["n"]=3}');
    bridge.die('A script ran too long');
    await settle();
    expect(world.bridges[1].started).toEqual([{ character: '{["hp"]=1}', mud: '{["n"]=3}', global: '{["g"]=2}' }]);
  });

  it('is refused like a sync: over 1 MB, unwritable, unreadable when saved, or from a worker the tab let go', async () => {
    const { world, tab, view, bridge, character } = await luaTab();
    const before = [character.storage, world.store.data.globalStorage];
    bridge.onStorage(bridge, {
      character: { error: 'a table inside itself can\u2019t be saved' },
      mud: ok(`{["s"]="${'x'.repeat(STORAGE_TEXT_LIMIT)}"}`),
    });
    tab.luaLife.unreadable.add('global');
    bridge.onStorage(bridge, { global: ok('{["g"]=1}') });
    const restarted = tab.reloadLua(false);
    await settle();
    await restarted;
    bridge.onStorage(bridge, { mud: ok('{["late"]=1}') });
    expect([character.storage, world.store.data.globalStorage, world.profile.storage]).toEqual([...before, '{["saved"]=1}']);
    expect(view.of('error')).toEqual([
      storageErrorText('character', 'a table inside itself can\u2019t be saved'),
      storageTooBigText('mud'),
    ]);
  });
});

describe('storage another tab saved', () => {
  it('reaches the other tabs of the MUD, which take the worker’s new text as synced', async () => {
    const world = luaWorld();
    const first = world.open();
    const second = world.open(null);
    await settle();
    const [a, b] = world.bridges;
    a.serialized = { character: ok('{}'), mud: ok('{["n"]=1}'), global: null };
    b.replaceAnswer = { replaced: true, storage: { character: null, mud: ok('{["n"]=1}'), global: ok('{}') } };
    await first.tab.syncStorage();
    await settle();
    expect(b.replacements).toEqual([{ name: 'mudStorage', expected: null, literal: '{["n"]=1}' }]);
    expect(second.tab.luaLife.synced.mud).toBe('{["n"]=1}');
    expect(a.replacements).toEqual([]);
    // Unchanged since, the second tab hands nothing back.
    b.serialized = { character: null, mud: ok('{["n"]=1}'), global: null };
    await vi.advanceTimersByTimeAsync(1000);
    const saves = world.host.count('profiles_save');
    await second.tab.syncStorage();
    await vi.advanceTimersByTimeAsync(1000);
    expect(world.host.count('profiles_save')).toBe(saves);
  });

  it('leaves a copy that changed since its last sync as it is', async () => {
    const world = luaWorld();
    const first = world.open();
    const second = world.open(null);
    await settle();
    second.tab.luaLife.synced.mud = '{["mine"]=1}';
    world.bridges[0].serialized = { character: null, mud: ok('{["n"]=1}'), global: null };
    await first.tab.syncStorage();
    await settle();
    expect(world.bridges[1].replacements).toEqual([{ name: 'mudStorage', expected: '{["mine"]=1}', literal: '{["n"]=1}' }]);
    expect(second.tab.luaLife.synced.mud).toBe('{["mine"]=1}');
  });
});
