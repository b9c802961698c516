import { beforeEach, describe, expect, it, vi } from 'vitest';
import { BROKEN_BANNERS, bannerAnsi, toAnsi } from '../../../tests/fixtures/login-banners';
import { FakeClock } from '../../../tests/fixtures/connection-fakes';
import { RecordingView } from '../tab/tab-test-support';
import type { JsonValue } from '../connection/connection-types';
import { AnsiParser } from '../text/ansi-parser';
import { runsText, type StyledRun } from '../text/styles';
import { GAME_NEWS_LINE, SCREEN_HOLD_MS } from './login-screen-kinds';
import type { LoginScreenHandle, LoginScreensModule, ScreenRows } from './login-screen-types';
import { ModuleOnce } from './module-once';
import { HELD_TEXT_LIMIT, TabScreens, type ScreenHost } from './tab-screens';

const PROMPT = 'By what name do you wish to be known? ';
const PROMPT_AT = 1000;

/** The game's text as the connection hands it over: runs and their text. */
function wire(text: string): [StyledRun[], string] {
  const runs = new AnsiParser().feed(text);
  return [runs, runsText(runs)];
}

/** A screens module that records what it is asked and what its screens are told. */
class FakeModule implements LoginScreensModule {
  readonly calls: string[] = [];
  made: { name: string; narrow: boolean; rows: ScreenRows; still: boolean } | null = null;
  credits: readonly string[] = [];
  has = (name: string, narrow: boolean) => narrow || name !== 'lucent';
  make: () => 'screen' | 'null' | 'throw' = () => 'screen';

  hasScreen(name: string, narrow: boolean): boolean {
    return this.has(name, narrow);
  }

  makeScreen(name: string, narrow: boolean, rows: ScreenRows, still: boolean): LoginScreenHandle | null {
    this.made = { name, narrow, rows, still };
    const how = this.make();
    if (how === 'throw') throw new Error('no canvas');
    return how === 'null' ? null : this.handle(`${name}${narrow ? ' narrow' : ''}`);
  }

  mountLoginScreen(still: boolean, credits: readonly string[]): LoginScreenHandle {
    this.made = null;
    this.credits = credits;
    this.calls.push(`mount ${still}`);
    return this.handle('lamplight wide');
  }

  private handle(el: string): LoginScreenHandle {
    const calls = this.calls;
    return {
      el,
      promptAt: PROMPT_AT,
      start: () => void calls.push(`start ${el}`),
      view: {
        stop: () => void calls.push(`stop ${el}`),
        retire: () => void calls.push(`retire ${el}`),
        joinPrompt: (prompt) => void calls.push(`join ${(prompt as { text: string }).text}`),
      },
    };
  }
}

interface World {
  screens: TabScreens;
  view: RecordingView;
  clock: FakeClock;
  module: FakeModule;
  host: {
    store: { animatedLogin: boolean; darkTheme: boolean };
    login: { watching(): boolean; loggedIn(): boolean };
    output: RecordingView | null;
  };
  loads: number;
  /** The next imports fail. */
  failLoads: boolean;
  still: boolean;
  /** Feeds game text the way the tab does: held, or else written. */
  receive(text: string): void;
  /** A "Dovetide.Screen" message; the staging records start after it (it ends any earlier stage). */
  announce(value: JsonValue): void;
}

function world(): World {
  const view = new RecordingView();
  const clock = new FakeClock();
  const module = new FakeModule();
  const w = {
    view,
    clock,
    module,
    host: { store: { animatedLogin: true, darkTheme: true }, login: { watching: () => true, loggedIn: () => false }, output: view },
    loads: 0,
    failLoads: false,
    still: false,
  } as World;
  const screens = new ModuleOnce<LoginScreensModule>(async () => {
    w.loads += 1;
    if (w.failLoads) throw new Error('chunk missing');
    return module;
  });
  w.screens = new TabScreens(w.host as ScreenHost, { screens, clock, reducedMotion: () => w.still });
  w.receive = (text) => {
    const [runs, plain] = wire(text);
    if (!w.screens.hold(runs, plain)) view.write(runs);
  };
  w.announce = (value) => {
    w.screens.coming(value);
    view.staged.length = 0;
  };
  return w;
}

