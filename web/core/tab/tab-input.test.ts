import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeTransport } from '../../../tests/fixtures/connection-fakes';
import type { AliasItem, KeyItem } from '../automation/items';
import { newRunContext, TRUNCATED_NOTICE } from '../automation/run-context';
import { MASKED_ECHO } from './input-rules';
import { NO_LOGIN_WATCHER } from '../login/login-watcher-api';
import type { LuaOp } from '../lua/lua-bridge-api';
import { quietEngineSide } from '../../../tests/fixtures/quiet-tab-parts';
import { TOO_FAST_TEXT } from './tab-input';
import { settle, tabWorld, type TabWorld } from './tab-test-support';
import { IAC, WILL, OPT_ECHO as ECHO } from '../telnet/telnet-codes';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** The command lines the client sent on a link. */
function sentLines(link: FakeTransport): string[] {
  return new TextDecoder().decode(link.bytes()).split('\r\n').slice(0, -1);
}

function alias(pattern: string, send: string): AliasItem {
  return { id: `alias-${pattern}`, enabled: true, folder: '', pattern, match: 'exact', send, lua: false };
}

/** A tab of "Bob" whose connection is up, and its link. */
async function connectedTab(world: TabWorld = tabWorld(), characterId?: string | null) {
  const { tab, view } = world.open(characterId);
  tab.connect();
  await settle();
  const link = world.link();
  link.open();
  view.lines.length = 0;
  return { ...world, tab, view, link };
}

/** Lets the chained input run and the paced queue drain. */
async function drain(ms = 1000): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

describe('a typed line', () => {
  it.each([
    ['look;north', false, 'look;north', ['look;north'], ['look', 'north']],
    ['a;b', true, '', [], ['a;b']],
    ['password old new', false, MASKED_ECHO, [], ['password old new']],
    ['password old new;look', false, MASKED_ECHO, [], ['password old new', 'look']],
    ['connect Ann hunter2', false, 'connect Ann ********', [], ['connect Ann hunter2']],
    ['create "Ann Lee" hunter2', false, 'create "Ann Lee" ********', [], ['create "Ann Lee" hunter2']],
    ['@password old=new', false, '@password ********', [], ['@password old=new']],
    ['.3n2w;look', false, '.3n2w;look', ['.3n2w;look'], ['n', 'n', 'n', 'w', 'w', 'look']],
  ])('%s (server echo off: %s) echoes %j, is remembered as %j and sends %j', async (text, echoOff, echo, history, sent) => {
    const { tab, view, link } = await connectedTab();
    if (echoOff) link.receive(Uint8Array.of(IAC, WILL, ECHO));
    link.sent.length = 0;
    tab.sendLine(text);
    await drain(2000);
    expect(view.lines.filter((line) => line.kind === 'echo')).toEqual([{ kind: 'echo', text: echo }]);
    expect(tab.history).toEqual(history);
    expect(sentLines(link)).toEqual(sent);
  });

  it.each([
    ['a password at a prompt', 'a;b', true],
    ['a password command', 'connect Ann hunter2', false],
    ['a remembered line', 'say hi', false],
  ])('%s ends stepping through the history, so Up starts again at the newest line', async (_, text, echoOff) => {
    const { tab, link } = await connectedTab();
    tab.remember('look');
    tab.remember('north');
    tab.historyPos = 0;
    if (echoOff) link.receive(Uint8Array.of(IAC, WILL, ECHO));
    tab.sendLine(text);
    await drain();
    expect(tab.historyPos).toBe(tab.history.length);
  });

  it('goes through aliases, and a second line waits for the first', async () => {
    const world = tabWorld();
    world.profile.automation.aliases.push(alias('go', 'open door;north'));
    const { tab, link } = await connectedTab(world);
    tab.sendLine('go');
    tab.sendLine('look');
    await drain();
    expect(sentLines(link)).toEqual(['open door', 'north', 'look']);
  });

  it('that expands to 250 commands sends the first 200, then the notice', async () => {
    const world = tabWorld();
    world.profile.automation.aliases.push(alias('many', Array.from({ length: 250 }, (_, i) => `c${i}`).join(';')));
    const { tab, view, link } = await connectedTab(world);
    tab.sendLine('many');
    await drain(60_000);
    const sent = sentLines(link);
    expect(sent).toHaveLength(200);
    expect(sent.at(-1)).toBe('c199');
    expect(view.of('system')).toEqual([TRUNCATED_NOTICE]);
  });

  it('is refused when blank while the game asks for a name, and does nothing while disconnected', async () => {
    const world = tabWorld({ parts: { login: () => ({ ...NO_LOGIN_WATCHER, expectingName: () => true, loggedIn: () => false }) } });
    const { tab, view, link } = await connectedTab(world);
    tab.sendLine('  ');
    link.end();
    tab.sendLine('look');
    await drain();
    expect(view.of('system')[0]).toBe('Type a character name first (an empty line here would disconnect you).');
    expect(view.of('echo')).toEqual([]);
    expect(sentLines(link)).toEqual([]);
  });

  it('"quit" stops reconnecting', async () => {
    const { tab, link } = await connectedTab();
    tab.sendLine(' QUIT ');
    await drain();
    link.end();
    expect(tab.reconnectAt).toBeNull();
  });
});

