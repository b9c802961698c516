// The Settings dialog in the real desktop app: the Sound and Logs sections name the folders of the
// user's own Documents folder, Logs prunes the log folder as soon as the number of days changes,
// About lists what the host is built from, and the Appearance and About sections are photographed.
import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const CONTROL = '\uE009';
const DIALOG = `document.querySelector('[role="dialog"][aria-label="Settings"]')`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** Clicks the navigation's button of a section and waits for its title. */
async function showSection(desktop: Desktop, title: string): Promise<void> {
  const button = await desktop.element(
    `return [...${DIALOG}.querySelectorAll('nav button')].find((button) => button.textContent.trim() === arguments[0]) ?? null`,
    title,
  );
  await desktop.click(button);
  await desktop.waitForScript(`the ${title} section`, `return ${DIALOG}?.querySelector('h3')?.textContent === ${JSON.stringify(title)}`);
}

/** Waits until the web view has painted what the page shows. */
const painted = (desktop: Desktop) =>
  desktop.runAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));');

describe('Settings in the desktop app', () => {
  it('Sound and Logs name the Documents folder of user-dirs, Logs prunes it at once; Appearance and About are photographed', async () => {
    game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 110_000 });
    const { home, saved } = testGameHome(game.ports.tcp, { settings: { welcomed: true, logDays: 0 } });
    // The user's Documents folder is not ~/Documents here.
    writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n');
    const logs = join(home, 'Papers', 'Quillmere', 'logs');
    mkdirSync(logs, { recursive: true });
    const old = join(logs, 'Test MUD Ann 2000-01-01.txt');
    writeFileSync(old, 'long ago\r\n');
    app = await Desktop.start({ home });
    const desktop = app;
    await game.connection(1);
    await desktop.waitForScript('coloured text', `return !!document.querySelector('.tab-view [role="log"] span.nf1')`);

    await desktop.chord(CONTROL, ',');
    await desktop.waitForScript('Settings', `return document.activeElement?.getAttribute('aria-current') === 'true'`);
    expect(await desktop.run<string[]>(`return [...${DIALOG}.querySelectorAll('nav button')].map((b) => b.textContent.trim())`)).toEqual([
      'General',
      'Appearance',
      'Sound',
      'Input',
      'Output',
      'Characters',
      'Logs',
      'About',
    ]);
    expect(await desktop.run<number>(`return ${DIALOG}.querySelectorAll('tr').length`)).toBe(13);

    await showSection(desktop, 'Sound');
    expect(await desktop.run<string>(`return ${DIALOG}.textContent`)).toContain(
      "Sound packs go in ~/Papers/Quillmere/sounds, in a folder named after the MUD's profile.",
    );

    // "Always" kept the old day at launch; 30 days removes it at once.
    await showSection(desktop, 'Logs');
    expect(await desktop.run<string>(`return ${DIALOG}.textContent`)).toContain('~/Papers/Quillmere/logs: one file per character per day.');
    expect(existsSync(old)).toBe(true);
    const thirty = await desktop.element(`return ${DIALOG}.querySelector('select option[value="30"]')`);
    await desktop.click(thirty);
    await expect.poll(() => existsSync(old), { timeout: 5000 }).toBe(false);
    await expect.poll(() => JSON.parse(readFileSync(saved, 'utf8')).data.settings.logDays, { timeout: 5000 }).toBe(30);

    mkdirSync('build/screenshots', { recursive: true });
    await showSection(desktop, 'Appearance');
    expect(await desktop.run<boolean>(`return !!${DIALOG}.querySelector('input[type="range"][aria-describedby]')`)).toBe(true);
    await painted(desktop);
    await desktop.screenshot('build/screenshots/desktop-settings-appearance.png');

    await showSection(desktop, 'About');
    await desktop.waitForScript('the licence list', `return ${DIALOG}.querySelectorAll('h5').length > 0`);
    expect(await desktop.run<string[]>(`return [...${DIALOG}.querySelectorAll('h5')].map((h) => h.textContent)`)).toEqual([
      'In the page',
      'Fonts',
      'Compiled into the program',
      'System libraries',
    ]);
    const about = await desktop.run<string>(`return ${DIALOG}.textContent`);
    expect(about).toContain('Version 0.9.21');
    expect(about).toContain('Made for Dovetide, and happy to play other MUDs too.');
    for (const part of [
      'Asio (standalone)',
      'nlohmann-json',
      'GTK 3',
      'WebKitGTK',
      'OpenSSL',
      'libcurl',
      'libsodium',
      'Brotli',
      'libsecret',
    ]) {
      expect(about).toContain(part);
    }
    const asio = `[...${DIALOG}.querySelectorAll('li > button')].find((b) => b.textContent.includes('Asio'))`;
    // The fonts above the item may still be loading: click once the rows have stopped moving.
    await desktop.run(`${asio}.scrollIntoView({ block: 'center' })`);
    await painted(desktop);
    await desktop.click(await desktop.element(`return ${asio} ?? null`));
    expect(await desktop.run<string | null>(`return ${asio}.getAttribute('aria-expanded')`)).toBe('true');
    expect(await desktop.run<string>(`return ${asio}.parentElement.querySelector('pre').textContent`)).toMatch(/Boost Software License/);
    await painted(desktop);
    await desktop.screenshot('build/screenshots/desktop-settings-about.png');
  });
});