/** Promise callbacks (the module's load) run. */
const settle = () => new Promise((done) => setTimeout(done, 0));

const mud = (w: World) => w.view.of('mud');

describe('a shown screen', () => {
  let w: World;
  beforeEach(() => {
    w = world();
  });

  it('takes the banner out of the shown text, stages the screen and joins the prompt at its time', async () => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true));
    expect(mud(w)).toEqual([]);
    w.receive(PROMPT);
    await settle();
    expect(w.view.staged).toEqual(['logOnly', 'block blood narrow', 'stageBegin blood narrow', 'introPrompt waiting', `onStage ${PROMPT}`]);
    expect(w.view.logged).toEqual([wire(bannerAnsi('blood', true))[1]]);
    expect(mud(w)).toEqual([PROMPT]);
    expect(w.module.calls).toEqual(['start blood narrow', `join ${PROMPT}`]);
    expect(w.module.made).toMatchObject({ name: 'blood', narrow: true, still: false });
    expect(w.module.made?.rows.kinds.slice(9, 11)).toEqual(['banner', 'live']);
    w.clock.advance(PROMPT_AT - 1);
    expect(w.view.staged).not.toContain(`promptRevealed ${PROMPT}`);
    w.clock.advance(1);
    expect(w.view.staged.at(-1)).toBe(`promptRevealed ${PROMPT}`);
  });

  it('finds a prompt split over two pieces, and writes what follows it behind it', async () => {
    w.announce({ name: 'golden', narrow: true });
    w.receive(bannerAnsi('golden', true) + PROMPT.slice(0, 20));
    w.receive(`${PROMPT.slice(20)}`);
    await settle();
    expect(w.view.staged[0]).toBe('logOnly');
    expect(mud(w)).toEqual([PROMPT]);
  });

  it('is shown still under reduced motion: the prompt is not held back', async () => {
    w.still = true;
    w.announce({ name: 'wild', narrow: true });
    w.receive(bannerAnsi('wild', true) + PROMPT);
    await settle();
    expect(w.module.made?.still).toBe(true);
    expect(w.view.staged).toContain('introPrompt still');
    expect(w.clock.waiting).toBe(0);
  });

  it('does not take the stage in a light theme', async () => {
    w.host.store.darkTheme = false;
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    expect(w.view.staged).toEqual(['logOnly', 'block blood narrow', 'introPrompt waiting', `onStage ${PROMPT}`]);
  });

  it('counts narrow given as 1 as wide', async () => {
    w.announce({ name: 'blood', narrow: 1 });
    w.receive(bannerAnsi('blood', false) + PROMPT);
    await settle();
    expect(w.module.made).toMatchObject({ name: 'blood', narrow: false });
  });

  it('mounts the wide lamplight screen with the banner credits, even when the module lists no such screen', async () => {
    w.module.has = () => false;
    w.announce({ name: 'lamplight', narrow: false });
    w.receive(bannerAnsi('lamplight', false) + PROMPT);
    await settle();
    expect(w.module.calls[0]).toBe('mount false');
    expect(w.module.credits).toEqual([
      '-- Based on ROM 2.4, itself from Merc 2.1 and DikuMUD --',
      'Dovetide is kept by the harbour keepers; the lanterns are theirs.',
      'Lanterns out at dawn; mind the tide.',
    ]);
    expect(w.view.staged.slice(0, 2)).toEqual(['logOnly', 'block lamplight wide']);
  });

  it.each([
    ['a line that starts "Reconnecting. Type replay"', ['Reconnecting. Type replay to see what you missed.\r\n']],
    ['the same line over three pieces', ['You wake.\r\nReconn', 'ecting. Type re', 'play\r\n']],
    ['the news line with the game address', [`${GAME_NEWS_LINE}\r\n`]],
  ])('rests on %s', async (_, pieces) => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    for (const piece of pieces) w.receive(piece);
    expect(w.view.staged.slice(-2)).toEqual(['stageEnd', `promptRevealed ${PROMPT}`]);
    expect(w.module.calls.at(-1)).toBe('stop blood narrow');
    expect(mud(w).slice(1).join('')).toBe(pieces.join('').replaceAll('\r', ''));
    // The reveal timer went with it, and later text changes nothing.
    expect(w.clock.waiting).toBe(0);
    w.receive('Reconnecting. Type replay\r\n');
    expect(w.module.calls.filter((call) => call.startsWith('stop'))).toHaveLength(1);
  });

  it.each([
    ['the words in the middle of a line', 'He said Reconnecting. Type replay\r\n'],
    ['news of another address', 'News and updates: https://example.invalid\r\n'],
  ])('does not rest on %s', async (_, text) => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.receive(text);
    expect(w.view.staged).not.toContain('stageEnd');
  });

  it('keeps only the last 300 characters of later text for the in-game pattern', async () => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.receive(`Reconnecting${'.'.repeat(300)}`);
    w.receive('. Type replay');
    expect(w.view.staged).not.toContain('stageEnd');
  });

  it('rests and retires the shown screen when a new one is announced', async () => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.announce({ name: 'fever', narrow: true });
    expect(w.module.calls.slice(-2)).toEqual(['stop blood narrow', 'retire blood narrow']);
    w.receive(bannerAnsi('fever', true) + PROMPT);
    expect(w.view.staged.filter((op) => op.startsWith('block'))).toEqual(['block fever narrow']);
  });

  it('retires the screen for good when the tab closes', async () => {
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.screens.drop();
    expect(w.module.calls.slice(-2)).toEqual(['stop blood narrow', 'retire blood narrow']);
  });
});

