// A long session through the real desktop app: a million numbered lines from the test game reach
// the page's connection over the host's TCP, worked through in slices, none lost or out of order,
// with the game's GMCP messages, prompts and the end of the link each in its place among them.
import { resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { numberedSteps } from '../fixtures/scenario-numbered';
import { Desktop } from './support/desktop';
import type { NumberedState } from './support/numbered-probe-page';
import { pageScript } from './support/page-script';

const LINES = 1_000_000;
const BLOCK = 5000;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** The two connection lines, a GMCP message and a prompt per block, and the end. */
const EVENTS = 2 + (2 * LINES) / BLOCK + 1;

describe('a long session in the desktop app', () => {
  it('delivers a million numbered lines in order, with GMCP, prompts and the end among them in place', async () => {
    game = await GameServer.start({ script: numberedSteps(LINES), lifetime: 170_000 });
    app = await Desktop.start();
    await app.run(`${await pageScript(resolve('tests/e2e/support/numbered-probe-page.ts'))}; return true;`);
    await app.run('window.__qmNumbered.start(arguments[0], arguments[1]); return true;', game.host, game.ports.tcp);
    const done = await app.waitForScript<NumberedState>(
      'the end of the link',
      `const s = window.__qmNumbered.state(); return s.fault !== null || s.events >= ${EVENTS} ? s : null;`,
      150_000,
    );
    expect(done.fault).toBeNull();
    expect(done.lines).toBe(LINES);
    const blocks = Array.from({ length: LINES / BLOCK }, (_, i) => (i + 1) * BLOCK);
    expect(await app.run<string[]>('return window.__qmNumbered.events()')).toEqual([
      'system Connecting to Test… after 0',
      'system Connected to Test. after 0',
      ...blocks.flatMap((n) => [`gmcp {"lines":${n}} after ${n}`, `prompt ${n}>  after ${n}`]),
      `system Disconnected. after ${LINES}`,
    ]);
  }, 200_000);
});
