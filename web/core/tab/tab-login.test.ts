import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Tab } from './tab.svelte';
import { gameText, settle, tabWorld, type RecordingView, type TabWorld } from './tab-test-support';
import { IAC, WILL, WONT, OPT_ECHO as ECHO } from '../telnet/telnet-codes';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** Bob of "Test MUD" with auto-login, and a saved password the test hands over when it likes. */
async function loggingIn(): Promise<{ world: TabWorld; tab: Tab; view: RecordingView; hand: (password: string | null) => Promise<void> }> {
  let answer: (password: string | null) => void = () => {};
  const world = tabWorld();
  world.profile.login = { ...world.profile.login, name: 'known\\?', password: '^Password:', loggedIn: '^Welcome back' };
  world.host.handlers.set('secret_get', () => new Promise((done) => (answer = done)));
  const { tab, view } = world.open();
  tab.connect();
  await settle();
  world.link().open();
  world.link().receive(gameText('By what name are you known? '));
  world.link().receive(Uint8Array.of(IAC, WILL, ECHO, ...gameText('Password: ')));
  await settle();
  return {
    world,
    tab,
    view,
    hand: async (password) => {
      answer(password);
      await settle();
    },
  };
}

const sent = (world: TabWorld): string => new TextDecoder().decode(world.link().bytes());

describe("a tab's auto-login", () => {
  it('answers the prompts, shows a password field only while the prompt waits, echoes no password and tells Lua once', async () => {
    const { world, tab, view, hand } = await loggingIn();
    const raised = vi.spyOn(tab, 'raise');
    expect(sent(world)).toContain('Bob\r\n');
    expect([tab.askingPassword, tab.secret, tab.typingCommands]).toEqual([true, true, false]);
    await hand('sesame');
    expect(sent(world)).toMatch(/Bob\r\n[^]*sesame\r\n/);
    expect(tab.askingPassword).toBe(false);
    world.link().receive(Uint8Array.of(IAC, WONT, ECHO, ...gameText('\r\nWelcome back.\r\n')));
    expect([tab.secret, tab.typingCommands]).toEqual([false, true]);
    expect(view.of('echo')).toEqual(['Bob', '']);
    expect(JSON.stringify(view.lines)).not.toContain('sesame');
    world.link().receive(gameText('Welcome back, again.\r\n'));
    expect(raised.mock.calls.filter(([name]) => name === 'qmLoginEvent')).toHaveLength(1);
  });

  it.each<[string, (world: TabWorld, tab: Tab) => void, string[]]>([
    ['the player typed it meanwhile', (_world, tab) => tab.sendLine('typed by hand'), ['Bob', '']],
    ['the connection dropped', (world) => world.link().end(), ['Bob']],
  ])('sends a password that arrives late nothing when %s', async (_, meanwhile, echoes) => {
    const { world, tab, view, hand } = await loggingIn();
    meanwhile(world, tab);
    await settle();
    await hand('sesame');
    expect(sent(world)).not.toContain('sesame');
    expect(view.of('echo')).toEqual(echoes);
  });
});
