// The desktop app ended from outside (a logout, `kill`, Ctrl+C in a terminal), and a page that
// tries to navigate its own window away.
import { afterEach, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const KEY = { enter: '\uE007', control: '\uE009' };
const FIRST_TAB = `document.querySelector('[role="tab"]')?.getAttribute('aria-label') ?? ''`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

describe('a signal to the desktop app', () => {
  it.each(['SIGTERM', 'SIGINT', 'SIGHUP'] as const)(
    '%s while connected: the page flushes, the typed line and the last setting are on disk, the code is 0',
    async (signal) => {
      game = await GameServer.start({ script: [{ send: [GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 60_000 });
      const { home, folder } = testGameHome(game.ports.tcp, { host: game.host });
      app = await Desktop.start({ home });
      await app.waitForScript('the tab connected', `return ${FIRST_TAB}.startsWith('Ann, connected')`, 15_000);
      await game.connection(1);
      await app.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
      await app.keys('look', KEY.enter);
      await expect.poll(() => game!.connections[0]?.records.some((r) => r.kind === 'line'), { timeout: 5000 }).toBe(true);
      // A zoom step is saved only after a short pause, and the history after several seconds.
      await app.chord(KEY.control, '=');
      process.kill(app.pid(), signal);
      expect(await app.exitCode()).toBe(0);
      const profiles = JSON.parse(readFileSync(join(folder, 'profiles.json'), 'utf8'));
      expect(profiles.data.settings.appearance.zoom).toBe(1.1);
      const history = JSON.parse(readFileSync(join(folder, 'history.json'), 'utf8'));
      expect(history.data['testmud/ann']).toEqual(['look']);
    },
  );

  it('a second signal ends the app at once when the page does not end it', async () => {
    app = await Desktop.start();
    await app.run('window.__qmHost.quitRequested = () => { window.__asked = true; return true; }; return true;');
    const pid = app.pid();
    process.kill(pid, 'SIGTERM');
    await app.waitForScript('the quit request to reach the page', 'return window.__asked === true');
    const started = Date.now();
    process.kill(pid, 'SIGTERM');
    expect(await app.exitCode()).toBe(0);
    expect(Date.now() - started).toBeLessThan(2000);
  });

  it('a page that never answers is ended after a grace period', async () => {
    app = await Desktop.start();
    await app.run('window.__qmHost.quitRequested = () => true; return true;');
    process.kill(app.pid(), 'SIGTERM');
    expect(await app.exitCode(10_000)).toBe(0);
  });
});

describe('the window keeps the client', () => {
  it.each(['about:blank', 'about:srcdoc', 'ABOUT:BLANK'])('refuses a navigation to %s', async (address) => {
    app = await Desktop.start();
    await app.run('window.__stillHere = true; location.href = arguments[0]; return true;', address);
    await new Promise((done) => setTimeout(done, 500));
    expect(await app.run('return [location.href, window.__stillHere === true, !!document.querySelector("#app *")]')).toEqual([
      'quillmere://app/index.html',
      true,
      true,
    ]);
  });

  // An address the page made itself: a document of it would replace the client all the same.
  it.each([
    ['blob:', `URL.createObjectURL(new Blob(['<p>replaced</p>'], { type: 'text/html' }))`],
    ['data:', `'data:text/html,<p>replaced</p>'`],
  ])('refuses to show a %s document in its place', async (_kind, address) => {
    app = await Desktop.start();
    await app.run(`window.__stillHere = true; location.href = ${address}; return true;`);
    await new Promise((done) => setTimeout(done, 500));
    expect(await app.run('return [location.href, window.__stillHere === true, !!document.querySelector("#app *")]')).toEqual([
      'quillmere://app/index.html',
      true,
      true,
    ]);
  });
});
