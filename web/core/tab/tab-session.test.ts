import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BUILTIN_PROFILE_ID, newCharacter, type ProfileConnection } from '../profiles/profiles';
import { LUA_OFF_TEXT, SCRIPTS_RELOADED_TEXT, unreadableStorageText } from './lua-life';
import { NO_LOGIN_WATCHER, type LoginWatcherFactory } from '../login/login-watcher-api';
import { LuaStopped } from '../lua/lua-bridge-api';
import { quietEngineSide } from '../../../tests/fixtures/quiet-tab-parts';
import type { Tab } from './tab.svelte';
import { GAME_PASSWORD_TEXT } from './tab-connection';
import { gameText, gmcpSent, RecordingView, settle, tabWorld } from './tab-test-support';
import { IAC, WILL, WONT, OPT_GMCP as GMCP, OPT_ECHO as ECHO } from '../telnet/telnet-codes';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('connecting', () => {
  it('waits for the first Lua start, and does nothing before the view is attached', async () => {
    const world = tabWorld();
    const tab = world.store.open(world.profile.id, null) as Tab;
    tab.connect();
    await settle();
    expect(world.transports).toHaveLength(0);
    tab.attach(new RecordingView());
    tab.connect();
    expect(world.transports).toHaveLength(0);
    await settle();
    expect(world.transports).toHaveLength(1);
    expect(tab.status).toBe('connecting');
  });

  it('shows coloured game text, marks an inactive tab unread and follows the server’s echo', async () => {
    const world = tabWorld();
    const { tab, view } = world.open();
    world.open(null);
    tab.connect();
    await settle();
    world.link().open();
    world.link().receive(gameText('\x1b[31mRed\x1b[0m text\r\n'));
    expect(view.of('mud')).toEqual(['Red text\n']);
    expect(tab.unread).toBe(true);
    world.link().receive(Uint8Array.of(IAC, WILL, ECHO));
    expect([tab.hidden, tab.secret]).toEqual([true, true]);
    world.link().receive(Uint8Array.of(IAC, WONT, ECHO));
    expect([tab.hidden, tab.secret]).toEqual([false, false]);
  });

  it.each([
    ['the built-in game', BUILTIN_PROFILE_ID, 254, ['Dovetide.Map 1', 'Dovetide.Combat 1'], true],
    ['another MUD', 'test', 1000, [], false],
  ])('to %s: line limit, optional packages and the clock message', async (_name, which, limit, packages, clock) => {
    const world = tabWorld();
    world.store.data.settings.mapOpen = true;
    world.store.data.settings.meter = true;
    const { tab } = world.open(null, which === 'test' ? world.profile.id : which);
    tab.connect();
    await settle();
    world.link().open();
    world.link().receive(Uint8Array.of(IAC, WILL, GMCP));
    const sent = gmcpSent(world.link().bytes());
    const supports = JSON.parse(sent.find((message) => message.startsWith('Core.Supports.Set '))!.slice(18)) as string[];
    expect(supports.filter((entry) => entry.startsWith('Dovetide.') && entry !== 'Dovetide.Screen 2')).toEqual(packages);
    expect(sent.some((message) => message.startsWith('Dovetide.Clock {"offset":'))).toBe(clock);
    expect([tab.mapListed, tab.meterListed]).toEqual([clock, clock]);
    world.link().sent.length = 0;
    expect(tab.session!.sendLine('x'.repeat(2000))).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(world.link().bytes().length).toBe(limit + 2);
  });

  it('gives the login watcher the character, unless its saved password was rejected', async () => {
    const seen: (string | null)[] = [];
    const login: LoginWatcherFactory = (_patterns, character) => {
      seen.push(character?.name ?? null);
      return NO_LOGIN_WATCHER;
    };
    const world = tabWorld({ parts: { login } });
    const { tab } = world.open();
    tab.connect();
    await settle();
    world.link().end();
    world.profile.characters[0].passwordRejected = true;
    tab.connect();
    expect(seen).toEqual(['Bob', null]);
  });
});

describe("the built-in game's saved password", () => {
  it.each<[string, ProfileConnection, boolean]>([
    ['the game over an encrypted WebSocket', { kind: 'websocket', url: 'wss://dovetide.example/ws' }, true],
    ['the game over TLS', { kind: 'telnet', host: 'play.dovetide.example', port: 4000, tls: true }, true],
    ['the game over plain telnet', { kind: 'telnet', host: 'dovetide.example', port: 4000, tls: false }, false],
    ['another server over TLS', { kind: 'telnet', host: 'elsewhere.example', port: 4000, tls: true }, false],
  ])('goes to %s: %s', async (_name, connection, handed) => {
    const world = tabWorld();
    const game = world.store.data.profiles.find((profile) => profile.id === BUILTIN_PROFILE_ID)!;
    game.connection = connection;
    game.characters.push(newCharacter('Ann', false));
    world.host.handlers.set('secret_get', () => 'sesame');
    const { tab, view } = world.open(game.characters[0].id, BUILTIN_PROFILE_ID);
    expect(await tab.savedPassword()).toBe(handed ? 'sesame' : null);
    expect(world.host.count('secret_get')).toBe(handed ? 1 : 0);
    expect(view.of('system').includes(GAME_PASSWORD_TEXT)).toBe(!handed);
  });

  it('is none for a tab without a character', async () => {
    const world = tabWorld();
    const { tab } = world.open(null);
    expect(await tab.savedPassword()).toBeNull();
  });
});

