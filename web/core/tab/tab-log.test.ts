import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { systemClock } from '../clock';
import { LogWriter } from '../logs/log-writer';
import type { Tab } from './tab.svelte';
import { settle, tabWorld } from './tab-test-support';

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 0, 31, 12) });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A world whose one tab logs through a real writer to the fake host, made as the page makes it. */
function loggingWorld() {
  let owner: Tab | null = null;
  const log = new LogWriter({
    name: () => owner!.logName,
    settings: () => world.store.logSettings,
    append: (file, text) => world.host.invoke('log_append', { file, text }),
    clock: systemClock,
    themeValue: () => '#000',
    failed: (text) => owner!.system(text),
  });
  const world = tabWorld({ parts: { log } });
  const appends = () => world.host.calls.filter((call) => call.cmd === 'log_append').map((call) => call.args);
  const { tab, view } = world.open();
  owner = tab;
  return { world, tab, view, appends };
}

const line = (text: string) => ({ text, markup: () => `<div class="line">${text}</div>` });

describe("a tab's log", () => {
  it('is written at once when the connection drops and when the tab closes', async () => {
    const { world, tab, appends } = loggingWorld();
    tab.connect();
    await settle();
    world.link().open();
    tab.onCommit(line('Hello.'));
    world.link().end();
    await settle();
    expect(appends()).toEqual([{ file: 'Test MUD Bob 2026-01-31.txt', text: 'Hello.\r\n' }]);
    tab.onCommit(line('Bye.'));
    world.store.close(tab);
    await settle();
    expect(appends().map((args) => args.text)).toEqual(['Hello.\r\n', 'Bye.\r\n']);
  });

  it('tells the player once, in the tab, that it cannot be written', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { world, tab, view } = loggingWorld();
    world.host.fail('log_append', 'No space left on device (os error 28)');
    for (const text of ['one', 'two']) {
      tab.onCommit(line(text));
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(world.host.count('log_append')).toBe(2);
    expect(view.of('system').filter((text) => text.startsWith("Couldn't"))).toEqual([
      "Couldn't write the log: No space left on device (os error 28)",
    ]);
  });
});
