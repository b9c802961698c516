// Line automation in the web client as a player meets it, against the test game: an action that
// triggers itself, highlights, substitutions and gags on coloured text, and timers.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { launchBrowser, seedProfiles, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';

/** A line the built-in game's login patterns take as logged in, so automation and routes may send. */
const IN_GAME = 'Reconnecting. Type replay to see what you missed.\r\n';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: [{ send: IN_GAME }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 300_000 });
  site = await servePage(await buildGamePage(game.url('ws'), 'web-client'));
  browser = await launchBrowser({ viewport: { width: 1100, height: 720 } });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

/** Opens the client with the built-in game's profile holding this automation; answers its first connection. */
async function openClient(automation: unknown): Promise<{ page: Page; link: GameConnection }> {
  const page = await browser.newPage();
  await seedProfiles(page, JSON.stringify({ version: 1, profiles: [{ id: 'dovetide', name: 'Dovetide', automation }] }));
  const before = game.connections.length;
  await page.goto(site.url);
  return { page, link: await game.connection(before + 1, 10_000) };
}

const output = (page: Page) => page.locator('.tab-view:visible [role="log"]');
const lines = (link: GameConnection) =>
  link.records.filter((record) => record.kind === 'line').map((record) => (record as { text: string }).text);

/** The saved document as the page left it in its storage. */
async function saved(page: Page): Promise<{ profiles: { id: string; automation: { actions: { enabled: boolean }[] } }[] }> {
  return JSON.parse((await page.evaluate(() => localStorage.getItem('quillmere.profiles'))) ?? 'null');
}

/** Records when each command line arrives, in ms since the watch began. */
function watchLines(link: GameConnection) {
  const start = Date.now();
  const seen: { text: string; at: number }[] = [];
  const timer = setInterval(() => {
    for (const text of lines(link).slice(seen.length)) seen.push({ text, at: Date.now() - start });
  }, 20);
  return {
    now: () => Date.now() - start,
    /** The times of the lines of this text that arrived after `after`. */
    times: (text: string, after = -1) => seen.filter((line) => line.text === text && line.at > after).map((line) => line.at),
    stop: () => clearInterval(timer),
  };
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, Math.max(0, ms)));

