import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeTransport } from '../../../tests/fixtures/connection-fakes';
import type { LineEffects } from '../automation/line-effects';
import type { LinePainter } from '../automation/line-painter';
import { normalizeAutomation } from '../automation/normalize';
import type { JsonValue } from '../connection/connection-types';
import { builtInProfile } from '../profiles/profiles';
import type { SoundRequest } from '../sound/sound-request';
import { ACTION_REPEAT_LIMIT, LineHandler, loopingActionText } from './line-handler';
import { ACTIONS_TOO_FAST_TEXT, UNATTENDED_SEND_LIMIT } from './tab-input';
import { settle, tabWorld, type WorldOptions } from './tab-test-support';
import type { TabParts } from './parts';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function sentLines(link: FakeTransport): string[] {
  return new TextDecoder().decode(link.bytes()).split('\r\n').slice(0, -1);
}

/** What reached the parts a tab hands GMCP messages and sounds to. */
function recordingParts() {
  const seen: string[] = [];
  const played: SoundRequest[] = [];
  const painted: LineEffects[] = [];
  const record = (what: string) => (value: JsonValue) => void seen.push(`${what} ${JSON.stringify(value)}`);
  const painter: LinePainter = {
    applyLineEffects: (_line, effects) => void painted.push(effects),
    wrapRange() {},
    replaceRange() {},
  };
  const parts: Partial<TabParts> = {
    engineSide: (engine) => engine,
    lines: (tab) => new LineHandler(tab, painter),
    screens: { preload() {}, coming: record('screen'), hold: () => false, releaseHeld() {}, rest() {}, drop() {} },
    backdrop: {
      here: () => false,
      message: (name, value) => void seen.push(`backdrop ${name} ${JSON.stringify(value)}`),
      refresh() {},
      quit() {},
      drop() {},
    },
    map: () => ({ mapIn: record('map'), refresh() {} }),
    meter: () => ({ meterIn: record('meter'), select() {}, refresh() {} }),
    sound: {
      reset() {},
      play: (request) => void played.push(request),
      gmcp: (pkg, value) => void seen.push(`media ${pkg} ${JSON.stringify(value)}`),
      lua() {},
      dispose() {},
    },
  };
  return { seen, played, painted, parts };
}

/** A connected tab of "Bob" (or of the built-in game) whose profile automation is `automation`. */
async function connected(automation: unknown = {}, options: { game?: boolean; world?: WorldOptions } = {}) {
  const recorded = recordingParts();
  const world = tabWorld({ ...options.world, parts: { ...recorded.parts, ...options.world?.parts } });
  // The built-in game's profile, over the test's own link.
  const profile = options.game ? { ...builtInProfile(), connection: world.profile.connection } : world.profile;
  if (options.game) world.store.data.profiles.push(profile);
  profile.automation = normalizeAutomation(automation);
  const { tab, view } = options.game ? world.open(null, profile.id) : world.open();
  tab.connect();
  await settle();
  const link = world.link();
  link.open();
  await settle();
  view.lines.length = 0;
  return { ...world, ...recorded, profile, tab, view, link };
}

describe('action sends', () => {
  it('switches off an action that fires a 16th time within 2 s, with one line, and saves it', async () => {
    const { tab, view, link, profile, host } = await connected({ actions: [{ id: 'flee', pattern: 'attacks you', send: 'flee' }] });
    for (let i = 0; i <= ACTION_REPEAT_LIMIT; i++) {
      tab.onLine(null, 'The orc attacks you!');
      await vi.advanceTimersByTimeAsync(50);
    }
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sentLines(link)).toEqual(Array(ACTION_REPEAT_LIMIT).fill('flee'));
    expect(view.of('system')).toEqual([loopingActionText('attacks you')]);
    expect(profile.automation.actions[0].enabled).toBe(false);
    const saved = host.files.profiles as { profiles: { id: string; automation: { actions: { enabled: boolean }[] } }[] };
    expect(saved.profiles.find((p) => p.id === profile.id)?.automation.actions[0].enabled).toBe(false);
  });

  it('lets an action fire again once its firings are 2 s apart', async () => {
    const { tab, link } = await connected({ actions: [{ pattern: 'tick', send: 'tock' }] });
    for (let i = 0; i < 40; i++) {
      tab.onLine(null, 'tick');
      await vi.advanceTimersByTimeAsync(200);
    }
    await vi.advanceTimersByTimeAsync(12_000);
    expect(sentLines(link)).toHaveLength(40);
  });

  it.each<[number, number, string[]]>([
    [UNATTENDED_SEND_LIMIT - 3, 5, []],
    [UNATTENDED_SEND_LIMIT - 5, 5, ['a', 'b', 'c', 'd', 'e']],
  ])('with %i unattended sends in the window, an action of %i commands sends %j', async (earlier, _count, expected) => {
    const { tab, view, link } = await connected({ actions: [{ pattern: 'go', send: 'a;b;c;d;e' }] });
    tab.input.actionSends = Array(earlier).fill(tab.clock.now());
    tab.onLine(null, 'go');
    tab.onLine(null, 'go');
    await vi.advanceTimersByTimeAsync(5000);
    expect(sentLines(link).slice(0, 5)).toEqual(expected);
    expect(view.of('system')).toEqual([ACTIONS_TOO_FAST_TEXT]);
  });

  it('gags, paints and plays what matching actions and highlights ask for', async () => {
    const { tab, played, painted } = await connected({
      actions: [
        { pattern: 'bell', gag: true, sound: { file: 'bell.ogg', channel: 'effects', volume: 40 } },
        { pattern: 'bell', sound: { file: 'wind.ogg', channel: 'ambience', volume: 100 } },
      ],
      highlights: [{ pattern: 'rings', fg: '#ff0000' }],
    });
    expect(tab.onLine(null, 'A bell rings.')).toBe(true);
    expect(tab.onLine(null, 'Quiet.')).toBe(false);
    expect(played).toEqual([
      { channel: 'effects', name: 'bell.ogg', volume: 0.4, loops: 1 },
      { channel: 'ambience', name: 'wind.ogg', volume: 1, loops: -1 },
    ]);
    expect(painted.map((effects) => effects.highlights)).toEqual([[{ start: 7, end: 12, fg: '#ff0000', bg: '' }]]);
  });
});

