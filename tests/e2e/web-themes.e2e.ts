// Each theme as the web client draws it: chosen in the saved settings, applied by the store at start,
// read back from the page's computed style and photographed with the game's colours on screen.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { launchBrowser, seedProfiles, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';
import {
  CYRILLIC_FONT_READY,
  CYRILLIC_LINE,
  READ_LOOK,
  SIXTEEN_COLOURS,
  THEME_IDS,
  expectedLook,
  themeSettings,
  type Look,
} from './support/theme-look';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: [{ send: [COLOUR_LINES, SIXTEEN_COLOURS, CYRILLIC_LINE, GAME_PROMPT] }], lifetime: 110_000 });
  site = await servePage(await buildGamePage(game.url('ws')));
  browser = await launchBrowser({ viewport: { width: 1000, height: 640 } });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

const script = (body: string) => `(() => { ${body} })()`;

async function openWithTheme(theme: string): Promise<Page> {
  const page = await browser.newPage();
  await seedProfiles(page, JSON.stringify({ version: 1, profiles: [], settings: themeSettings(theme as never) }));
  await page.goto(site.url);
  await expect.poll(() => page.locator('.tab-view').textContent(), { timeout: 10_000 }).toContain('Привет');
  return page;
}

describe('themes in the web client', () => {
  it.each(THEME_IDS)('%s: the root variables, the body, the sixteen colours and the font', async (theme) => {
    const page = await openWithTheme(theme);
    await expect.poll(() => page.evaluate(script(CYRILLIC_FONT_READY)), { timeout: 10_000 }).toBe(true);
    const look = (await page.evaluate(script(READ_LOOK))) as Look;
    expect(look).toEqual(expectedLook(theme));
    await page.screenshot({ path: `build/screenshots/web-theme-${theme}.png` });
    await page.close();
  });
});
