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
import type { Tab } from './tab.svelte';

const broken = (): never => {
  throw new Error('no canvas');
};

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
  const edited: string[] = [];
  const painter: LinePainter = {
    applyLineEffects: (_line, effects) => void painted.push(effects),
    wrapRange: (line, start, end, colours) => void edited.push(`${String(line)} wrap ${start}-${end} ${colours.fg}/${colours.bg}`),
    replaceRange: (line, start, end, text) => void edited.push(`${String(line)} replace ${start}-${end} ${text}`),
    insertText: (line, at, text) => void edited.push(`${String(line)} insert ${at} ${text}`),
  };
  const parts: Partial<TabParts> = {
    engineSide: (engine) => engine,
    lines: (tab) => new LineHandler(tab, painter),
    screens: () => ({ preload() {}, coming: record('screen'), hold: () => false, releaseHeld() {}, rest() {}, drop() {} }),
    backdrop: () => ({
      backgroundsHere: false,
      background: (name, value) => void seen.push(`backdrop ${name} ${JSON.stringify(value)}`),
      refreshBackground() {},
      quit() {},
      dropBackground() {},
    }),
    map: () => ({ mapIn: record('map'), refresh() {} }),
    meter: () => ({ meterIn: record('meter'), select() {}, refresh() {} }),
    sound: {
      reset() {},
      play: (request) => void played.push(request),
      gmcp: (pkg, value) => {
        seen.push(`media ${pkg} ${JSON.stringify(value)}`);
        return pkg.startsWith('Client.Media');
      },
      lua() {},
      dispose() {},
    },
  };
  return { seen, played, painted, edited, parts };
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

  it.each<[string, string, (tab: Tab) => void, string[]]>([
    ['the login watcher', 'Char.Vitals', (tab) => (tab.login.markLoggedIn = broken), ['media Char.Vitals {"room":1}']],
    [
      'the backdrop',
      'Dovetide.Background.Room',
      (tab) => (tab.backdrop.background = broken),
      ['media Dovetide.Background.Room {"room":1}'],
    ],
    ['the media player', 'Client.Media.Stop', (tab) => (tab.parts.sound.gmcp = broken), []],
  ])('a failing part (%s) stops only itself: the parts after it, Lua last, still get %s', async (_part, pkg, breakPart, reached) => {
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { tab, seen, bridges } = await connected({ aliases: [{ pattern: 'x', send: 'send(1)', lua: true }] }, { world: { lua: true } });
    breakPart(tab);
    tab.gmcp(pkg, { room: 1 });
    expect(seen).toEqual(reached);
    expect(bridges[0].gmcps).toEqual([`${pkg} {"room":1}`]);
    expect(failed).toHaveBeenCalledOnce();
    failed.mockRestore();
  });

  it('hands each part its own copy, on which "__proto__" is a plain member', async () => {
    const { tab, seen } = await connected({}, { game: true });
    const value = JSON.parse('{"__proto__": {"polluted": true}, "list": [{"a": 1}]}') as JsonValue;
    const taken: JsonValue[] = [];
    tab.screenSide.coming = (copy) => void taken.push(copy);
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

  it('keeps exactly the newest 2000 through many thousand words, a word seen again among them', async () => {
    const { tab } = await connected();
    tab.onLine(null, 'wordkept');
    for (let i = 0; i < 5000; i++) {
      tab.onLine(null, `word${i}`);
      if (i % 1000 === 0) tab.onLine(null, 'wordkept');
    }
    // Newest first: word4999 down to word4001, then wordkept (seen again after word4000), then word4000 to word3001.
    expect(tab.completions('wordk')).toEqual(['wordkept']);
    expect(tab.completions('word4')).toHaveLength(1000);
    expect(tab.completions('word3')).toHaveLength(999);
    expect(tab.completions('word300')).toEqual([
      'word3009',
      'word3008',
      'word3007',
      'word3006',
      'word3005',
      'word3004',
      'word3003',
      'word3002',
      'word3001',
    ]);
  });
});

