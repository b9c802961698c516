// The built-in game's login screen in the web client, against the test game's announcement, banner
// and name prompt: the screen in place of the banner, the prompt joining it, the rest once the
// player is in, the still screen under reduced motion, and the plain text when anything is off.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { BROKEN_BANNERS, bannerMarkup, toAnsi } from '../fixtures/login-banners';
import { IN_GAME_LINE, NAME_PROMPT, screenScript, type ScreenScriptOptions } from '../fixtures/scenario-screens';
import { prompt } from '../fixtures/script';
import { launchBrowser, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: 'screens', lifetime: 300_000 });
  site = await servePage(await buildGamePage(game.url('ws'), 'web-client'));
  browser = await launchBrowser({ viewport: { width: 1280, height: 800 } });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

const LOG = '.tab-view [role="log"]';

/** The output's lines as text, without any login screen's characters. */
const scrollback = (page: Page) =>
  page.evaluate((log) => {
    const copy = document.querySelector(log)!.cloneNode(true) as HTMLElement;
    for (const screen of copy.querySelectorAll('.qmscr')) screen.remove();
    return copy.innerText;
  }, LOG);

/** The banner rows' words, as they would show in plain text. */
const bannerWords = (rows: readonly string[]) => rows.map((row) => row.replace(/\{[^}]+\}/g, '').trim()).filter((row) => row !== '');

async function play(
  options: ScreenScriptOptions,
  motion: 'reduce' | 'no-preference' = 'no-preference',
): Promise<{ page: Page; link: GameConnection }> {
  // The script of every connection from now on, so no stray one takes a queued script meant for this page.
  game.script(screenScript(options));
  const before = game.connections.length;
  const page = await browser.newPage();
  await page.emulateMedia({ reducedMotion: motion });
  await page.goto(site.url);
  return { page, link: await game.connection(before + 1, 10_000) };
}

async function typeLine(page: Page, link: GameConnection, text: string): Promise<void> {
  const input = page.getByTestId('command');
  await input.fill(text);
  await input.press('Enter');
  await link.next({ kind: 'line', text });
}

describe('the login screen in the web client', () => {
  it('replaces the banner, joins the prompt when drawn in, and rests once the player is in', async () => {
    const { page, link } = await play({ name: 'blood', narrow: true });
    const screen = page.locator(`${LOG} .qmscr`);
    await expect.poll(() => screen.count(), { timeout: 10_000 }).toBe(1);
    expect((await screen.getAttribute('class'))?.split(' ')).toEqual(expect.arrayContaining(['qmscr', 'narrow', 'joined']));
    expect(await screen.getByRole('img').getAttribute('aria-label')).toContain('the Blood Dream');

    // The banner's words are the screen's characters, not lines of the scrollback.
    const shown = await scrollback(page);
    expect(shown).toContain(NAME_PROMPT.trim());
    for (const words of bannerWords(bannerMarkup('blood', true))) expect(shown).not.toContain(words);
    expect(await screen.textContent()).toContain('~ the Blood Dream ~');
    expect(await page.locator('.output-view').getAttribute('class')).toContain('staging');

    // The prompt waits until the screen has drawn it in.
    const prompt = page.locator(`${LOG} .intro-prompt`);
    expect(await prompt.getAttribute('class')).toContain('qmscr-prompt');
    expect(await prompt.getAttribute('class')).toContain('waiting');
    await expect.poll(async () => (await prompt.getAttribute('class'))?.includes('waiting'), { timeout: 15_000 }).toBe(false);

    await typeLine(page, link, 'Ann');
    // The password prompt empties the input as it masks it: the password goes in after that.
    await expect.poll(() => page.getByTestId('command').getAttribute('type'), { timeout: 10_000 }).toBe('password');
    await typeLine(page, link, 'secret');
    await expect.poll(() => scrollback(page), { timeout: 10_000 }).toContain(IN_GAME_LINE);
    await expect.poll(() => page.locator('.output-view').getAttribute('class')).not.toContain('staging');
    expect(await screen.getAttribute('class')).toContain('still');
    await page.close();
  });

  it('shows the whole screen at once under reduced motion', async () => {
    const { page } = await play({ name: 'golden', narrow: false }, 'reduce');
    const screen = page.locator(`${LOG} .qmscr`);
    await expect.poll(() => screen.count(), { timeout: 10_000 }).toBe(1);
    const classes = (await screen.getAttribute('class'))?.split(' ');
    expect(classes).toEqual(expect.arrayContaining(['qmscr', 'still', 'motionless']));
    expect(classes).not.toContain('narrow');
    const prompt = page.locator(`${LOG} .intro-prompt`);
    expect(await prompt.getAttribute('class')).toContain('still');
    expect(await prompt.getAttribute('class')).not.toContain('waiting');
    expect(await screen.textContent()).toContain('Based on ROM');
    await page.close();
  });

  it('writes a wide banner of 16 rows as plain text, in order, with the prompt after it', async () => {
    const broken = BROKEN_BANNERS.wideSixteenRows;
    const { page } = await play({ name: broken.name, narrow: broken.narrow, banner: toAnsi(broken.rows) });
    await expect.poll(() => scrollback(page), { timeout: 10_000 }).toContain(NAME_PROMPT.trim());
    const shown = await scrollback(page);
    const places = [...bannerWords(broken.rows), NAME_PROMPT.trim()].map((words) => shown.indexOf(words));
    expect(places.every((at) => at >= 0)).toBe(true);
    expect(places).toEqual([...places].sort((a, b) => a - b));
    expect(await page.locator('.qmscr').count()).toBe(0);
    await page.close();
  });

  it('writes the banner plainly when no prompt follows within 3 s, and the prompt after it', async () => {
    // The test sends the prompt itself once the banner shows: a server-timed delay races a loaded page.
    const { page, link } = await play({ name: 'blood', narrow: true, holdPrompt: true });
    const words = bannerWords(bannerMarkup('blood', true));
    await expect.poll(() => scrollback(page), { timeout: 10_000, interval: 50 }).toContain(words[1]);
    await link.send(prompt(NAME_PROMPT));
    await expect.poll(() => scrollback(page), { timeout: 10_000 }).toContain(NAME_PROMPT.trim());
    const shown = await scrollback(page);
    expect(shown.indexOf(words.at(-1)!)).toBeLessThan(shown.indexOf(NAME_PROMPT.trim()));
    expect(await page.locator('.qmscr').count()).toBe(0);
    await page.close();
  });
});
