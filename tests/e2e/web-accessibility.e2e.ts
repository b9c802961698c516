// The web client's views that only show after a step (the sound menu, the map's key, a fight in the
// meter with a member picked, the profile editor's characters, Settings' About with a licence open
// and the theme cards), each with nothing serious or critical for axe-core in chromium.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { seriousAxeFindings } from './support/axe';
import { browserSession, seedProfiles } from './support/browser';
import { buildGamePage } from './support/game-page';

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({ script: 'panes', lifetime: 300_000 });
});

afterAll(async () => {
  await game?.close();
});

const session = browserSession(() => buildGamePage(game.url('ws'), 'web-client'), { viewport: { width: 1280, height: 800 } });

const STORED = {
  version: 1,
  settings: { welcomed: true },
  profiles: [],
};

async function openClient(): Promise<{ page: Page; link: GameConnection }> {
  const page = await session.browser.newPage();
  await seedProfiles(page, JSON.stringify(STORED));
  const before = game.connections.length;
  await page.goto(session.site.url);
  const link = await game.connection(before + 1, 10_000);
  await expect.poll(() => page.locator('.tab-view:visible').textContent(), { timeout: 10_000 }).toContain('Welcome to Dovetide.');
  return { page, link };
}

const theme = (page: Page) =>
  page.evaluate(
    () =>
      (window as unknown as { qm: { store: { data: { settings: { appearance: { theme: string } } } } } }).qm.store.data.settings.appearance
        .theme,
  );

/** The focused theme card's value and the outline drawn round its card. */
const focusRing = (page: Page) =>
  page.evaluate(() => {
    const input = document.activeElement as HTMLInputElement;
    const style = getComputedStyle(input.closest('.card')!);
    return { focused: input.value, ring: `${style.outlineWidth} ${style.outlineStyle}` };
  });

async function typeCommand(page: Page, link: GameConnection, text: string): Promise<void> {
  const input = page.getByTestId('command');
  await input.fill(text);
  await input.press('Enter');
  await link.next({ kind: 'line', text });
}

describe('the web client for a screen reader', () => {
  it('finds nothing serious in the sound menu, the map key, the meter, the profile editor, About and the theme cards', async () => {
    const { page, link } = await openClient();
    const findings: Record<string, string[]> = {};

    await page.getByRole('button', { name: 'Sound', exact: true }).click();
    await page.getByRole('dialog', { name: 'Sound' }).waitFor();
    findings['sound menu'] = await seriousAxeFindings(page, '[role="dialog"][aria-label="Sound"]');
    await page.keyboard.press('Escape');

    await page.getByRole('button', { name: 'Room map', exact: true }).click();
    const map = page.locator('.map-pane');
    await map.getByRole('button', { name: 'Key' }).click();
    await map.getByRole('dialog', { name: 'What the marks mean' }).waitFor();
    findings['map key'] = await seriousAxeFindings(page, '.map-pane');
    await map.getByRole('button', { name: 'Key' }).click();

    await page.getByRole('button', { name: 'Damage meter' }).click();
    const meter = page.locator('.meter-pane');
    // The game's script walks through a blindness before the fight.
    await expect.poll(() => page.locator('.tab-view:visible').textContent(), { timeout: 10_000 }).toContain('You stand in Room 2.');
    for (const command of ['close eyes', 'open eyes', 'kill troll']) await typeCommand(page, link, command);
    await expect.poll(() => page.getByTestId('meter-chip').textContent(), { timeout: 10_000 }).toBe('Live · round 40');
    await meter.locator('.row', { hasText: 'Cy' }).click();
    await expect.poll(() => page.getByTestId('meter-chip').textContent()).toBe('Last fight · 41 rounds');
    findings['meter'] = await seriousAxeFindings(page, '.meter-pane');

    await page.keyboard.press('Control+Comma');
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.getByRole('button', { name: 'Appearance' }).click();
    await settings.getByText('Recommended look').waitFor();
    // The cards' notes in the light theme too, chosen by keyboard: the ring stays on the chosen card.
    findings['appearance'] = await seriousAxeFindings(page, '[data-testid="settings"]');
    await settings.getByRole('radio', { name: /^Midnight/ }).focus();
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => theme(page)).toBe('daylight');
    expect(await focusRing(page)).toEqual({ focused: 'daylight', ring: '2px solid' });
    findings['appearance, light'] = await seriousAxeFindings(page, '[data-testid="settings"]');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => theme(page)).toBe('quillmere');
    await settings.getByRole('button', { name: 'About' }).click();
    await settings.getByRole('searchbox', { name: 'Search licences' }).fill('jetbrains');
    await settings.locator('button.item').first().click();
    await settings.locator('pre').first().waitFor();
    findings['about'] = await seriousAxeFindings(page, '[data-testid="settings"]');

    await page.keyboard.press('Escape');
    await expect.poll(() => settings.count()).toBe(0);

    await page.getByRole('button', { name: 'New connection' }).click();
    await page.getByRole('dialog', { name: 'Connect' }).getByRole('button', { name: 'Edit' }).click();
    await page.getByRole('heading', { name: /^Edit / }).waitFor();
    await page.getByRole('button', { name: 'Add character' }).click();
    findings['profile editor'] = await seriousAxeFindings(page);

    expect(findings).toEqual({
      'sound menu': [],
      'map key': [],
      meter: [],
      appearance: [],
      'appearance, light': [],
      about: [],
      'profile editor': [],
    });
    await page.close();
  });
});