describe('unattended sends', () => {
  const sends = (count: number): LuaOp[] => Array.from({ length: count }, (_, i) => ({ op: 'send', text: `s${i}` }));

  it('31 within 2 s: 30 go out with one warning, and the warning comes at most every 10 s', async () => {
    const { tab, view, link } = await connectedTab();
    await tab.applyOps(sends(31), newRunContext(true), 0);
    await drain(3000);
    await tab.applyOps(sends(35), newRunContext(true), 0);
    await drain(8000);
    await tab.applyOps(sends(31), newRunContext(true), 0);
    await drain(30_000);
    expect(sentLines(link)).toHaveLength(90);
    expect(view.of('system')).toEqual([TOO_FAST_TEXT, TOO_FAST_TEXT]);
  });

  it('attended ones are not paced', async () => {
    const { tab, view, link } = await connectedTab();
    await tab.applyOps(sends(40), newRunContext(false), 0);
    await drain(30_000);
    expect(sentLines(link)).toHaveLength(40);
    expect(view.of('system')).toEqual([]);
  });

  it.each([
    ['attended, logged in', false, true, false, true],
    ['unattended, logged in', true, true, false, true],
    ['unattended, not logged in', true, false, false, false],
    ['attended, not logged in', false, false, false, true],
    ['attended, server echo off', false, true, true, false],
  ])('a GMCP text %s goes out: %s', async (_name, unattended, loggedIn, echoOff, sent) => {
    const world = tabWorld({ parts: { login: () => ({ ...NO_LOGIN_WATCHER, loggedIn: () => loggedIn }) } });
    const { tab, link } = await connectedTab(world);
    link.receive(Uint8Array.of(IAC, WILL, 201));
    if (echoOff) link.receive(Uint8Array.of(IAC, WILL, ECHO));
    link.sent.length = 0;
    tab.luaSend('Char.Skills.Get {"group": "magic"}', newRunContext(unattended), true);
    expect(new TextDecoder().decode(link.bytes()).includes('Char.Skills.Get {"group": "magic"}')).toBe(sent);
  });
});

describe('routing between tabs', () => {
  it('"#all say hi" reaches every tab, the sender included, and says where it went', async () => {
    const world = tabWorld();
    const b = await connectedTab(world, null);
    const a = await connectedTab(world);
    a.tab.sendLine('#all say hi');
    await drain();
    expect(sentLines(b.link)).toEqual(['say hi']);
    expect(sentLines(a.link)).toEqual(['say hi']);
    expect(a.view.of('system')).toEqual(['→ all: say hi (Test MUD, Bob).']);
    expect(b.view.lines.filter((line) => line.kind === 'echo')).toEqual([{ kind: 'echo', text: 'say hi', from: 'Bob' }]);
    expect([a.tab.history, b.tab.history]).toEqual([['#all say hi'], ['say hi']]);
  });

  it('a routed line that an alias turns into another route is not sent on', async () => {
    const world = tabWorld();
    world.profile.automation.aliases.push(alias('relay', '#Bob look'));
    const b = await connectedTab(world, null);
    const a = await connectedTab(world);
    a.tab.sendLine('#test relay');
    await drain();
    expect(sentLines(a.link)).toEqual([]);
    expect(sentLines(b.link)).toEqual([]);
    expect(b.view.of('system')).toEqual(['"#Bob look" came out of a command sent here from another tab, so it wasn\'t sent on.']);
  });
});

