import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_LOGIN_WATCHER, type LoginActions, type LoginWatcherFactory } from '../login/login-watcher-api';
import { newCharacter, newProfile } from '../profiles/profiles';
import { GAVE_UP_TEXT, KICKED_TEXT, RefusalWatch, retryDelay, STOPPED_TEXT } from './reconnect';
import type { FakeTransport } from '../../../tests/fixtures/connection-fakes';
import type { Tab } from './tab.svelte';
import { gameText, settle, tabWorld } from './tab-test-support';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** A tab whose first connection came up and then dropped; answers the world and the tab. */
async function droppedTab(random = 0.5) {
  const world = tabWorld({ random });
  const { tab, view } = world.open();
  tab.connect();
  await settle();
  world.link().open();
  world.link().end();
  return { ...world, tab, view };
}

describe('the end of a link', () => {
  it.each([
    { reason: 'the server refused the connection', line: { kind: 'error', text: 'Disconnected: the server refused the connection.' } },
    { reason: undefined, line: { kind: 'system', text: 'Disconnected.' } },
  ])('ended with reason $reason shows $line.kind "$line.text"', async ({ reason, line }) => {
    const world = tabWorld();
    const { tab, view } = world.open();
    tab.connect();
    await settle();
    world.link().end(reason);
    expect(view.lines.at(-1)).toMatchObject(line);
  });
});