describe('timers', () => {
  const timers = [
    { id: 'fast', seconds: 1, send: 'one' },
    { id: 'slow', seconds: 3, send: 'three' },
  ];

  it('sends each live timer at its period while connected, and stops on disconnect', async () => {
    const { tab, link } = await connected({ timers });
    await vi.advanceTimersByTimeAsync(3000);
    expect(sentLines(link).sort()).toEqual(['one', 'one', 'one', 'three']);
    tab.disconnect();
    link.sent.length = 0;
    await vi.advanceTimersByTimeAsync(5000);
    expect(link.sent).toEqual([]);
  });

  it('restarts only a timer whose period changed, and fires nothing for a deleted one', async () => {
    const { tab, link, profile, store } = await connected({ timers });
    await vi.advanceTimersByTimeAsync(2500);
    profile.automation.timers[0].seconds = 2;
    store.automationChanged();
    await vi.advanceTimersByTimeAsync(500);
    // "three" kept its schedule (due at 3 s); "one" restarted at 2.5 s with 2 s.
    expect(sentLines(link)).toEqual(['one', 'one', 'three']);
    await vi.advanceTimersByTimeAsync(1500);
    expect(sentLines(link).slice(3)).toEqual(['one']);
    profile.automation.timers.splice(1, 1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(sentLines(link).filter((line) => line === 'three')).toHaveLength(1);
    tab.dispose();
  });
});

describe('GMCP dispatch', () => {
  it.each<[string, boolean, string[], boolean]>([
    ['Dovetide.Map', false, [], false],
    ['Dovetide.Map', true, ['map {"room":1}'], false],
    ['Dovetide.Combat', true, ['meter {"room":1}'], false],
    ['Dovetide.Screen', false, ['media Dovetide.Screen {"room":1}'], false],
    ['Dovetide.Screen', true, ['screen {"room":1}', 'media Dovetide.Screen {"room":1}'], false],
    ['Dovetide.Background.Sky', false, ['backdrop Sky {"room":1}', 'media Dovetide.Background.Sky {"room":1}'], false],
    ['dovetide.map', true, ['media dovetide.map {"room":1}'], false],
    ['Char.Vitals', false, ['media Char.Vitals {"room":1}'], true],
  ])('%s (built-in game: %j) reaches %j; marks the login done: %j', async (pkg, game, reached, loggedIn) => {
    let marked = false;
    const watcher = { ...(await import('../login/login-watcher-api')).NO_LOGIN_WATCHER, markLoggedIn: () => void (marked = true) };
    const { tab, seen } = await connected({}, { game, world: { parts: { login: () => watcher } } });
    tab.gmcp(pkg, { room: 1 });
    expect(seen).toEqual(reached);
    expect(marked).toBe(loggedIn);
  });

  it('hands each part its own copy, on which "__proto__" is a plain member', async () => {
    const { tab, seen } = await connected({}, { game: true });
    const value = JSON.parse('{"__proto__": {"polluted": true}, "list": [{"a": 1}]}') as JsonValue;
    const taken: JsonValue[] = [];
    tab.parts.screens.coming = (copy) => void taken.push(copy);
    tab.gmcp('Dovetide.Screen', value);
    expect(taken[0]).not.toBe(value);
    expect(Object.getPrototypeOf(taken[0])).toBeNull();
    expect(Object.keys(taken[0] as object)).toEqual(['__proto__', 'list']);
    expect(({} as { polluted?: boolean }).polluted).toBeUndefined();
    expect(seen).toEqual(['media Dovetide.Screen {"__proto__":{"polluted":true},"list":[{"a":1}]}']);
  });
});

describe('completions', () => {
  it.each<[string, string[], string[], string[]]>([
    ['sw', ['A sword lies here.', 'A Sword and a swamp.'], [], ['swamp', 'Sword']],
    ['sw', ['A Sword.'], ['swim north', 'look sword'], ['Sword', 'swim']],
    ['', ['A Sword.'], [], []],
    ['sword', ['A Sword.'], [], []],
    ['ca', ["can't stop", 'cat-like 42'], [], ['cat-like', "can't"]],
    ['no', ['no ox'], [], []],
  ])('%j after lines %j and history %j gives %j', async (prefix, lines, history, expected) => {
    const { tab } = await connected();
    tab.history.push(...history);
    for (const line of lines) tab.onLine(null, line);
    expect(tab.completions(prefix)).toEqual(expected);
  });

  it('keeps the newest 2000 words', async () => {
    const { tab } = await connected();
    for (let i = 0; i < 2001; i++) tab.onLine(null, `word${i}`);
    expect(tab.completions('word0')).toEqual([]);
    expect(tab.completions('word1')).toHaveLength(1110);
  });
});