describe('an announcement', () => {
  it.each([
    ['an unknown name', { name: 'dusk', narrow: true }, {}],
    ['a name from the prototype', { name: 'constructor', narrow: true }, {}],
    ['no name', { narrow: true }, {}],
    ['not an object', 'blood', {}],
    ['animated login off', { name: 'blood', narrow: true }, { animatedLogin: false }],
    ['a player already logged in', { name: 'blood', narrow: true }, { loggedIn: true }],
    ['a screen the loaded module lacks', { name: 'lucent', narrow: false }, { loaded: true }],
  ])('is ignored for %s', async (_, value, how: { animatedLogin?: boolean; loggedIn?: boolean; loaded?: boolean }) => {
    const w = world();
    if (how.loaded) {
      w.screens.preload();
      await settle();
    }
    w.host.store.animatedLogin = how.animatedLogin ?? true;
    w.host.login.loggedIn = () => how.loggedIn ?? false;
    w.announce(value);
    w.receive('banner\r\n');
    expect(mud(w)).toEqual(['banner\n']);
    expect(w.clock.waiting).toBe(0);
  });

  it('is taken when the login watcher is not watching, whatever it says of the login', async () => {
    const w = world();
    w.host.login = { watching: () => false, loggedIn: () => true };
    w.announce({ name: 'blood', narrow: true });
    w.receive('banner\r\n');
    expect(mud(w)).toEqual([]);
  });

  it('writes the text an earlier one held, before holding again', () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    w.receive('first\r\n');
    w.announce({ name: 'golden', narrow: true });
    expect(mud(w)).toEqual(['first\n']);
    w.receive('second\r\n');
    expect(mud(w)).toEqual(['first\n']);
  });
});