describe('the reconnect delay', () => {
  it.each([
    [0, 0, 3.5],
    [0, 0.999, 6.497],
    [1, 0, 10.5],
    [1, 0.5, 15],
    [2, 0.999, 77.964],
    [5, 0.5, 60],
  ])('retry %i with random %f waits %f s', (retry, random, seconds) => {
    expect(retryDelay(retry, random)).toBeCloseTo(seconds, 6);
  });

  it.each([
    [0, 3500],
    [0.999, 6497],
  ])('with random %f the first attempt starts %i ms after the drop, not before', async (random, ms) => {
    const { tab, transports } = await droppedTab(random);
    expect(tab.reconnectAt).toBe(Date.now() + ms);
    await vi.advanceTimersByTimeAsync(ms - 1);
    expect(transports).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(transports).toHaveLength(2);
    expect(tab.reconnectAt).toBeNull();
    expect(tab.connection.series.attempting).toBe(true);
  });

  it('grows 5, 15, 60, 60 s while attempts fail, and a connection that lasts 30 s starts again at 5', async () => {
    const { tab, link } = await droppedTab(0.5);
    const delays: number[] = [];
    for (let i = 0; i < 4; i++) {
      delays.push(tab.reconnectAt! - Date.now());
      await vi.advanceTimersByTimeAsync(tab.reconnectAt! - Date.now());
      link().end('connection refused');
    }
    expect(delays).toEqual([5000, 15000, 60000, 60000]);
    await vi.advanceTimersByTimeAsync(tab.reconnectAt! - Date.now());
    link().open();
    await vi.advanceTimersByTimeAsync(29_999);
    expect(tab.connection.series.retry).toBe(5);
    await vi.advanceTimersByTimeAsync(1);
    expect(tab.connection.series.retry).toBe(0);
    link().end();
    expect(tab.reconnectAt! - Date.now()).toBe(5000);
  });

  it('keeps the schedule, and gives up, for a game that accepts and closes at once', async () => {
    const { tab, view, link } = await droppedTab(0.5);
    const delays: number[] = [];
    while (tab.reconnectAt !== null) {
      delays.push(tab.reconnectAt - Date.now());
      await vi.advanceTimersByTimeAsync(tab.reconnectAt - Date.now());
      link().open();
      await vi.advanceTimersByTimeAsync(100);
      link().end();
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(delays.slice(0, 4)).toEqual([5000, 15000, 60000, 60000]);
    expect(delays.length).toBeLessThan(13);
    const system = view.of('system');
    expect(system.at(-1)).toBe(GAVE_UP_TEXT);
    // Each attempt that came through shows its connection's lines; the one that connects none is hidden.
    expect(system.filter((text) => text.startsWith('Disconnected')).length).toBe(delays.length + 1);
    expect(system.filter((text) => text.startsWith('Connecting'))).toEqual(['Connecting to Test MUD…']);
    expect(system.filter((text) => text.startsWith('Reconnecting')).length).toBe(delays.length);
  });

  it('starts again at 5 s once the login was seen, however soon the drop', async () => {
    let actions: LoginActions | null = null;
    const login: LoginWatcherFactory = (_login, _character, _password, given) => ((actions = given), NO_LOGIN_WATCHER);
    const world = tabWorld({ random: 0.5, parts: { login } });
    const { tab } = world.open();
    tab.connect();
    await settle();
    world.link().open();
    world.link().end();
    await vi.advanceTimersByTimeAsync(5000);
    world.link().open();
    actions!.loggedIn!();
    world.link().end();
    expect([tab.connection.series.retry, tab.reconnectAt! - Date.now()]).toEqual([1, 5000]);
  });
});

describe('giving up', () => {
  it.each([
    [580_000, false],
    [590_000, true],
  ])('a failed connect %i ms after the first drop, with a 15 s delay next, gives up: %s', async (later, givesUp) => {
    const { tab, view, link } = await droppedTab(0.5);
    tab.cancelReconnect();
    await vi.advanceTimersByTimeAsync(later);
    tab.connect();
    link().end('connection refused');
    await vi.advanceTimersByTimeAsync(0);
    expect(tab.reconnectAt !== null).toBe(!givesUp);
    expect(view.of('system').includes(GAVE_UP_TEXT)).toBe(givesUp);
    if (givesUp)
      expect([tab.connection.series.retry, tab.connection.series.droppedAt, tab.connection.series.attempting]).toEqual([0, 0, false]);
  });
});

describe('the countdown line', () => {
  it('is one line re-texted in place at the plan and each attempt, never each second, without the connection’s own lines piling up', async () => {
    const { tab, view, link } = await droppedTab(0.5);
    const before = view.lines.length;
    await vi.advanceTimersByTimeAsync(0);
    const line = view.lines[before];
    expect(line.text).toBe('Reconnecting in 5 seconds… (attempt 1)');
    const texts = new Set<string>();
    for (let i = 0; i < 4; i++) {
      await vi.advanceTimersByTimeAsync(1000);
      texts.add(line.text);
    }
    // The seconds count down in the header; the log, which is read aloud, keeps still.
    expect([...texts]).toEqual(['Reconnecting in 5 seconds… (attempt 1)']);
    expect(tab.reconnectAt! - Date.now()).toBe(1000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(line.text).toBe('Reconnecting now… (attempt 1)');
    link().end('connection refused');
    await vi.advanceTimersByTimeAsync(0);
    expect(line.text).toBe('Reconnecting in 15 seconds… (attempt 2)');
    await vi.advanceTimersByTimeAsync(15_000);
    link().end('connection refused');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.lines.length).toBe(before + 1);
    expect(view.of('system').filter((text) => text.startsWith('Disconnected'))).toEqual(['Disconnected.']);
    expect(tab.connection.series.retry).toBe(3);
  });

  it('takes a new line once the old one has scrolled out of sight, for the attempt and for giving up', async () => {
    const { tab, view, link } = await droppedTab(0.5);
    view.shownLines = 3;
    await vi.advanceTimersByTimeAsync(0);
    const plan = view.lines.at(-1)!;
    expect(plan.text).toBe('Reconnecting in 5 seconds… (attempt 1)');
    // Lines written meanwhile (a script's, a timer's) push the plan out of sight.
    for (let i = 0; i < 3; i++) tab.system(`tick ${i}`);
    await vi.advanceTimersByTimeAsync(5000);
    expect(plan.text).toBe('Reconnecting in 5 seconds… (attempt 1)');
    expect(view.lines.at(-1)!.text).toBe('Reconnecting now… (attempt 1)');
    // The attempt is refused past the series' window: it gives up, below the lines written meanwhile.
    for (let i = 0; i < 3; i++) tab.system(`tick ${i}`);
    vi.setSystemTime(Date.now() + 11 * 60_000);
    link().end('connection refused');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.lines.slice(-view.shownLines).map((line) => line.text)).toContain(GAVE_UP_TEXT);
  });

  it('says so when stopped, and a later drop starts a new line', async () => {
    const { tab, view, link } = await droppedTab(0.5);
    await vi.advanceTimersByTimeAsync(0);
    tab.cancelReconnect();
    expect(view.of('system').at(-1)).toBe(STOPPED_TEXT);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(tab.reconnectAt).toBeNull();
    tab.connect();
    link().open();
    await vi.advanceTimersByTimeAsync(30_000);
    link().end();
    await vi.advanceTimersByTimeAsync(0);
    expect(view.of('system').slice(-2)).toEqual(['Disconnected.', 'Reconnecting in 5 seconds… (attempt 1)']);
  });
});

