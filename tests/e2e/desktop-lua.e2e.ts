// The Lua worker in the desktop app's web view: it starts from the app's own assets under the
// app's policy, and its time limit stops an endless loop.
import { afterEach, describe, expect, it } from 'vitest';
import { dirname, join } from 'node:path';
import { APP, Desktop } from './support/desktop';
import { luaWorkerPath, PLAY_WORKER_SCRIPT } from './support/lua-worker-script';

let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

describe('Lua in the desktop app', () => {
  it('starts the engine and stops an endless loop after 0.2 seconds', async () => {
    app = await Desktop.start();
    const replies = await app.runAsync<{ id: number; ops: unknown[]; ms: number; error?: string }[]>(
      PLAY_WORKER_SCRIPT,
      luaWorkerPath(join(dirname(APP), 'page')),
      [
        {
          type: 'start',
          scripts: [{ id: 'hello', code: 'send(_VERSION .. " " .. #("a\\0b"))' }],
          storage: { character: null, mud: '', global: '' },
          vars: {},
        },
        { type: 'run', chunk: 'loop', code: 'while true do end' },
      ],
    );
    expect(replies.map((reply) => [reply.id, reply.ops, reply.error])).toEqual([
      [1, [{ op: 'send', text: 'Lua 5.4 3' }], undefined],
      [2, [{ op: 'error', message: 'took longer than 0.2 seconds and was stopped', chunk: 'loop', line: null }], undefined],
    ]);
    expect(replies[1].ms).toBeGreaterThanOrEqual(200);
    expect(replies[1].ms).toBeLessThan(1000);
  });
});
