// Self-updating in the real desktop app: a local HTTPS update server (trusted through a test CA)
// offers a newer package signed with the test key; the app downloads and verifies it, shows
// "Update ready", asks while a character is connected, and hands the package to a stand-in
// installer, ending with code 0 only when that succeeds.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { makeTestCa, type TestCa } from '../fixtures/tls-ca';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const SIGNING = resolve('tests/fixtures/update-signing');
const VERSION = '0.9.22';
const PACKAGE = `quillmere_${VERSION}_amd64.deb`;

const base64 = (text: string | Buffer) => Buffer.from(text).toString('base64');

/** Serves /quillmere/latest.json and the package it names, signed with the test key. */
async function updateServer(ca: TestCa, work: string): Promise<{ server: Server; base: string; bytes: Buffer; requests: string[] }> {
  const bytes = Buffer.from(`A stand-in for the ${VERSION} package.\n`);
  const file = join(work, PACKAGE);
  writeFileSync(file, bytes);
  execFileSync('minisign', [
    '-S',
    '-s',
    join(SIGNING, 'test.key'),
    '-x',
    `${file}.minisig`,
    '-t',
    `timestamp:1\tfile:${PACKAGE}`,
    '-m',
    file,
  ]);
  const signature = base64(readFileSync(`${file}.minisig`));
  const requests: string[] = [];
  const server = createServer({ key: ca.key, cert: ca.cert }, (request, response) => {
    requests.push(request.url ?? '');
    if (request.url === '/quillmere/latest.json') {
      const { port } = server.address() as { port: number };
      const url = `https://127.0.0.1:${port}/quillmere/${PACKAGE}`;
      response.end(JSON.stringify({ version: VERSION, notes: 'Faster maps.', platforms: { 'linux-x86_64-deb': { url, signature } } }));
    } else if (request.url === `/quillmere/${PACKAGE}`) {
      response.end(bytes);
    } else {
      response.statusCode = 404;
      response.end();
    }
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as { port: number };
  return { server, base: `https://127.0.0.1:${port}/quillmere/`, bytes, requests };
}

/** A stand-in for pkexec + apt-get: keeps what it was given, then exits with `code`. */
function installer(work: string, code: number): string {
  const script = join(work, 'install.sh');
  writeFileSync(
    script,
    [
      '#!/bin/sh',
      `echo "$#" > '${work}/argc'`,
      `echo "$1" > '${work}/argument'`,
      `cp "$1" '${work}/installed.deb'`,
      ...(code === 0 ? [] : [`echo 'E: Could not get lock /var/lib/dpkg/lock-frontend' >&2`]),
      `exit ${code}`,
    ].join('\n'),
  );
  chmodSync(script, 0o755);
  return script;
}

const CHIP = (name: string) => `[...document.querySelectorAll('header button.chip')].find((b) => b.textContent.trim() === '${name}')`;
const PROMPT = `document.querySelector('[role="alertdialog"][aria-label="Install the update?"]')`;

let cleanups: (() => Promise<unknown> | unknown)[] = [];
afterEach(async () => {
  for (const cleanup of cleanups.reverse()) await cleanup();
  cleanups = [];
});

async function setUp(code: number) {
  const work = mkdtempSync(join(tmpdir(), 'qm-update-'));
  const ca = await makeTestCa();
  cleanups.push(() => ca.remove());
  const feed = await updateServer(ca, work);
  cleanups.push(() => new Promise((done) => feed.server.close(done)));
  const game = await GameServer.start({
    script: [{ send: ['Welcome.\r\n', GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }],
    lifetime: 110_000,
  });
  cleanups.push(() => game.close());
  const homeDir = testGameHome(game.ports.tcp).home;
  const app = await Desktop.start({
    home: homeDir,
    env: {
      SSL_CERT_FILE: ca.caFile,
      XDG_CACHE_HOME: join(homeDir, '.cache'),
      QM_TEST_UPDATE_BASE_URL: feed.base,
      QM_TEST_UPDATE_PUBLIC_KEY: base64(readFileSync(join(SIGNING, 'test.pub'))),
      QM_TEST_UPDATE_INSTALLER: installer(work, code),
    },
  });
  cleanups.push(() => app.stop());
  return { app, feed, work, game, cache: join(homeDir, '.cache', 'quillmere', 'updates') };
}

describe('updates in the desktop app', () => {
  it('asks before installing over a connected character, then installs the verified package and ends with code 0', async () => {
    const { app, feed, work, game, cache } = await setUp(0);
    await game.connection(1);
    await app.waitForScript('the update ready', `return ${CHIP('Update ready')}`, 20_000);
    expect(feed.requests).toEqual(['/quillmere/latest.json', `/quillmere/${PACKAGE}`]);
    const saved = readdirSync(cache).filter((name) => name.startsWith('quillmere-update-'));
    expect(saved).toHaveLength(1);
    expect(readFileSync(join(cache, saved[0], PACKAGE))).toEqual(feed.bytes);

    await app.click(await app.element(`return ${CHIP('Update ready')}`));
    const question = await app.waitForScript<string>('the install question', `return ${PROMPT}?.textContent`);
    expect(question).toContain(`Install Quillmere ${VERSION}?`);
    expect(question).toContain('Faster maps.');
    expect(question).toContain('Quillmere restarts to install it, so your character disconnects.');
    mkdirSync('build/screenshots', { recursive: true });
    await app.screenshot('build/screenshots/update-question.png');
    expect(existsSync(join(work, 'argc'))).toBe(false);

    await app.click(
      await app.element(`return [...${PROMPT}.querySelectorAll('button')].find((b) => b.textContent === 'Install and restart')`),
    );
    expect(await app.exitCode(30_000)).toBe(0);
    expect(readFileSync(join(work, 'argc'), 'utf8')).toBe('1\n');
    const given = readFileSync(join(work, 'argument'), 'utf8').trim();
    expect(given).toMatch(new RegExp(`^${cache}/quillmere-install-[0-9a-f]{16}/${PACKAGE.replace(/\./g, '\\.')}$`));
    expect(readFileSync(join(work, 'installed.deb'))).toEqual(feed.bytes);
    // The copy handed to the installer is gone; the download waits for the next start to clear it.
    expect(existsSync(given)).toBe(false);
  });

  it('keeps running with "Update failed" when the installer fails', async () => {
    const { app, work, game } = await setUp(1);
    // The player disconnects first, so the install asks nothing.
    await game.connection(1);
    const button = `return [...document.querySelectorAll('header button.connect')].find((b) => b.textContent === 'Disconnect')`;
    await app.waitForScript('the tab connected', button);
    await app.click(await app.element(button));
    await app.waitForScript(
      'the tab disconnected',
      `return [...document.querySelectorAll('header button.connect')].some((b) => b.textContent === 'Connect')`,
    );
    await app.waitForScript('the update ready', `return ${CHIP('Update ready')}`, 20_000);
    await app.click(await app.element(`return ${CHIP('Update ready')}`));
    const failed = await app.waitForScript<string>('the failure chip', `return (${CHIP('Update failed')})?.title`, 20_000);
    expect(failed).toBe("The update couldn't be installed. Click for the reason.");
    expect(readFileSync(join(work, 'argc'), 'utf8')).toBe('1\n');
    expect(await app.run<boolean>(`return !!${PROMPT}`)).toBe(false);
    expect(await app.run<string>('return document.title')).toBe('Quillmere Mud Client');
    await expect(app.exitCode(1000)).rejects.toThrow('timed out');
  });
});
