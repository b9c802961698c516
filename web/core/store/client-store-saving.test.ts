import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { keptHistoryText, keptProfilesText, OTHER_VERSION_TEXT, QUIT_FLUSH_MS } from './client-store.svelte';
import { SAVE_FAILED_TEXT } from './saving';
import { defaultStoreData } from './store-data';
import { testStore, type TestStore } from './test-support';

const writes = (t: TestStore) => [t.host.count('profiles_save'), t.host.count('history_save')];

async function startedStore(options: { desktop?: boolean } = {}, arrange: (t: TestStore) => void = () => {}): Promise<TestStore> {
  const t = testStore(options);
  arrange(t);
  await t.store.init();
  return t;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('saving', () => {
  it('writes ten saves within 100 ms once, 300 ms after the first', async () => {
    const t = await startedStore();
    for (let i = 0; i < 10; i++) {
      t.store.save();
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(199);
    expect(writes(t)).toEqual([0, 0]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes(t)).toEqual([1, 1]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(writes(t)).toEqual([1, 1]);
  });

  it('lets a settings save within 5 s of a history change write the history and cancel its timer', async () => {
    const t = await startedStore();
    t.store.historyChanged(t.tabs[0], 'look');
    await vi.advanceTimersByTimeAsync(1000);
    t.store.data.settings.welcomed = true;
    t.store.save();
    await vi.advanceTimersByTimeAsync(300);
    expect(writes(t)).toEqual([1, 1]);
    expect(t.host.files.history).toEqual({ 'dovetide/-': ['look'] });
    await vi.advanceTimersByTimeAsync(10000);
    expect(writes(t)).toEqual([1, 1]);
  });

  it('writes history changes alone 5 s after the first one', async () => {
    const t = await startedStore();
    t.store.historyChanged(t.tabs[0], 'look');
    await vi.advanceTimersByTimeAsync(2000);
    t.store.historyChanged(t.tabs[0], 'north');
    t.store.historyChanged(t.tabs[0], 'north');
    await vi.advanceTimersByTimeAsync(2999);
    expect(writes(t)).toEqual([0, 0]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes(t)).toEqual([0, 1]);
    expect(t.host.files.history).toEqual({ 'dovetide/-': ['look', 'north'] });
  });

  it('keeps no history while history saving is off', async () => {
    const t = await startedStore();
    t.store.data.settings.input.saveHistory = false;
    t.store.historyChanged(t.tabs[0], 'look');
    await vi.advanceTimersByTimeAsync(6000);
    expect([t.store.data.history, writes(t)]).toEqual([{}, [0, 0]]);
  });

  it('never puts the history into the saved store document', async () => {
    const t = await startedStore();
    t.store.historyChanged(t.tabs[0], 'look');
    await t.store.saveNow();
    expect((t.host.files.profiles as { history: unknown }).history).toEqual({});
    expect(t.store.data.history).toEqual({ 'dovetide/-': ['look'] });
  });

  it('shows the failed-save line once until a write succeeds', async () => {
    const t = await startedStore();
    const lines = t.tabs[0].lines;
    t.host.fail('profiles_save', 'no space left on device (os error 28)');
    await t.store.saveNow();
    await t.store.saveNow();
    expect(lines).toEqual([SAVE_FAILED_TEXT]);
    t.host.handlers.set('profiles_save', () => null);
    await t.store.saveNow();
    t.host.fail('profiles_save', 'no space left on device (os error 28)');
    await t.store.saveNow();
    expect(lines).toEqual([SAVE_FAILED_TEXT, SAVE_FAILED_TEXT]);
  });

  it('shows the failed-save warning where the page shows notices while no tab is open, once', async () => {
    const t = await startedStore();
    t.store.close(t.store.tabs[0]);
    t.host.fail('profiles_save', 'no space left on device (os error 28)');
    await t.store.saveNow();
    await t.store.saveNow();
    t.store.saving.saveWarned = false;
    await t.store.saveNow();
    expect(t.store.notices).toEqual([SAVE_FAILED_TEXT]);
    expect(t.tabs[0].lines).toEqual([]);
  });

  it('never shows a failed history write', async () => {
    const t = await startedStore();
    t.host.fail('history_save', 'no space left on device (os error 28)');
    await t.store.saveNow();
    expect(t.tabs[0].lines).toEqual([]);
  });

  it('runs one write after another, so two saves never write one file at once', async () => {
    const t = await startedStore();
    let finish = () => {};
    let inFlight = 0;
    let most = 0;
    t.host.handlers.set('profiles_save', () => {
      most = Math.max(most, ++inFlight);
      return new Promise<void>((done) => (finish = () => (inFlight--, done())));
    });
    const first = t.store.saveNow();
    const second = t.store.saveNow();
    await vi.advanceTimersByTimeAsync(0);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    finish();
    await Promise.all([first, second]);
    expect([most, t.host.count('profiles_save')]).toEqual([1, 2]);
  });
});

describe('a store document that must not be replaced', () => {
  it('writes nothing after a failed read, and says so at the first save', async () => {
    const t = await startedStore({}, (t) => t.host.fail('profiles_load', 'permission denied (os error 13)'));
    t.store.data.settings.welcomed = true;
    t.store.save();
    t.store.historyChanged(t.tabs[0], 'look');
    await vi.advanceTimersByTimeAsync(6000);
    await t.store.flushAll();
    expect(writes(t)).toEqual([0, 0]);
    expect(t.tabs[0].lines).toEqual([SAVE_FAILED_TEXT]);
  });

  it.each([
    ['desktop app', true],
    ['web client', false],
  ])('in the %s keeps a newer document, with one notice and no storage warning', async (_, desktop) => {
    const newer = JSON.stringify({ ...defaultStoreData(), version: 2 });
    const t = await startedStore({ desktop }, (t) => {
      t.host.files.profiles = JSON.parse(newer);
      t.storage.setItem('quillmere.profiles', newer);
    });
    expect(t.store.notices).toEqual([OTHER_VERSION_TEXT]);
    await t.store.flushAll();
    expect(writes(t)).toEqual([0, 0]);
    expect(JSON.stringify(t.host.files.profiles)).toBe(newer);
    expect(t.storage.getItem('quillmere.profiles')).toBe(newer);
    expect(t.tabs[0].lines).toEqual([]);
  });
});

describe('saved documents that could not be read', () => {
  const kept = { profiles: '~/.config/q/profiles.json.bad', history: '~/.config/q/history.json.bad' };
  it.each([
    ['profiles', { profiles: kept.profiles, history: null }, [keptProfilesText(kept.profiles)]],
    ['history', { profiles: null, history: kept.history }, [keptHistoryText(kept.history)]],
    ['both', kept, [keptProfilesText(kept.profiles), keptHistoryText(kept.history)]],
    ['neither', { profiles: null, history: null }, []],
  ])('tell the player once, at start, where the copy of the %s is kept', async (_, answer, notices) => {
    const t = await startedStore({}, (t) => t.host.handlers.set('documents_kept', () => answer));
    expect(t.store.notices).toEqual(notices);
    // The defaults are saved over the unreadable document, whose copy the host keeps.
    await t.store.saveNow();
    expect(writes(t)).toEqual([1, 1]);
    expect(t.store.notices).toEqual(notices);
  });

  it('in the web client keep the unreadable texts under their own keys, and say so', async () => {
    const t = await startedStore({ desktop: false }, (t) => {
      t.storage.setItem('quillmere.profiles', '\0'.repeat(1000));
      t.storage.setItem('quillmere.history', '{"dovetide/-": ["lo');
    });
    expect(t.store.notices).toEqual([
      keptProfilesText(`this browser's storage for Quillmere, under "quillmere.profiles.bad"`),
      keptHistoryText(`this browser's storage for Quillmere, under "quillmere.history.bad"`),
    ]);
    expect([t.storage.getItem('quillmere.profiles.bad'), t.storage.getItem('quillmere.history.bad')]).toEqual([
      '\0'.repeat(1000),
      '{"dovetide/-": ["lo',
    ]);
  });
});

describe('flushing', () => {
  it('syncs every tab, then flushes every log, then writes the documents', async () => {
    const journal: string[] = [];
    const t = await startedStore();
    t.store.open('dovetide', null);
    let release = () => {};
    const gate = new Promise<void>((done) => (release = done));
    t.tabs.forEach((tab, i) => {
      tab.syncStorage = async () => {
        journal.push(`sync ${i}`);
        if (i === 0) await gate;
      };
      tab.flushLog = async () => void journal.push(`log ${i}`);
    });
    t.host.handlers.set('profiles_save', () => void journal.push('profiles'));
    t.host.handlers.set('history_save', () => void journal.push('history'));
    const flushed = t.store.flushAll();
    await vi.advanceTimersByTimeAsync(100);
    expect(journal).toEqual(['sync 0', 'sync 1']);
    release();
    await flushed;
    expect(journal).toEqual(['sync 0', 'sync 1', 'log 0', 'log 1', 'profiles', 'history']);
  });

  it('still writes the documents when a tab fails to sync', async () => {
    const t = await startedStore();
    t.tabs[0].syncStorage = () => Promise.reject(new Error('worker gone'));
    await t.store.flushAll();
    expect(writes(t)).toEqual([1, 1]);
  });

  it.each([
    ['hidden', true, [1, 1], ['syncStorage', 'flushLog']],
    ['shown again', false, [0, 0], ['reconnectNow']],
  ])('when the page is %s', async (_, hidden, written, calls) => {
    const t = await startedStore();
    const tab = t.tabs[0];
    tab.reconnectAt = Date.now() + 5000;
    tab.reconnectNow = () => void tab.calls.push('reconnectNow');
    t.page.visibility!(hidden);
    await vi.advanceTimersByTimeAsync(0);
    expect(writes(t)).toEqual(written);
    expect(tab.calls).toEqual(calls);
  });
});

describe('closing the window', () => {
  const hangingLog = (t: TestStore) => {
    t.host.hang('log_append');
    t.tabs[0].flushLog = () => t.host.invoke('log_append', { file: 'Dovetide 2026-01-31.txt', text: 'x\r\n' });
  };

  it('flushes and lets the window close when nothing is connected', async () => {
    const t = await startedStore();
    t.page.closeHook!();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes(t)).toEqual([1, 1]);
    expect(t.page.events).toEqual(['close']);
  });

  it('lets the window close after 2 s when a log append never answers', async () => {
    const t = await startedStore();
    hangingLog(t);
    t.page.closeHook!();
    await vi.advanceTimersByTimeAsync(QUIT_FLUSH_MS - 1);
    expect(t.page.events).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.page.events).toEqual(['close']);
    expect(writes(t)).toEqual([0, 0]);
  });

  it('asks first while a tab is connecting, then quits within 2 s of Quit though the flush hangs', async () => {
    const t = await startedStore();
    t.tabs[0].setStatus('connecting');
    hangingLog(t);
    t.page.closeHook!();
    await vi.advanceTimersByTimeAsync(0);
    expect([t.store.quitPrompt, t.page.events]).toEqual([true, []]);
    void t.store.quit();
    expect([t.store.quitPrompt, t.store.quitting]).toEqual([false, true]);
    await vi.advanceTimersByTimeAsync(QUIT_FLUSH_MS);
    expect(t.page.events).toEqual(['destroy']);
  });

  it('quits without asking when the process is asked to end, within 2 s though the flush hangs', async () => {
    const t = await startedStore();
    t.tabs[0].setStatus('connected');
    hangingLog(t);
    t.page.quitHook!();
    await vi.advanceTimersByTimeAsync(QUIT_FLUSH_MS - 1);
    expect([t.store.quitPrompt, t.page.events]).toEqual([false, []]);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.page.events).toEqual(['destroy']);
  });

  it.each([
    ['"Ask before quitting" is off', false, 'connected'],
    ['no tab is connected', true, 'disconnected'],
  ] as const)('closes without asking when %s', async (_, confirmQuit, status) => {
    const t = await startedStore();
    t.store.data.settings.confirmQuit = confirmQuit;
    t.tabs[0].setStatus(status);
    t.page.closeHook!();
    await vi.advanceTimersByTimeAsync(0);
    expect([t.store.quitPrompt, t.page.events]).toEqual([false, ['close']]);
  });

  it.each([
    [true, 'connecting', true],
    [true, 'disconnected', false],
    [false, 'connected', false],
  ] as const)('in the web client asks before leaving with confirmQuit %s and a %s tab: %s', async (confirmQuit, status, asks) => {
    const t = await startedStore({ desktop: false });
    expect(t.page.closeHook).toBeNull();
    t.store.data.settings.confirmQuit = confirmQuit;
    t.tabs[0].setStatus(status);
    expect(t.page.leaveQuestion!()).toBe(asks);
  });
});
