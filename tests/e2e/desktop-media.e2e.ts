// The game's sounds in the desktop app: the test game sets its sound address on its own HTTPS host
// and plays an effect, a tagged ambience and music, which are downloaded into the MUD's sound folder
// and reach the audio output; a sound from another host and a missing one are listed in the sound menu.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { join, resolve } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { FOREIGN_SOUND, MEDIA_FILES, mediaSteps, squareWave } from '../fixtures/media';
import { makeTestCa, type TestCa } from '../fixtures/tls-ca';
import { Desktop } from './support/desktop';
import { pageScript } from './support/page-script';
import { testGameHome } from './support/test-home';

const HOST = '127.0.0.2';
const ENTER = '\uE007';
const FILES = new Map(
  Object.values(MEDIA_FILES).map((name) => [`/sounds/${name}`, squareWave(0.5, name === MEDIA_FILES.effect ? 0.6 : 4)]),
);

let tap: string;
let ca: TestCa;
let soundHost: Server;
let base: string;
let app: Desktop | null = null;
let game: GameServer | null = null;

beforeAll(async () => {
  tap = await pageScript(resolve('tests/e2e/support/audio-tap.ts'));
  ca = await makeTestCa();
  soundHost = createServer({ key: ca.key, cert: ca.cert }, (request, response) => {
    const file = FILES.get(decodeURIComponent(request.url ?? ''));
    if (file) response.writeHead(200, { 'Content-Type': 'audio/wav' }).end(file);
    else response.writeHead(404).end('not here');
  });
  await new Promise<void>((done) => soundHost.listen(0, HOST, done));
  base = `https://${HOST}:${(soundHost.address() as { port: number }).port}/sounds/`;
});

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

afterAll(async () => {
  soundHost.close();
  await ca.remove();
});

const PEAK = 'return window.__qmAudioTap.peak()';
const SOUND_BUTTON = `document.querySelector('button[aria-label^="Sound"]')`;

describe("the game's sounds in the desktop app", () => {
  it('downloads and plays an effect, ambience and music, and lists the sounds it could not play', async () => {
    game = await GameServer.start({ script: mediaSteps(base), lifetime: 110_000 });
    const { home } = testGameHome(game.ports.tcp, {
      // Without a window manager the window may never get the focus.
      settings: { welcomed: true, audio: { quietInBackground: false } },
      profile: { allowSoundDownloads: true },
    });
    app = await Desktop.start({ home, env: { SSL_CERT_FILE: ca.caFile } });
    const desktop = app;
    await desktop.run(`${tap}; return true;`);
    await desktop.waitForScript(
      'the sound address',
      `return document.querySelector('.tab-view')?.textContent.includes('The bard tunes up.')`,
    );
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const quiet = () => desktop.waitForScript('silence', `return window.__qmAudioTap.peak() < 0.01`, 10_000);
    const heard = async (command: string) => {
      await desktop.keys(command, ENTER);
      return desktop.waitForScript<boolean>(`the ${command}`, `return window.__qmAudioTap.peak() > 0.05`, 15_000);
    };

    expect(await heard('effect')).toBe(true);
    // The effect plays once and ends.
    await quiet();
    expect(await heard('ambience')).toBe(true);
    await desktop.keys('quiet', ENTER);
    await quiet();
    expect(await heard('music')).toBe(true);
    expect(await desktop.run<number>(PEAK)).toBeGreaterThan(0.05);

    const folder = join(home, 'Documents', 'Quillmere', 'sounds', 'Test MUD');
    expect(readFileSync(join(folder, MEDIA_FILES.effect))).toEqual(FILES.get(`/sounds/${MEDIA_FILES.effect}`));
    expect(existsSync(join(folder, MEDIA_FILES.ambience))).toBe(true);

    await desktop.keys('foreign', ENTER);
    await desktop.keys('missing', ENTER);
    await desktop.waitForScript('the warning dot', `return !!${SOUND_BUTTON}.querySelector('[data-testid="sound-trouble-dot"]')`);
    expect(await desktop.run(`return ${SOUND_BUTTON}.title`)).toBe("Some sounds couldn't be played");
    await desktop.run(`${SOUND_BUTTON}.click(); return true;`);
    const listed = await desktop.waitForScript<string[]>(
      'the troubles',
      `const items = [...document.querySelectorAll('[role="dialog"][aria-label="Sound"] li')].map((li) => li.textContent);
       return items.length === 2 && items`,
    );
    expect(listed).toEqual([
      `Sound "far.wav" comes from ${FOREIGN_SOUND}, which isn't part of ${HOST}, so it wasn't downloaded.`,
      'Sound "nowhere.wav" couldn\'t be loaded: download failed (http status: 404)',
    ]);
    expect(await desktop.run(`return document.querySelector('.tab-view').textContent`)).toContain(
      "Some sounds couldn't be played. The sound button lists them.",
    );
  });
});