describe('a drop after an automatic reconnect came through', () => {
  it.each([
    ['the player disconnects', (tab: Tab) => tab.disconnect(), ['Disconnected.']],
    [
      'the player types quit and the game closes',
      async (tab: Tab, link: () => FakeTransport) => {
        tab.sendLine('quit');
        await settle();
        link().end();
      },
      ['Disconnected.'],
    ],
    [
      'the game closes',
      (_tab: Tab, link: () => FakeTransport) => link().end(),
      ['Disconnected.', 'Reconnecting in 15 seconds… (attempt 2)'],
    ],
  ])('%s: shows below "Connected to …", the old reconnect line left as it was', async (_how, drop, shown) => {
    const { tab, view, link } = await droppedTab(0.5);
    await vi.advanceTimersByTimeAsync(5000);
    link().open();
    await vi.advanceTimersByTimeAsync(1000);
    await drop(tab, link);
    await vi.advanceTimersByTimeAsync(0);
    const system = view.of('system');
    expect(system.slice(system.indexOf('Reconnecting now… (attempt 1)'))).toEqual([
      'Reconnecting now… (attempt 1)',
      'Connected to Test MUD.',
      ...shown,
    ]);
    expect(tab.status).toBe('disconnected');
  });
});

describe('refusal lines', () => {
  it.each([
    [4000, false],
    [6000, true],
  ])('"Your link has been taken over." %i ms before the drop: reconnects %s', async (gap, reconnects) => {
    const world = tabWorld();
    const { tab, view } = world.open();
    tab.connect();
    await settle();
    world.link().open();
    world.link().receive(gameText('Your link has been taken over.\r\n'));
    await vi.advanceTimersByTimeAsync(gap);
    world.link().end();
    expect(tab.reconnectAt !== null).toBe(reconnects);
    expect(view.of('system').includes(KICKED_TEXT)).toBe(!reconnects);
  });

  it.each([
    ['in one read', true, ['You took too long to log in.\n']],
    ['split across two reads', true, ['You took too lo', 'ng to log in.\n']],
    ['after a line feed in the read before', true, ['Bye\n', 'Your site has been banned']],
    ['inside a line', false, ['He said: ', 'You are denied access.']],
    ['inside a line after a long partial line', false, ['x'.repeat(300), 'Your site has been banned']],
    ['with another case', false, ['your site has been banned\n']],
    ['without its full stop', false, ['Your link has been taken over\n']],
    ['after lines that only begin like one', true, ['Your sword glows.\nToo many goblins.\nToo many connections from your address.\n']],
  ])('a refusal %s is seen: %s', (_how, found, reads) => {
    const watch = new RefusalWatch();
    expect(reads.map((read, i) => watch.read(read, i)).some((at) => at !== null)).toBe(found);
  });

  it.each([
    ['seen again as its line goes on', ['Your site has been banned', ' for good.', '\n'], [0, 0, 0]],
    ['split across reads', ['Bye\nYou took too lo', 'ng to log in.\n', 'more\n'], [null, 0, null]],
    ['after a line begun in the read before', ['Bye', '\nYour site has been banned'], [null, 1]],
    ['a second one later', ['Your site has been banned\n', 'x\n', 'You are denied access.'], [0, null, 2]],
  ])('a refusal line %s dates from the read it began in', (_how, reads, times) => {
    const watch = new RefusalWatch();
    expect(reads.map((read, i) => watch.read(read, i))).toEqual(times);
  });
});

describe('a character playing in another tab', () => {
  it('keeps a dropped tab of the same name (in any case) from reconnecting', async () => {
    const world = tabWorld();
    const other = { ...newProfile(), name: 'Other MUD' };
    other.characters.push(newCharacter('BOB', false));
    world.store.data.profiles.push(other);
    const first = world.open();
    first.tab.connect();
    await settle();
    world.link().open();
    const second = world.open(other.characters[0].id, other.id);
    second.tab.connect();
    await settle();
    world.link().open();
    world.link().end();
    expect(second.tab.reconnectAt).toBeNull();
    expect(second.view.of('system')).toContain("BOB is connected in another tab, so this one won't reconnect.");
  });
});

describe('ending on purpose', () => {
  it.each([
    ['disconnect', (tab: { disconnect(): void }) => tab.disconnect()],
    ['dispose', (tab: { dispose(): void }) => tab.dispose()],
  ])('%s closes the link and plans no reconnect', async (_name, end) => {
    const world = tabWorld();
    const { tab } = world.open();
    tab.connect();
    await settle();
    world.link().open();
    end(tab);
    expect(world.link().closed).toBe(true);
    expect(tab.reconnectAt).toBeNull();
    await vi.advanceTimersByTimeAsync(700_000);
    expect(world.transports).toHaveLength(1);
  });
});