describe('Lua in the line handling', () => {
  const BOB = "Bob tells you 'hi'";
  const redBob = { id: 'red', pattern: 'Bob tells', send: 'selectString("Bob",1) fg("light_red") replace("BOB")', lua: true };
  const lua = { world: { lua: true } };

  it('defers a line with Lua actions, applies its edits, releases it and then applies its ops', async () => {
    const { tab, view, link, bridges, edited } = await connected(
      { actions: [redBob, { pattern: "'hi'", substitute: "'HI'" }, { pattern: 'tells', send: 'nod' }] },
      lua,
    );
    const bridge = bridges[0];
    bridge.answerLine = async () => ({
      ops: [{ op: 'send', text: 'wave' }],
      line: {
        gag: false,
        edits: [
          { type: 'fg', start: 0, end: 3, color: 'var(--ansi-9)' },
          { type: 'replace', start: 0, end: 3, text: 'BOB' },
          { type: 'bg', start: 4, end: 9, color: '#abc' },
          { type: 'replace', start: 3, end: 3, text: '!' },
        ],
      },
    });
    expect(tab.onLine('line-1', BOB)).toBe('defer');
    expect(bridge.lines).toEqual([{ line: BOB, text: "Bob tells you 'HI'", chunks: ['red'] }]);
    await settle();
    expect(edited).toEqual(['line-1 wrap 0-3 var(--ansi-9)/', 'line-1 replace 0-3 BOB', 'line-1 wrap 4-9 /#aabbcc', 'line-1 insert 3 !']);
    expect(view.resolved).toEqual([{ line: 'line-1', drop: false }]);
    expect(sentLines(link)).toEqual(['nod', 'wave']);
  });

  it.each<[string, boolean, boolean | 'fail', boolean]>([
    ['the reply gags it', false, true, true],
    ["automation's gag holds whatever the reply says", true, false, true],
    ["a failed reply releases it with automation's gag", true, 'fail', true],
    ['a failed reply keeps an ungagged line', false, 'fail', false],
  ])('%s', async (_name, gag, reply, dropped) => {
    const { tab, view, bridges, edited } = await connected({ actions: [redBob, { pattern: 'Bob', gag }] }, lua);
    bridges[0].answerLine = async () => {
      if (reply === 'fail') throw new Error('Lua was stopped');
      return { ops: [], line: { gag: reply, edits: [{ type: 'replace', start: 0, end: 3, text: 'BOB' }] } };
    };
    expect(tab.onLine('line', BOB)).toBe('defer');
    await settle();
    expect(view.resolved).toEqual([{ line: 'line', drop: dropped }]);
    expect(edited).toHaveLength(reply === 'fail' ? 0 : 1);
  });

  it("answers automation's gag at once while Lua is not alive, or when the Lua action is looping", async () => {
    const { tab, view } = await connected({ actions: [redBob] }, lua);
    for (let i = 0; i < ACTION_REPEAT_LIMIT; i++) expect(tab.onLine(null, BOB)).toBe('defer');
    expect(tab.onLine(null, BOB)).toBe(false);
    expect(view.of('system')).toEqual([loopingActionText('Bob tells')]);
    const { tab: other, bridges: theirs } = await connected({ actions: [redBob] }, lua);
    theirs[0].alive = false;
    expect(other.onLine(null, BOB)).toBe(false);
  });

  it("hands GMCP to Lua last and only while it is alive; another game's map never reaches it", async () => {
    const { tab, seen, bridges } = await connected({ aliases: [{ pattern: 'x', send: 'send(1)', lua: true }] }, lua);
    const bridge = bridges[0];
    tab.parts.sound.gmcp = (pkg) => {
      seen.push(`media ${pkg} before Lua had ${bridge.gmcps.length}`);
      return false;
    };
    tab.gmcp('Char.Vitals', { hp: 10 });
    tab.gmcp('Dovetide.Map', { room: 1 });
    tab.gmcp('Dovetide.Background.Sky', { sky: 'dusk' });
    bridge.alive = false;
    tab.gmcp('Char.Status', { level: 2 });
    expect(bridge.gmcps).toEqual(['Char.Vitals {"hp":10}', 'Dovetide.Background.Sky {"sky":"dusk"}']);
    expect(seen).toEqual([
      'media Char.Vitals before Lua had 0',
      'backdrop Sky {"sky":"dusk"}',
      'media Dovetide.Background.Sky before Lua had 1',
      'media Char.Status before Lua had 2',
    ]);
  });

  it('runs a Lua timer in the worker and applies its ops; variables reach the worker on every change', async () => {
    const { tab, link, bridges, store, profile } = await connected(
      { timers: [{ id: 'lt', seconds: 1, send: 'send("tick")', lua: true }], variables: { hp: '10' } },
      lua,
    );
    const bridge = bridges[0];
    bridge.answer = () => [{ op: 'send', text: 'tick' }];
    await vi.advanceTimersByTimeAsync(1000);
    expect(bridge.runs).toEqual(['lt send("tick")']);
    expect(sentLines(link)).toEqual(['tick']);
    bridge.vars.length = 0;
    profile.automation.variables.hp = '9';
    store.varsChanged();
    expect(bridge.vars).toEqual([{ hp: '9' }]);
    tab.dispose();
  });

  it('raises sysConnectionEvent, then qmLoginEvent when the login already counts as done', async () => {
    const { bridges } = await connected({ aliases: [{ pattern: 'x', send: 'send(1)', lua: true }] }, lua);
    expect(bridges[0].events).toEqual(['sysConnectionEvent', 'qmLoginEvent']);
  });

  it('raises qmPromptEvent once per prompt, and sysDisconnectionEvent when the game drops the line', async () => {
    const { bridges, link } = await connected({ aliases: [{ pattern: 'x', send: 'send(1)', lua: true }] }, lua);
    const events = bridges[0].events;
    events.length = 0;
    const goAhead = [0xff, 0xf9];
    link.receive(Uint8Array.from([...new TextEncoder().encode('<100hp> '), ...goAhead]));
    link.receive(new TextEncoder().encode('A line with no prompt.\r\n'));
    link.receive(Uint8Array.from([...new TextEncoder().encode('<99hp> '), ...goAhead]));
    await settle();
    expect(events).toEqual(['qmPromptEvent', 'qmPromptEvent']);
    link.end();
    await settle();
    expect(events).toEqual(['qmPromptEvent', 'qmPromptEvent', 'sysDisconnectionEvent']);
  });
});