describe('a bound key', () => {
  const keys: Record<string, KeyItem> = {
    F1: { id: 'k1', enabled: true, folder: '', key: 'F1', send: 'north', lua: false },
    F2: { id: 'k2', enabled: true, folder: '', key: 'F2', send: '  ', lua: false },
    F3: { id: 'k3', enabled: true, folder: '', key: 'F3', send: 'send("x")', lua: true },
  };

  it.each([
    ['F1', true, ['north'], ['north']],
    ['F2', true, [], []],
    ['F3', true, [], []],
    ['F4', false, [], []],
  ])('%s is handled: %s, echoes %j and sends %j, and is never remembered', async (combo, handled, echoes, sent) => {
    const world = tabWorld({ parts: { engineSide: () => ({ ...quietEngineSide, key: (pressed) => keys[pressed] ?? null }) } });
    const { tab, view, link } = await connectedTab(world);
    expect(tab.pressKey(combo)).toBe(handled);
    await drain();
    expect(view.of('echo')).toEqual(echoes);
    expect(sentLines(link)).toEqual(sent);
    expect(tab.history).toEqual([]);
  });

  it('bound to Lua runs in the worker and echoes what it sent', async () => {
    const engineSide = () => ({ ...quietEngineSide, usesLua: () => true, key: (pressed: string) => keys[pressed] ?? null });
    const world = tabWorld({ lua: true, parts: { engineSide } });
    const { tab, view, link } = await connectedTab(world);
    world.bridges[0].answer = () => [{ op: 'send', text: 'x' }];
    expect(tab.pressKey('F3')).toBe(true);
    await drain();
    expect(world.bridges[0].runs).toEqual(['k3 send("x")']);
    expect(view.of('echo')).toEqual(['x']);
    expect(sentLines(link)).toEqual(['x']);
  });
});

describe('Lua ops', () => {
  it('sets variables within their bounds and names Lua errors', async () => {
    const { tab, view, store, profile } = await connectedTab();
    const character = profile.characters[0];
    const saved = vi.spyOn(store, 'varsChanged');
    await tab.applyOps(
      [
        { op: 'setVar', name: 'target', value: 'rat' },
        { op: 'setVar', name: 'x'.repeat(65), value: '1' },
        { op: 'setVar', name: 'big', value: 'y'.repeat(65_537) },
        { op: 'error', message: 'boom', chunk: null, line: 3 },
      ],
      newRunContext(true),
      0,
    );
    expect(character.automation.variables).toEqual({ target: 'rat' });
    expect(saved).toHaveBeenCalledTimes(1);
    expect(view.of('error')).toEqual([
      `The variable name "${'x'.repeat(40)}" is too long to keep (a name can be up to 64 characters).`,
      'The variable "big" is too big to keep (a value can be up to 64 KB, all together 512 KB).',
      'Lua error in a script, line 3: boom',
    ]);
  });

  it.each([
    ['a refused value alone gives the worker the kept variables again', [['big', 'y'.repeat(65_537)]], 1, 0],
    [
      'a refused and a kept value save and push once, through the store',
      [
        ['big', 'y'.repeat(65_537)],
        ['hp', '3'],
      ],
      0,
      1,
    ],
    ['a kept value saves and pushes through the store', [['hp', '3']], 0, 1],
  ])('%s', async (_name, writes: string[][], pushed, saved) => {
    const { tab, store } = await connectedTab();
    const pushes = vi.spyOn(tab, 'pushVars');
    const saves = vi.spyOn(store, 'varsChanged');
    await tab.applyOps(
      writes.map(([name, value]) => ({ op: 'setVar', name, value })),
      newRunContext(true),
      0,
    );
    // The store pushes to every tab when it saves.
    expect([pushes.mock.calls.length, saves.mock.calls.length]).toEqual([pushed + saved, saved]);
  });

  it('shows 500 echo lines of one batch, then one line about the rest', async () => {
    const { tab, view } = await connectedTab();
    const echo: LuaOp = { op: 'echo', segments: [{ text: 'hi', fg: null, bg: null }] };
    await tab.applyOps(
      Array.from({ length: 502 }, () => echo),
      newRunContext(true),
      0,
    );
    expect(view.of('script')).toHaveLength(500);
    expect(view.of('error')).toEqual(['A script printed more than 500 lines at once, so the rest were skipped.']);
  });
});
