import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppInfo } from './page-updates';
import { CHECK_EVERY_MS, FIRST_CHECK_MS, INSTALL_FLUSH_MS, UpdateStore } from './update-store.svelte';

type Answer = unknown | { reject: string } | { pending: true };

/** The host below the command bridge: each command answers from a queue, else with its standing answer. */
class FakeHost {
  calls: string[] = [];
  answers = new Map<string, Answer[]>();
  standing = new Map<string, Answer>([
    ['app_info', { flavour: 'website', version: '0.9.21', updates: true } satisfies AppInfo],
    ['update_check', { version: '0.9.22', notes: 'Faster maps.' }],
    ['update_download', null],
    ['update_install', null],
  ]);

  then(cmd: string, ...answers: Answer[]): void {
    this.answers.set(cmd, [...(this.answers.get(cmd) ?? []), ...answers]);
  }

  invoke = <T>(cmd: string): Promise<T> => {
    this.calls.push(cmd);
    const queued = this.answers.get(cmd);
    const answer = queued && queued.length > 0 ? queued.shift() : this.standing.get(cmd);
    if (answer && typeof answer === 'object' && 'reject' in answer) return Promise.reject(answer.reject);
    if (answer && typeof answer === 'object' && 'pending' in answer) return new Promise<T>(() => {});
    return Promise.resolve(answer as T);
  };
}

function makeStore(options: { desktop?: boolean; connected?: number; flushAll?: () => Promise<void> } = {}) {
  const host = new FakeHost();
  const flushes: string[] = [];
  const store = new UpdateStore({
    desktop: options.desktop ?? true,
    invoke: host.invoke,
    connectedCount: () => options.connected ?? 0,
    flushAll: options.flushAll ?? (async () => void flushes.push('flushed')),
  });
  return { host, store, flushes };
}

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('UpdateStore schedule', () => {
  it('checks 15 s after start and every 6 hours, then waits for the player once ready', async () => {
    const { host, store } = makeStore();
    host.then('update_check', null);
    await store.init();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(host.calls).toEqual(['app_info']);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.calls).toEqual(['app_info', 'update_check']);
    expect(store.status).toBe('none');

    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(host.calls).toEqual(['app_info', 'update_check', 'update_check', 'update_download']);
    expect(store.status).toBe('ready');
    expect(store.available).toEqual({ version: '0.9.22', notes: 'Faster maps.' });

    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
    expect(host.calls).toHaveLength(4);
  });

  it.each([
    ['the web client', { desktop: false }, undefined, []],
    ['a build without updates', {}, { flavour: 'website', version: '0.9.21', updates: false }, ['app_info']],
    ['a failing app_info', {}, { reject: 'no host' }, ['app_info']],
  ])('%s never checks', async (_name, options, info, calls) => {
    const { host, store } = makeStore(options);
    if (info) host.then('app_info', info);
    await store.init();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
    await store.check();
    expect(host.calls).toEqual(calls);
    expect(store.status).toBe('idle');
    expect(store.error).toBe('');
  });
});

describe('UpdateStore check', () => {
  it('shows the host text of a failure unchanged, and starts over at the next check', async () => {
    const { host, store } = makeStore();
    await store.init();
    host.then('update_download', { reject: "the update isn't signed by us, so it wasn't installed" });
    await store.check();
    expect(store.status).toBe('error');
    expect(store.error).toBe("the update isn't signed by us, so it wasn't installed");
    expect(store.available?.version).toBe('0.9.22');

    // Nothing newer now: the offer stays known but the failure is over.
    host.then('update_check', null);
    await store.check();
    expect(store.status).toBe('none');
    expect(store.error).toBe('');
    expect(store.available?.version).toBe('0.9.22');

    host.then('update_check', { reject: "couldn't reach the update server (http status: 404)" });
    await store.check();
    expect(store.status).toBe('error');
    expect(store.error).toBe("couldn't reach the update server (http status: 404)");
  });

  it('never overlaps a check that is still running', async () => {
    const { host, store } = makeStore();
    await store.init();
    host.then('update_download', { pending: true });
    void store.check();
    await settle();
    expect(store.status).toBe('downloading');
    await store.check();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(host.calls).toEqual(['app_info', 'update_check', 'update_download']);
  });
});

describe('UpdateStore install', () => {
  it('asks first while a character is connected, else installs at once after saving', async () => {
    const asked = makeStore({ connected: 2 });
    asked.store.offer();
    expect(asked.store.prompt).toBe(true);
    expect(asked.host.calls).toEqual([]);

    const direct = makeStore({ connected: 0 });
    direct.store.offer();
    await settle();
    expect(direct.store.prompt).toBe(false);
    expect(direct.flushes).toEqual(['flushed']);
    expect(direct.host.calls).toEqual(['update_install']);
  });

  it('gives a save that never finishes 2 seconds, and ignores one that fails', async () => {
    const hanging = makeStore({ flushAll: () => new Promise(() => {}) });
    hanging.store.prompt = true;
    void hanging.store.install();
    expect(hanging.store.prompt).toBe(false);
    await vi.advanceTimersByTimeAsync(INSTALL_FLUSH_MS - 1);
    expect(hanging.host.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(hanging.host.calls).toEqual(['update_install']);

    const failing = makeStore({ flushAll: () => Promise.reject(new Error('disk full')) });
    await failing.store.install();
    expect(failing.host.calls).toEqual(['update_install']);
  });

  it('ignores the chip while the installer runs (its password dialog may be open)', async () => {
    const { host, store } = makeStore({ connected: 1 });
    host.then('update_install', { pending: true });
    void store.install();
    await settle();
    store.offer();
    await store.install();
    expect(store.prompt).toBe(false);
    expect(host.calls).toEqual(['update_install']);
  });

  it('a failed install shows "error" with the host text, and the next check downloads again', async () => {
    const { host, store } = makeStore();
    await store.init();
    await store.check();
    expect(store.status).toBe('ready');
    host.then('update_install', { reject: "couldn't install the update (the installer ended with code 1)" });
    await store.install();
    expect(store.status).toBe('error');
    expect(store.error).toBe("couldn't install the update (the installer ended with code 1)");
    await store.check();
    expect(store.status).toBe('ready');
    expect(host.calls.filter((c) => c === 'update_download')).toHaveLength(2);
  });
});