describe('the hold', () => {
  it('writes the text plainly after 3 s without the prompt, and lets a late prompt through as it comes', async () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true));
    w.clock.advance(SCREEN_HOLD_MS - 1);
    expect(mud(w)).toEqual([]);
    w.clock.advance(1);
    expect(mud(w)).toEqual([wire(bannerAnsi('blood', true))[1]]);
    w.clock.advance(500);
    w.receive(PROMPT);
    await settle();
    expect(mud(w).at(-1)).toBe(PROMPT);
    expect(w.view.staged).toEqual([]);
    expect(w.loads).toBe(0);
  });

  it('writes the text plainly when the prompt comes after the 3 s, though the timer has not run yet', async () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true));
    w.clock.time += SCREEN_HOLD_MS;
    w.receive(PROMPT);
    await settle();
    expect(mud(w).join('')).toBe(wire(bannerAnsi('blood', true))[1] + PROMPT);
    expect(w.view.staged).toEqual([]);
    expect(w.clock.waiting).toBe(0);
  });

  it('writes the text plainly past 64 KiB, at once and once', () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    const line = `${'x'.repeat(1023)}\r\n`;
    const lines = Array.from({ length: 65 }, () => line);
    for (const text of lines) w.receive(text);
    const written = mud(w).join('');
    expect(written).toBe(lines.join('').replaceAll('\r', ''));
    expect(written.length).toBeGreaterThan(HELD_TEXT_LIMIT);
    expect(w.clock.waiting).toBe(0);
    w.receive(PROMPT);
    expect(mud(w).at(-1)).toBe(PROMPT);
  });

  it('keeps holding while the module loads, and shows the screen with everything that came meanwhile', async () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    w.receive('(hint) ');
    expect(mud(w)).toEqual([]);
    await settle();
    expect(mud(w)).toEqual([`${PROMPT}(hint) `]);
    expect(w.loads).toBe(1);
  });

  it('holds without an output view, until the 3 s are up', () => {
    const w = world();
    w.host.output = null;
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    expect(w.loads).toBe(0);
    expect(w.clock.waiting).toBe(1);
  });

  it('writes the held text on release, and nothing after', () => {
    const w = world();
    w.announce({ name: 'blood', narrow: true });
    w.receive('held\r\n');
    w.screens.releaseHeld();
    w.screens.releaseHeld();
    w.clock.advance(SCREEN_HOLD_MS);
    expect(mud(w)).toEqual(['held\n']);
  });
});

describe('every failure writes the held text as it came, once', () => {
  const banner = bannerAnsi('blood', true);
  it.each([
    ['a banner off the layout', toAnsi(BROKEN_BANNERS.narrowRowAfterCredits.rows), (w: World) => void w],
    ['a wide banner of 16 rows', toAnsi(BROKEN_BANNERS.wideSixteenRows.rows), (w: World) => void w],
    ['no screen from the module', banner, (w: World) => (w.module.make = () => 'null')],
    ['a screen that fails to build', banner, (w: World) => (w.module.make = () => 'throw')],
    ['a module without the screen', banner, (w: World) => (w.module.has = () => false)],
    ['a module that fails to load', banner, (w: World) => (w.failLoads = true)],
  ])('%s', async (_, ansi, spoil) => {
    const w = world();
    spoil(w);
    const narrow = !ansi.includes('-'.repeat(60));
    w.announce({ name: 'blood', narrow });
    w.receive(ansi);
    w.receive(PROMPT);
    await settle();
    expect(mud(w).join('')).toBe(wire(ansi)[1] + PROMPT);
    expect(w.view.staged).toEqual([]);
    expect(w.clock.waiting).toBe(0);
    w.clock.advance(SCREEN_HOLD_MS);
    expect(mud(w).join('')).toBe(wire(ansi)[1] + PROMPT);
  });

  it('forgets a failed load: the next announcement loads again and shows its screen', async () => {
    const w = world();
    w.failLoads = true;
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.failLoads = false;
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    expect(w.loads).toBe(2);
    expect(w.view.staged[1]).toBe('block blood narrow');
  });

  it('keeps the text when a shown screen fails to start, stop or retire', async () => {
    const w = world();
    const view = {
      stop: vi.fn(() => {
        throw new Error('gone');
      }),
      retire: vi.fn(() => {
        throw new Error('gone');
      }),
      joinPrompt() {},
    };
    w.module.makeScreen = () => ({
      el: 'odd',
      promptAt: 5,
      view,
      start: () => {
        throw new Error('no frames');
      },
    });
    w.announce({ name: 'blood', narrow: true });
    w.receive(bannerAnsi('blood', true) + PROMPT);
    await settle();
    w.receive('Reconnecting. Type replay\r\n');
    w.screens.drop();
    expect(mud(w)).toEqual([PROMPT, 'Reconnecting. Type replay\n']);
    expect(view.stop).toHaveBeenCalledOnce();
    expect(view.retire).toHaveBeenCalledOnce();
  });
});
