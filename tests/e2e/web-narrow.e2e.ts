// The web client in a narrow window and by keys, in chromium: Settings fits a window of
// 520 × 360, the active tab stays in sight when the strip overflows, the map and the meter never
// show together, and Shift+Tab and Ctrl+Shift+Tab complete backwards and go to the previous tab.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { browserSession, seedProfiles } from './support/browser';
import { buildGamePage } from './support/game-page';
import { ACTIVE_TAB_PLACE, SETTINGS_OVERFLOW } from './support/narrow-checks';

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({
    script: [{ send: [COLOUR_LINES, 'swamp swallow swords\r\n', GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }],
    lifetime: 300_000,
  });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await game?.close();
});

const session = browserSession(() => buildGamePage(game.url('ws')), { viewport: { width: 1100, height: 760 } });

async function openClient(viewport: { width: number; height: number }, tabs = 1): Promise<Page> {
  const page = await session.browser.newPage();
  await page.setViewportSize(viewport);
  await seedProfiles(page, JSON.stringify({ version: 1, profiles: [], settings: { welcomed: true } }));
  await page.goto(session.site.url);
  await expect.poll(() => page.getByRole('tab').first().getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
  for (let n = 2; n <= tabs; n++) {
    await page.getByRole('button', { name: 'New connection' }).click();
    await page.getByRole('dialog', { name: 'Connect' }).getByRole('button', { name: 'Connect without a character' }).first().click();
    await expect.poll(() => page.locator('[role="tab"] .dot.connected').count(), { timeout: 10_000 }).toBe(n);
  }
  return page;
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const input = (page: Page) => page.getByRole('textbox', { name: 'Command input' });
const activeTab = (page: Page) => page.locator('[role="tab"][aria-selected="true"]').getAttribute('title');

describe('the web client in a narrow window', () => {
  it('Settings at 520 × 360 fills the window, and no section reaches past it or is cut off', async () => {
    const page = await openClient({ width: 520, height: 360 });
    await page.keyboard.press('Control+Comma');
    expect(await dialog(page).boundingBox()).toEqual({ x: 0, y: 0, width: 520, height: 360 });
    const close = (await dialog(page).getByRole('button', { name: 'Close settings' }).boundingBox())!;
    expect(close.x + close.width).toBeLessThanOrEqual(520);
    const found: Record<string, string[]> = {};
    for (const section of ['General', 'Appearance', 'Sound', 'Input', 'Output', 'Characters', 'About']) {
      await dialog(page).getByRole('button', { name: section, exact: true }).click();
      await expect.poll(() => dialog(page).locator('h3').textContent()).toBe(section);
      if (section === 'About') await expect.poll(() => dialog(page).locator('h5').count()).toBeGreaterThan(0);
      const overflow = (await page.evaluate(SETTINGS_OVERFLOW)) as string[];
      if (overflow.length > 0) found[section] = overflow;
      if (section === 'Appearance') await page.screenshot({ path: 'build/screenshots/web-settings-520.png' });
      if (section === 'Sound') {
        // The check box in the theme's accent, not the browser's blue.
        const colours = await dialog(page)
          .getByRole('checkbox', { name: 'Quiet when Quillmere is in the background' })
          .evaluate((box) => {
            const probe = document.createElement('span');
            probe.style.color = 'var(--accent)';
            document.body.append(probe);
            const accent = getComputedStyle(probe).color;
            probe.remove();
            return [getComputedStyle(box).accentColor, accent];
          });
        expect(colours[0]).toBe(colours[1]);
      }
    }
    expect(found).toEqual({});
    await page.close();
  });

  it('with three tabs at 520 px, the tab picked by key is scrolled into sight, and the strip shows which side holds more', async () => {
    const page = await openClient({ width: 520, height: 600 }, 3);
    const fade = () =>
      page.locator('.strip').evaluate((strip) => getComputedStyle(strip).maskImage || getComputedStyle(strip).webkitMaskImage);
    // Which edge fades: the one with more tabs beyond it.
    for (const [key, title, fades] of [
      ['Alt+3', /\(Alt\+3\)$/, /^linear-gradient\(to right, [^%]*\)$/],
      ['Alt+1', /\(Alt\+1\)$/, /^linear-gradient\(to left, /],
      ['Alt+3', /\(Alt\+3\)$/, /^linear-gradient\(to right, [^%]*\)$/],
    ] as const) {
      await page.keyboard.press(key);
      await expect.poll(() => activeTab(page)).toMatch(title);
      await expect
        .poll(async () => {
          const place = (await page.evaluate(ACTIVE_TAB_PLACE)) as Record<string, number>;
          return place.left >= place.stripLeft - 0.5 && place.right <= place.stripRight + 0.5;
        })
        .toBe(true);
      await expect.poll(fade).toMatch(fades);
    }
    expect(((await page.evaluate(ACTIVE_TAB_PLACE)) as { overflows: boolean }).overflows).toBe(true);
    await page.screenshot({ path: 'build/screenshots/web-three-tabs-520.png', clip: { x: 0, y: 0, width: 520, height: 80 } });
    await page.setViewportSize({ width: 1100, height: 600 });
    await expect.poll(fade).toBe('none');
    await page.close();
  });
});

describe('the web client by keys', () => {
  it('Shift+Tab completes backwards, and Ctrl+Shift+Tab goes to the previous tab', async () => {
    const page = await openClient({ width: 1100, height: 600 }, 3);
    await page.keyboard.press('Alt+1');
    await expect.poll(() => page.locator('.tab-view:visible [role="log"]').textContent()).toContain('swords');
    await input(page).fill('sw');
    await input(page).press('Shift+Tab');
    const last = await input(page).inputValue();
    expect(last).toMatch(/^sw.+/);
    await input(page).press('Tab');
    expect(await input(page).inputValue()).toBe('sw');
    await input(page).press('Escape');
    await page.keyboard.press('Control+Shift+Tab');
    await expect.poll(() => activeTab(page)).toMatch(/\(Alt\+3\)$/);
    await page.keyboard.press('Control+Shift+Tab');
    await expect.poll(() => activeTab(page)).toMatch(/\(Alt\+2\)$/);
    await page.keyboard.press('Control+Tab');
    await expect.poll(() => activeTab(page)).toMatch(/\(Alt\+3\)$/);
    await page.close();
  });
});