describe('line automation', () => {
  it('an action that triggers itself fires 15 times, then is switched off with one line and saved off', async () => {
    const attack = 'The orc attacks you!\r\n';
    game.queue([
      { send: [IN_GAME, GAME_PROMPT] },
      { wait: 300 },
      { send: Array(16).fill(attack), pieces: Array(15).fill(attack.length), gap: 40 },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    const { page, link } = await openClient({ actions: [{ id: 'flee', pattern: 'attacks you', send: 'flee' }] });
    const switchedOff = 'Switched off the action "attacks you": it fired too often in a row. Check it doesn\'t match its own result.';
    await expect.poll(() => output(page).locator('.line.system').allTextContents(), { timeout: 10_000 }).toContain(switchedOff);
    await expect.poll(() => lines(link).length, { timeout: 10_000 }).toBe(15);
    await new Promise((done) => setTimeout(done, 1000));
    expect(lines(link)).toEqual(Array(15).fill('flee'));
    expect(await output(page).locator('.line.system', { hasText: 'Switched off' }).count()).toBe(1);
    await expect
      .poll(async () => (await saved(page))?.profiles.find((p) => p.id === 'dovetide')?.automation.actions[0].enabled, { timeout: 5000 })
      .toBe(false);
    await page.close();
  });

  it('stops an alias that expands too far with its own notice, and sends nothing of the line', async () => {
    // Nine levels of ten calls each, ending in an empty send: far more expansions than allowed, none of them a command.
    const levels = Array.from({ length: 9 }, (_, i) => ({
      id: `f${i}`,
      pattern: `f${i}`,
      send: Array(10)
        .fill(`f${i + 1}`)
        .join(';'),
    }));
    const { page, link } = await openClient({ aliases: [...levels, { id: 'f9', pattern: 'f9', send: '' }] });
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('Reconnecting. Type replay');
    const input = page.getByRole('textbox', { name: 'Command input' });
    await input.fill('f0;look');
    await input.press('Enter');
    await expect
      .poll(() => output(page).locator('.line.system').allTextContents())
      .toContain('The aliases in that line expand too far, so it was stopped.');
    await input.fill('north');
    await input.press('Enter');
    await link.next({ kind: 'line', text: 'north' });
    expect(lines(link)).toEqual(['north']);
    expect(await output(page).textContent()).not.toContain('200 commands');
    await page.close();
  });

  it('paints highlights, substitutes text and gags lines of coloured game text', async () => {
    game.queue([{ send: [COLOUR_LINES, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }]);
    const { page } = await openClient({
      highlights: [
        { pattern: 'Test Game', fg: '#000000', bg: '#ffcc00', wholeLine: true },
        { pattern: 'green', fg: '#ff00ff', bg: '#003300' },
        { pattern: 'blue', fg: '#ffffff' },
      ],
      actions: [
        { pattern: 'magenta', substitute: 'MAGENTA (was %0)' },
        { pattern: 'Caf', gag: true },
        { pattern: 'cyan', substitute: '<i>cyan</i>' },
      ],
    });
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('true colour');
    const text = (await output(page).textContent()) ?? '';
    expect(text).toContain('red green yellow blue MAGENTA (was magenta) <i>cyan</i> white');
    expect(await output(page).locator('i').count()).toBe(0);
    expect(text).not.toContain('Café');
    const title = output(page).locator('.line', { hasText: 'The Quillmere Test Game' });
    expect(await title.evaluate((line: HTMLElement) => line.style.background)).toBe('rgb(255, 204, 0)');
    const green = output(page).locator('span[style]', { hasText: /^green$/ });
    expect(await green.evaluate((span: HTMLElement) => [getComputedStyle(span).color, span.style.background])).toEqual([
      'rgb(255, 0, 255)',
      'rgb(0, 51, 0)',
    ]);
    // A highlight paints its first match in each line: "blue", then the blue of "bright blue".
    expect(
      await output(page)
        .locator('span[style*="color"]', { hasText: /^blue$/ })
        .count(),
    ).toBe(2);
    await page.screenshot({ path: 'build/screenshots/automation-colours.png' });
    await page.close();
  });

  it('sends a 1 s timer three times in about three seconds; a new period restarts only that timer', async () => {
    const { page, link } = await openClient({
      timers: [
        { id: 'tick', seconds: 1, send: 'tick' },
        { id: 'tock', seconds: 4, send: 'tock' },
      ],
    });
    const watch = watchLines(link);
    try {
      await expect.poll(() => watch.times('tick').length, { timeout: 6000 }).toBeGreaterThanOrEqual(3);
      const ticks = watch.times('tick');
      expect(ticks[2]).toBeGreaterThan(2000);
      expect(ticks[2] - ticks[0]).toBeGreaterThan(1500);
      expect(ticks[2] - ticks[0]).toBeLessThan(2700);

      await expect.poll(() => watch.times('tock').length, { timeout: 6000 }).toBe(1);
      const firstTock = watch.times('tock')[0];
      await sleep(firstTock + 1500 - watch.now());
      await page.evaluate(() => {
        type Timers = { automation: { timers: { seconds: number }[] } };
        const { store } = (window as unknown as { qm: { store: { data: { profiles: Timers[] }; automationChanged(): void } } }).qm;
        store.data.profiles[0].automation.timers[0].seconds = 3;
        store.automationChanged();
      });
      const changedAt = watch.now();
      await expect
        .poll(() => [watch.times('tock', changedAt).length, watch.times('tick', changedAt).length], { timeout: 6000 })
        .toEqual([1, 1]);
      // The untouched timer keeps its beat: 4 s after its last firing, not 4 s after the change.
      expect(Math.abs(watch.times('tock', changedAt)[0] - (firstTock + 4000))).toBeLessThan(700);
      // The changed one starts again with its new period.
      expect(Math.abs(watch.times('tick', changedAt)[0] - (changedAt + 3000))).toBeLessThan(700);
    } finally {
      watch.stop();
    }
    await page.close();
  });
});
