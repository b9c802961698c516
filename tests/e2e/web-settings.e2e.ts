// The Settings dialog in the web client, as a player meets it in chromium: every section by
// keyboard alone, the text's size and spacing reaching the game text, font names typed by hand,
// the licence list, the narrow layout, and axe in each section.
import { mkdirSync, readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { browserSession, seedProfiles } from './support/browser';
import { buildGamePage } from './support/game-page';

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 300_000 });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await game?.close();
});

const session = browserSession(() => buildGamePage(game.url('ws')), { viewport: { width: 1100, height: 760 } });

const SECTIONS = ['General', 'Appearance', 'Sound', 'Input', 'Output', 'Characters', 'About'];

async function openClient(settings: Record<string, unknown> = {}, viewport?: { width: number; height: number }): Promise<Page> {
  const page = await session.browser.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await seedProfiles(page, JSON.stringify({ version: 1, profiles: [], settings: { welcomed: true, ...settings } }));
  await page.goto(session.site.url);
  await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
  return page;
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const sectionTitle = (page: Page) => dialog(page).locator('h3').textContent();

/** The focused element's name as a player hears it, and whether it lies inside the dialog. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement as HTMLInputElement | null;
    if (!element) return { name: '', inside: false };
    const name = element.getAttribute('aria-label') ?? element.labels?.[0]?.textContent ?? element.textContent ?? '';
    return { name: name.replace(/\s+/g, ' ').trim(), inside: !!element.closest('[role="dialog"]') };
  });

const axeSource = readFileSync('node_modules/axe-core/axe.min.js', 'utf8');

/** Serious and critical axe findings inside the dialog. */
async function audit(page: Page): Promise<string[]> {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    type Result = { violations: { id: string; impact: string; nodes: { target: string[] }[] }[] };
    const axe = (window as unknown as { axe: { run(context: unknown): Promise<Result> } }).axe;
    const result = await axe.run({ include: [['[data-testid="settings"]']] });
    return result.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

/** From the focused General button: Tab round the whole dialog back to it, naming what took the focus. */
async function walkRound(page: Page): Promise<string[]> {
  const reached: string[] = [];
  for (let step = 0; step < 80; step++) {
    await page.keyboard.press('Tab');
    const { name, inside } = await focused(page);
    expect(inside, `Tab left the dialog after ${reached.join(' / ')}`).toBe(true);
    if (name === 'General') return reached;
    reached.push(name);
  }
  throw new Error(`Tab never came back to General: ${reached.join(' / ')}`);
}

const EXPECTED: Record<string, (string | RegExp)[]> = {
  General: ['When Quillmere starts', 'Ask before quitting'],
  Appearance: [/^Quillmere Recommended/, /^Soft Recommended/, 'Font', 'Size', 'Line spacing', "The theme's", 'Accent colour'],
  Sound: [],
  Input: ['Keep the command after sending', 'Arrow keys', 'Check spelling as you type', 'Remember command history', 'Commands remembered'],
  Output: [
    'Show the commands you send',
    'Copy text when you select it',
    'Make web links clickable',
    'Ask before opening a link',
    'Show the time when pointing at a line',
    'Animated login screen',
    'Zone backgrounds',
    'Damage meter',
    'Scrollback',
  ],
  Characters: ['Edit'],
  About: ['Dovetide', 'Search licences', /^svelte /, /^@fontsource\/jetbrains-mono /],
};

describe('Settings in the web client', () => {
  it('walks every section by keyboard alone, with nothing serious for axe in any', async () => {
    const page = await openClient();
    await page.keyboard.press('Control+Comma');
    await expect.poll(() => focused(page)).toEqual({ name: 'General', inside: true });
    const navigation = dialog(page).getByRole('navigation', { name: 'Settings sections' });
    expect(await navigation.getByRole('button').allTextContents()).toEqual(SECTIONS.map((title) => expect.stringContaining(title)));

    for (const [index, title] of SECTIONS.entries()) {
      for (let step = 0; step < index; step++) await page.keyboard.press('Tab');
      expect((await focused(page)).name).toBe(title);
      await page.keyboard.press('Enter');
      await expect.poll(() => sectionTitle(page)).toBe(title);
      expect(await navigation.locator('[aria-current="true"]').textContent()).toContain(title);
      if (title === 'About') await dialog(page).getByRole('searchbox', { name: 'Search licences' }).waitFor();
      expect(await audit(page), title).toEqual([]);
      // Back to the start of the navigation, then all the way round.
      await navigation.getByRole('button', { name: 'General' }).focus();
      const reached = await walkRound(page);
      expect(reached.slice(0, SECTIONS.length), title).toEqual([...SECTIONS.slice(1), 'Close settings']);
      const controls = reached.slice(SECTIONS.length);
      for (const wanted of EXPECTED[title]) {
        expect(
          controls.some((name) => (typeof wanted === 'string' ? name === wanted : wanted.test(name))),
          `${title}: ${wanted} in ${controls.join(' / ')}`,
        ).toBe(true);
      }
    }
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog(page).count()).toBe(0);
    await expect.poll(() => focused(page)).toMatchObject({ name: 'Command input' });
    await page.close();
  });

  it("size and line spacing change the game text's font as the sliders move", async () => {
    const page = await openClient();
    const text = page.locator('.tab-view:visible .pane');
    const font = () => text.evaluate((element) => [getComputedStyle(element).fontSize, getComputedStyle(element).lineHeight]);
    expect(await font()).toEqual(['15px', '21px']);
    await page.keyboard.press('Control+Comma');
    await dialog(page).getByRole('button', { name: 'Appearance' }).click();
    await expect.poll(() => dialog(page).getByText('Recommended look').count()).toBe(1);

    await dialog(page).getByRole('slider', { name: 'Size' }).focus();
    for (let press = 0; press < 3; press++) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Tab');
    for (let press = 0; press < 2; press++) await page.keyboard.press('ArrowRight');
    expect(await dialog(page).locator('output').allTextContents()).toEqual(['18px', '1.50']);
    expect(await font()).toEqual(['18px', '27px']);
    expect(
      await dialog(page)
        .locator('[role="group"][aria-label="Preview"]')
        .evaluate((element) => getComputedStyle(element).fontSize),
    ).toBe('18px');

    await dialog(page).getByRole('button', { name: 'Reset to recommended' }).click();
    expect(await font()).toEqual(['15px', '21px']);
    await expect.poll(() => dialog(page).getByText('Recommended look').count()).toBe(1);
    await page.close();
  });

  it('"Another font…" takes a typed name only when it is one; the dialog shows it there again', async () => {
    const page = await openClient();
    const family = () => page.locator('.tab-view:visible .pane').evaluate((element) => getComputedStyle(element).fontFamily);
    const saved = () =>
      page.evaluate(() => JSON.parse(localStorage.getItem('quillmere.profiles') ?? '{}')?.settings?.appearance?.font as string | undefined);
    await page.keyboard.press('Control+Comma');
    await dialog(page).getByRole('button', { name: 'Appearance' }).click();
    await dialog(page).getByRole('combobox', { name: 'Font' }).selectOption({ label: 'Another font…' });
    const field = dialog(page).getByRole('textbox', { name: 'Font name' });
    expect(await field.getAttribute('placeholder')).toBe('Font name, as installed');
    expect(await field.getAttribute('spellcheck')).toBe('false');

    await field.fill('Consolas, x');
    await page.waitForTimeout(400);
    expect(await family()).toMatch(/^"JetBrains Mono"/);
    expect(await saved()).not.toBe('Consolas, x');

    await field.fill('Fira Mono');
    await expect.poll(family).toMatch(/^"Fira Mono", "JetBrains Mono"/);
    await expect.poll(saved).toBe('Fira Mono');
    expect(await dialog(page).getByText('From this computer.').count()).toBe(1);

    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+Comma');
    await dialog(page).getByRole('button', { name: 'Appearance' }).click();
    expect(await dialog(page).getByRole('combobox', { name: 'Font' }).inputValue()).toBe('other:');
    expect(await dialog(page).getByRole('textbox', { name: 'Font name' }).inputValue()).toBe('Fira Mono');
    await page.close();
  });

  it('the licence list: search by licence, one item open at a time', async () => {
    const page = await openClient();
    await page.keyboard.press('Control+Comma');
    await dialog(page).getByRole('button', { name: 'About' }).click();
    const search = dialog(page).getByRole('searchbox', { name: 'Search licences' });
    await search.waitFor();
    expect(await search.getAttribute('placeholder')).toMatch(/^Search \d+ parts$/);
    expect(await dialog(page).locator('h5').allTextContents()).toEqual(['In the page', 'Fonts']);

    await search.fill('OFL');
    expect(await dialog(page).locator('h5').allTextContents()).toEqual(['Fonts']);
    const items = dialog(page).locator('li > button');
    expect(await items.allTextContents()).toEqual([
      expect.stringMatching(/^@fontsource\/cascadia-code\s*[\d.]+\s*OFL-1\.1$/),
      expect.stringMatching(/^@fontsource\/jetbrains-mono\s*[\d.]+\s*OFL-1\.1$/),
    ]);
    await items.nth(0).click();
    expect(await items.nth(0).getAttribute('aria-expanded')).toBe('true');
    await expect.poll(() => dialog(page).locator('pre').textContent()).toMatch(/^Source: https:\/\/\S+\n\n[\s\S]*SIL OPEN FONT LICENSE/i);
    await items.nth(1).click();
    expect(await items.nth(0).getAttribute('aria-expanded')).toBe('false');
    expect(await dialog(page).locator('pre').count()).toBe(1);
    await items.nth(1).click();
    expect(await dialog(page).locator('pre').count()).toBe(0);

    await search.fill('no such part');
    expect(await dialog(page).locator('h5').count()).toBe(0);
    await page.close();
  });

  it('in a narrow window fills it, with the sections in a row above and each control under its text', async () => {
    const page = await openClient({}, { width: 600, height: 760 });
    await page.keyboard.press('Control+Comma');
    await dialog(page).getByRole('button', { name: 'Appearance' }).click();
    const box = await dialog(page).boundingBox();
    expect(box).toEqual({ x: 0, y: 0, width: 600, height: 760 });
    expect(await dialog(page).getByRole('heading', { name: 'Settings', level: 2 }).isVisible()).toBe(false);
    const top = async (name: string) => (await dialog(page).getByRole('button', { name, exact: true }).boundingBox())!.y;
    expect(await top('About')).toBe(await top('General'));
    const rows = async (group: string) => {
      const cards = await dialog(page)
        .getByRole('radiogroup', { name: group })
        .locator('label')
        .evaluateAll((labels) => labels.map((label) => label.getBoundingClientRect().top));
      return new Set(cards).size;
    };
    expect(await rows('Theme')).toBe(3);
    expect(await rows('Game colours')).toBe(4);
    const size = dialog(page).getByRole('slider', { name: 'Size' });
    const label = dialog(page).locator('label', { hasText: /^Size$/ });
    expect((await size.boundingBox())!.y).toBeGreaterThan((await label.boundingBox())!.y + 10);
    await page.screenshot({ path: 'build/screenshots/web-settings-narrow.png' });
    await page.close();
  });
});