describe('Lua life', () => {
  it('restarts a worker that dies, and stays off after the third death within a minute', async () => {
    const world = tabWorld({ lua: true });
    const { tab, view } = world.open();
    await settle();
    world.bridges[0].die('Lua hit an internal error (boom).');
    await settle();
    expect(world.bridges).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(30_000);
    world.bridges[1].die('second');
    await settle();
    world.bridges[2].die('third');
    await settle();
    expect(world.bridges).toHaveLength(3);
    expect(tab.lua).toBeNull();
    expect(view.of('error')).toEqual(['Lua hit an internal error (boom).', 'second', 'third', LUA_OFF_TEXT]);
    tab.ensureLua();
    await settle();
    expect(world.bridges).toHaveLength(3);
  });

  it('names a storage table whose saved text could not be read once per tab, and remembers it for each start', async () => {
    const world = tabWorld({ lua: true, holdLuaStart: true });
    const { tab, view } = world.open();
    await settle();
    world.bridges[0].unreadable = ['mud', 'global'];
    world.bridges[0].finish();
    await settle();
    expect(view.of('error')).toEqual([
      "mudStorage couldn't be read, so it's kept as saved and won't be overwritten.",
      unreadableStorageText('global'),
    ]);
    const reloaded = tab.reloadLua(false);
    await settle();
    world.bridges[1].unreadable = ['mud'];
    world.bridges[1].finish();
    await reloaded;
    expect(view.of('error')).toHaveLength(2);
    expect([...tab.luaLife.unreadable]).toEqual(['mud']);
  });

  it('counts only deaths within the last minute', async () => {
    const world = tabWorld({ lua: true });
    world.open();
    await settle();
    for (let i = 0; i < 3; i++) {
      world.bridges[i].die('died');
      await vi.advanceTimersByTimeAsync(31_000);
    }
    expect(world.bridges).toHaveLength(4);
  });

  it('ignores the death of a bridge a restart replaced', async () => {
    const world = tabWorld({ lua: true });
    const { tab, view } = world.open();
    await settle();
    await tab.reloadLua(true);
    world.bridges[0].die('old');
    await settle();
    expect(world.bridges).toHaveLength(2);
    expect(world.bridges[0].disposed).toBe(1);
    expect(view.of('system')).toEqual([SCRIPTS_RELOADED_TEXT]);
    expect(view.of('error')).toEqual([]);
  });

  it('disposes a bridge whose start completes after the tab was disposed, and never connects', async () => {
    const world = tabWorld({ lua: true, holdLuaStart: true });
    const { tab, view } = world.open();
    tab.connect();
    await settle();
    tab.dispose();
    world.bridges[0].finish([{ op: 'send', text: 'look' }]);
    await settle();
    expect(world.bridges[0].disposed).toBeGreaterThan(0);
    expect(tab.lua).toBeNull();
    expect(world.transports).toHaveLength(0);
    expect(view.lines).toEqual([]);
  });

  it('shows a start failure once, but nothing for the bridge’s own stop', async () => {
    const failing = (error: Error) =>
      tabWorld({
        parts: {
          engineSide: () => ({ ...quietEngineSide, usesLua: () => true }),
          luaBridge: () => ({
            alive: false,
            start: () => Promise.reject(error),
            run: async () => [],
            actions: async () => ({ ops: [], line: { gag: false, edits: [] } }),
            event: async () => [],
            gmcp: async () => [],
            setVars: async () => {},
            serialize: async () => null,
            replaceStorage: async () => ({ replaced: false, storage: null }),
            check: async () => null,
            takeRan: () => false,
            dispose() {},
          }),
        },
      });
    const broken = failing(new Error('no worker')).open();
    const stopped = failing(new LuaStopped()).open();
    await settle();
    expect(broken.view.of('system')).toEqual(["Lua couldn't start, so scripts and Lua items won't run here: no worker"]);
    expect(stopped.view.lines).toEqual([]);
    expect([broken.tab.luaLife.started, broken.tab.lua]).toEqual([true, null]);
  });
});
