// The screens side in a real tab of the built-in game, over a fake link: what the tab's other
// readers see while the banner is held, and the tab's events that rest the screen or end the hold.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bannerAnsi } from '../../../tests/fixtures/login-banners';
import { gmcp, negotiation, prompt, toBytes } from '../../../tests/fixtures/script';
import { systemClock } from '../clock';
import { builtInProfile } from '../profiles/profiles';
import { LineHandler } from '../tab/line-handler';
import { settle, tabWorld } from '../tab/tab-test-support';
import type { LoginScreenHandle, LoginScreensModule } from './login-screen-types';
import { ModuleOnce } from './module-once';
import { TabScreens } from './tab-screens';

const NAME_PROMPT = 'By what name do you wish to be known? ';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

async function gameTab() {
  const calls: string[] = [];
  const handle = (el: string): LoginScreenHandle => ({
    el,
    promptAt: 2000,
    start() {},
    view: { stop: () => void calls.push('stop'), retire: () => void calls.push('retire'), joinPrompt() {} },
  });
  const module: LoginScreensModule = {
    hasScreen: () => true,
    makeScreen: (name) => handle(name),
    mountLoginScreen: () => handle('lamplight'),
  };
  let loaded = () => {};
  const gate = new Promise<void>((done) => (loaded = done));
  const screens = new ModuleOnce(async () => {
    await gate;
    return module;
  });
  const world = tabWorld({
    parts: {
      engineSide: (engine) => engine,
      lines: (tab) => new LineHandler(tab, { applyLineEffects() {}, wrapRange() {}, replaceRange() {}, insertText() {} }),
      screens: (tab) => new TabScreens(tab, { screens, clock: systemClock, reducedMotion: () => false }),
    },
  });
  const profile = { ...builtInProfile(), connection: world.profile.connection };
  world.store.data.profiles.push(profile);
  const { tab, view } = world.open(null, profile.id);
  tab.connect();
  await settle();
  const link = world.link();
  link.open();
  link.receive(toBytes(negotiation('WILL', 201)));
  await settle();
  view.lines.length = 0;
  const send = async (...bytes: Parameters<typeof toBytes>[0][]) => {
    link.receive(toBytes(bytes));
    await settle();
  };
  return { tab, view, link, calls, send, loaded };
}

describe('the screens side in a tab of the built-in game', () => {
  it('holds the banner from the view while the login watcher reads it at once', async () => {
    const { tab, view, send, loaded } = await gameTab();
    await send(gmcp('Dovetide.Screen', { name: 'blood', narrow: true }), bannerAnsi('blood', true));
    await send(prompt(NAME_PROMPT));
    // The module is still loading: the prompt is held, yet the watcher has seen it.
    expect(tab.login.expectingName()).toBe(true);
    expect(view.of('mud')).toEqual([]);
    loaded();
    await settle();
    expect(view.of('mud')).toEqual([NAME_PROMPT]);
    expect(view.staged.filter((op) => op !== 'stageEnd').slice(0, 2)).toEqual(['logOnly', 'block blood']);
  });

  it('rests the screen once the watcher sees the player in', async () => {
    const { view, calls, send, loaded } = await gameTab();
    loaded();
    await send(gmcp('Dovetide.Screen', { name: 'blood', narrow: true }), bannerAnsi('blood', true), prompt(NAME_PROMPT));
    await send('Reconnecting. Type replay to see what you missed.\r\n');
    expect(calls).toEqual(['stop']);
    expect(view.staged).toContain('stageEnd');
  });

  it('writes what it holds when the connection drops', async () => {
    const { view, link, send } = await gameTab();
    await send(gmcp('Dovetide.Screen', { name: 'blood', narrow: true }), 'The lanterns are lit.\r\n');
    expect(view.of('mud')).toEqual([]);
    link.end();
    await settle();
    expect(view.of('mud')).toEqual(['The lanterns are lit.\n']);
  });

  it('retires the screen when the tab closes', async () => {
    const { tab, calls, send, loaded } = await gameTab();
    loaded();
    await send(gmcp('Dovetide.Screen', { name: 'blood', narrow: true }), bannerAnsi('blood', true), prompt(NAME_PROMPT));
    tab.dispose();
    expect(calls).toEqual(['stop', 'retire']);
  });
});
