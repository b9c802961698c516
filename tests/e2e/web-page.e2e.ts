// The web client as a player meets it, against the test game: the main page, its dialogs, the
// command input and the keys, in chromium.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, readFileSync } from 'node:fs';
import type { BrowserContext, Locator, Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { negotiation, prompt, type Step } from '../fixtures/script';
import { browserSession, launchBrowser, seedProfiles } from './support/browser';
import { buildGamePage } from './support/game-page';

const ECHO = 1;
/** Colour text and a prompt, then every command line answered. */
const PLAY: Step[] = [{ send: [COLOUR_LINES, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }];
/** A line the built-in game's login patterns take as logged in, so automation and routes may send. */
const IN_GAME = 'Reconnecting. Type replay to see what you missed.\r\n';

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({ script: PLAY, lifetime: 300_000 });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await game?.close();
});

const session = browserSession(() => buildGamePage(game.url('ws')), { viewport: { width: 1100, height: 720 } });

/** Opens the client with a fresh local storage (holding this profiles document, when given) and waits for its first connection. */
async function openClient(stored: unknown = null, connections = 1): Promise<{ page: Page; links: GameConnection[] }> {
  const page = await session.browser.newPage();
  await seedProfiles(page, stored === null ? null : JSON.stringify(stored));
  const before = game.connections.length;
  await page.goto(session.site.url);
  const links: GameConnection[] = [];
  for (let n = 1; n <= connections; n++) links.push(await game.connection(before + n, 10_000));
  return { page, links };
}

const input = (page: Page) => page.getByRole('textbox', { name: 'Command input' });
const output = (page: Page) => page.locator('.tab-view:visible [role="log"]');
const lines = (link: GameConnection) =>
  link.records.filter((record) => record.kind === 'line').map((record) => (record as { text: string }).text);

async function send(page: Page, text: string): Promise<void> {
  await input(page).fill(text);
  await input(page).press('Enter');
}

/** The input's text and whether all of it is selected. */
const inputState = (page: Page) =>
  input(page).evaluate((element: HTMLInputElement) => ({
    value: element.value,
    selected: element.value !== '' && element.selectionStart === 0 && element.selectionEnd === element.value.length,
    type: element.type,
  }));

describe('the web client', () => {
  it('first run: one built-in tab connects; a stacked line goes out as two commands and stays selected; Up recalls', async () => {
    const { page, links } = await openClient();
    const [link] = links;
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('The Quillmere Test Game');
    expect(await page.getByRole('tab').count()).toBe(1);
    expect(await page.getByRole('tab').getAttribute('aria-label')).toBe('Dovetide, connected');
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Command input');

    await page.keyboard.type('look;north');
    await page.keyboard.press('Enter');
    await link.next({ kind: 'line', text: 'north' });
    expect(lines(link)).toEqual(['look', 'north']);
    await expect.poll(() => output(page).locator('.echo').allTextContents()).toContain('look;north');
    await expect.poll(() => inputState(page)).toEqual({ value: 'look;north', selected: true, type: 'text' });
    await page.screenshot({ path: 'build/screenshots/web-main-page.png' });

    await page.keyboard.type('say hi');
    await page.keyboard.press('Enter');
    await link.next({ kind: 'line', text: 'say hi' });
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'say hi', selected: true });
    // The kept line is showing, so Up starts at the one before it.
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'look;north' });
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'say hi' });
    await page.close();
  });

  it('echo off: the input is a password field, "a;b" goes out as one line and stays out of the history', async () => {
    game.queue([
      { send: [negotiation('WILL', ECHO), prompt('Secret word: ')] },
      { expect: { kind: 'line' } },
      { send: [negotiation('WONT', ECHO), '\r\nWelcome back.\r\n', GAME_PROMPT] },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    const { page, links } = await openClient();
    const [link] = links;
    await expect.poll(() => inputState(page), { timeout: 10_000 }).toMatchObject({ type: 'password' });
    expect(await input(page).getAttribute('placeholder')).toBe('Hidden input');
    await send(page, 'a;b');
    await link.next({ kind: 'line', text: 'a;b' });
    await expect.poll(() => inputState(page)).toEqual({ value: '', selected: false, type: 'text' });
    await expect.poll(() => output(page).textContent()).toContain('Welcome back.');
    expect(await output(page).locator('.echo').allTextContents()).not.toContain('a;b');
    await send(page, 'look');
    await link.next({ kind: 'line', text: 'look' });
    await input(page).fill('');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'look' });
    expect(lines(link)).toEqual(['a;b', 'look']);
    await page.close();
  });

  it('a drop counts down in the header and "Reconnect now" connects again', async () => {
    game.queue([{ send: ['Bye.\r\n'] }, { wait: 300 }, { close: 'end' }]);
    const { page } = await openClient();
    const before = game.connections.length;
    const status = page.getByTestId('status-text');
    await expect.poll(() => status.textContent(), { timeout: 10_000 }).toMatch(/^Reconnecting in \d+s$/);
    expect(await page.getByRole('tab').getAttribute('aria-label')).toBe('Dovetide, reconnecting');
    // A wide window counts down in the header only; a narrow one on the tab.
    expect(await page.locator('[role="tab"] .secs').isVisible()).toBe(false);
    await page.setViewportSize({ width: 600, height: 720 });
    await expect.poll(() => page.locator('[role="tab"] .secs').textContent()).toMatch(/^\d+s$/);
    expect(await status.isVisible()).toBe(false);
    await page.setViewportSize({ width: 1100, height: 720 });
    await page.getByRole('button', { name: 'Reconnect now' }).click();
    await game.connection(before + 1, 5000);
    await expect.poll(() => status.textContent(), { timeout: 5000 }).toBe('Connected');
    await expect.poll(() => page.getByRole('button', { name: 'Disconnect' }).count()).toBe(1);
    await page.close();
  });

  it('two tabs: "#all say hi" reaches both, Alt+2 and Left and Right on an empty input switch tabs', async () => {
    const stored = {
      version: 1,
      profiles: [
        {
          id: 'dovetide',
          name: 'Dovetide',
          characters: [
            { id: 'ann', name: 'Ann', connectAtLaunch: true },
            { id: 'cy', name: 'Cy', connectAtLaunch: true },
          ],
        },
      ],
    };
    const inGame: Step[] = [{ send: IN_GAME }, ...PLAY];
    game.queue(inGame, inGame);
    const { page, links } = await openClient(stored, 2);
    const [ann, cy] = links;
    const activeTab = () => page.locator('[role="tab"][aria-selected="true"] .title').textContent();
    await expect.poll(activeTab, { timeout: 10_000 }).toBe('Cy');
    // Ann's tab got text while Cy's was active.
    await expect
      .poll(() => page.getByRole('tab').evaluateAll((tabs) => tabs.map((tab) => tab.getAttribute('aria-label'))), { timeout: 10_000 })
      .toEqual(['Ann, connected, new text', 'Cy, connected']);

    await send(page, '#all say hi');
    await ann.next({ kind: 'line', text: 'say hi' });
    await cy.next({ kind: 'line', text: 'say hi' });
    await expect.poll(() => output(page).locator('.line.system').allTextContents()).toContain('→ all: say hi (Ann, Cy).');

    await input(page).fill('');
    await page.keyboard.press('ArrowLeft');
    await expect.poll(activeTab).toBe('Ann');
    expect(await page.getByRole('tab', { name: 'Ann, connected' }).count()).toBe(1);
    await page.keyboard.press('ArrowRight');
    await expect.poll(activeTab).toBe('Cy');
    await page.keyboard.press('Alt+1');
    await expect.poll(activeTab).toBe('Ann');
    await page.keyboard.press('Alt+2');
    await expect.poll(activeTab).toBe('Cy');
    // With text being edited, the arrows move the caret and stay on the tab.
    await input(page).fill('kill rat');
    await page.keyboard.press('ArrowLeft');
    expect(await activeTab()).toBe('Cy');
    expect(await input(page).evaluate((element: HTMLInputElement) => element.selectionStart)).toBe(7);
    await page.close();
  });

  it('closing a connected tab asks first; the last one leaves the Connect dialog, which Escape does not close', async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    await page.getByRole('button', { name: 'Close Dovetide' }).click();
    const question = page.getByRole('alertdialog', { name: 'Close Dovetide?' });
    await expect.poll(() => question.textContent()).toContain('Dovetide is still connected; closing the tab disconnects them.');
    await page.keyboard.press('Escape');
    await expect.poll(() => question.count()).toBe(0);
    expect(await page.getByRole('tab').count()).toBe(1);

    await page.getByRole('button', { name: 'Close Dovetide' }).click();
    await page.getByRole('button', { name: 'Disconnect and close' }).click();
    const picker = page.getByRole('dialog', { name: 'Connect' });
    await expect.poll(() => picker.count()).toBe(1);
    await expect.poll(() => picker.evaluate((dialog) => dialog.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    expect(await picker.count()).toBe(1);
    expect(await page.getByText('No connections open.').count()).toBe(1);
    expect(await input(page).isDisabled()).toBe(true);
    expect(await input(page).getAttribute('placeholder')).toBe('Not connected');
    await page.screenshot({ path: 'build/screenshots/web-connect-dialog.png' });

    await picker.getByRole('button', { name: 'Connect without a character' }).click();
    await expect.poll(() => page.getByRole('tab').count()).toBe(1);
    await expect.poll(() => picker.count()).toBe(0);
    await page.close();
  });

  it('at 500 px the brand, the status text and the chips hide', async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByTestId('status-text').textContent(), { timeout: 10_000 }).toBe('Connected');
    await page.keyboard.press('Control+Shift+D');
    await expect.poll(() => page.getByText('DEBUG', { exact: true }).isVisible()).toBe(true);
    expect(await page.getByText('Quillmere', { exact: true }).isVisible()).toBe(true);
    await page.setViewportSize({ width: 500, height: 720 });
    await expect.poll(() => page.getByText('DEBUG', { exact: true }).isVisible()).toBe(false);
    expect(await page.getByTestId('status-text').isVisible()).toBe(false);
    expect(await page.getByText('Quillmere', { exact: true }).isVisible()).toBe(false);
    expect(await page.getByRole('button', { name: 'Disconnect' }).isVisible()).toBe(true);
    await page.keyboard.press('Control+Shift+D');
    await page.screenshot({ path: 'build/screenshots/web-narrow.png' });
    await page.close();
  });

  it('completes words from the game text with Tab, and comes back to the typed word', async () => {
    game.queue([{ send: ['A Sword lies here beside a swamp.\r\n', GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }]);
    const { page } = await openClient();
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('swamp');
    await input(page).fill('get sw');
    const seen: string[] = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      seen.push((await inputState(page)).value);
    }
    expect(seen).toEqual(['get swamp', 'get Sword', 'get sw']);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Command input');
    await page.close();
  });

  it('a reload keeps the history and the dismissed welcome note', async () => {
    const { page, links } = await openClient();
    await page.getByRole('button', { name: 'Dismiss' }).click();
    await send(page, 'inventory');
    await links[0].next({ kind: 'line', text: 'inventory' });
    const before = game.connections.length;
    await page.reload();
    await game.connection(before + 1, 10_000);
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    expect(await page.getByTestId('welcome-note').count()).toBe(0);
    await input(page).focus();
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'inventory' });
    await page.close();
  });

  it('works by keyboard and screen reader: named controls, a polite log, no serious axe findings', async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    expect(await page.locator('[role="log"]').getAttribute('aria-live')).toBe('polite');
    const axe = readFileSync('node_modules/axe-core/axe.min.js', 'utf8');
    const audit = async () => {
      await page.evaluate(axe);
      return page.evaluate(async () => {
        const run = (
          window as unknown as { axe: { run(): Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }
        ).axe;
        const result = await run.run();
        return result.violations
          .filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      });
    };
    expect(await audit()).toEqual([]);
    // Every control of the header is reached by Tab, and each has a name.
    const reached: string[] = [];
    await page.locator('body').focus();
    for (let i = 0; i < 14; i++) {
      await page.keyboard.press('Tab');
      reached.push(
        await page.evaluate(() => {
          const element = document.activeElement as HTMLElement | null;
          return element ? (element.getAttribute('aria-label') ?? element.textContent?.trim() ?? element.tagName) : '';
        }),
      );
    }
    expect(reached).toEqual(
      expect.arrayContaining([
        'Dovetide, connected',
        'Close Dovetide',
        'New connection',
        'Room map',
        'Damage meter',
        'Aliases, actions, keys and scripts (Ctrl+K)',
        'Settings (Ctrl+,)',
        'Disconnect',
        'Command input',
      ]),
    );
    await page.getByRole('button', { name: 'New connection' }).click();
    await expect.poll(() => page.getByRole('dialog', { name: 'Connect' }).count()).toBe(1);
    expect(await audit()).toEqual([]);
    await page.getByRole('dialog', { name: 'Connect' }).getByRole('button', { name: 'Edit' }).first().click();
    await expect.poll(() => page.getByRole('heading', { name: /^Edit / }).count()).toBe(1);
    expect(await audit()).toEqual([]);
    await page.close();
  });

  it('leaves the page usable with the map pane open, and Escape closes it', async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    await page.getByRole('button', { name: 'Room map', exact: true }).click();
    const pane = page.getByRole('complementary', { name: 'Room map' });
    await expect.poll(() => pane.count(), { timeout: 5000 }).toBe(1);
    const box = (await pane.boundingBox())!;
    expect(box.width).toBeLessThan(700);
    // The command input is still what a click there reaches.
    expect(
      await input(page).evaluate((element) => {
        const rect = element.getBoundingClientRect();
        return document.elementFromPoint(rect.left + 20, rect.top + rect.height / 2) === element;
      }),
    ).toBe(true);
    await input(page).press('Escape');
    await expect.poll(() => pane.count()).toBe(0);
    await page.close();
  });

  it('keeps both names and the reconnect buttons readable with two tabs at 520 px', async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    await page.setViewportSize({ width: 520, height: 700 });
    await page.getByRole('button', { name: 'New connection' }).click();
    const before = game.connections.length;
    await page.getByRole('dialog', { name: 'Connect' }).getByRole('button', { name: 'Connect without a character' }).first().click();
    const second = await game.connection(before + 1, 10_000);
    await expect.poll(() => page.getByRole('tab').count()).toBe(2);
    const measure = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('[role="tab"]')].map((tab, i) => {
          const title = tab.querySelector('.title')!.getBoundingClientRect();
          const close = document.querySelectorAll('[role="tablist"] ~ button[aria-label^="Close "]')[i];
          const x = close?.getBoundingClientRect();
          return { title: Math.round(title.width), close: x ? [Math.round(x.width), Math.round(x.height), x.left >= title.right] : null };
        }),
      );
    const tabs = await measure();
    for (const tab of tabs) {
      // A few characters of the name at the least, and a close target of 24 × 24 that covers none of it.
      expect(tab.title).toBeGreaterThanOrEqual(30);
      expect(tab.close).not.toBeNull();
      expect(tab.close![0]).toBeGreaterThanOrEqual(24);
      expect(tab.close![1]).toBeGreaterThanOrEqual(24);
      expect(tab.close![2]).toBe(true);
    }
    // The active tab's game drops it: the header offers its reconnect buttons, short.
    second.close('end');
    await expect.poll(() => page.getByRole('button', { name: 'Stop reconnecting' }).count(), { timeout: 10_000 }).toBe(1);
    // The reconnecting tab's seconds leave its name a few characters too.
    expect((await measure()).map((tab) => tab.title >= 30)).toEqual([true, true]);
    const header = page.locator('header');
    const fits = await header.evaluate((element) => element.scrollWidth <= element.clientWidth + 1);
    expect(fits).toBe(true);
    await page.screenshot({ path: 'build/screenshots/web-two-tabs-520.png', clip: { x: 0, y: 0, width: 520, height: 140 } });
    await page.close();
  });
});

describe('the web client by keyboard', () => {
  const status = (page: Page) => page.getByTestId('status-text');

  it('keeps every letter typed at once after Enter, while text floods in', async () => {
    // 2 MB/s, under the flood guard, keeps the page's frames busy while the keys come.
    game.queue([{ send: [COLOUR_LINES, GAME_PROMPT] }, { flood: 6_000_000, within: 3000 }, { respond: 'echo', prompt: GAME_PROMPT }]);
    const { page, links } = await openClient();
    const [link] = links;
    await expect.poll(() => status(page).textContent(), { timeout: 10_000 }).toBe('Connected');
    await input(page).focus();
    const typed = ['look', 'think fast', 'say every letter', 'north'];
    for (const command of typed) {
      await page.keyboard.type(command);
      await page.keyboard.press('Enter');
    }
    await link.next({ kind: 'line', text: 'north' }, { timeout: 10_000 });
    expect(lines(link)).toEqual(typed);
    await page.close();
  });

  it('masks the password of a MUSH login or password change in the echo, sends it unchanged, keeps it out of the history', async () => {
    const { page, links } = await openClient();
    const [link] = links;
    await expect.poll(() => status(page).textContent(), { timeout: 10_000 }).toBe('Connected');
    await send(page, 'look');
    for (const [typed, echo] of [
      ['connect Ann hunter2', 'connect Ann ********'],
      ['@password a=b', '@password ********'],
    ]) {
      await input(page).focus();
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
      await link.next({ kind: 'line', text: typed });
      await expect.poll(() => output(page).locator('.echo').allTextContents()).toContain(echo);
      expect(await inputState(page)).toMatchObject({ value: '' });
      // However far Up went before, it starts again at the newest line the history kept.
      await page.keyboard.press('ArrowUp');
      await expect.poll(() => inputState(page)).toMatchObject({ value: 'look' });
      await input(page).fill('');
    }
    expect(lines(link)).toEqual(['look', 'connect Ann hunter2', '@password a=b']);
    // (The test game itself says back what it got; the client's own echo never shows it.)
    expect((await output(page).locator('.echo').allTextContents()).join('\n')).not.toMatch(/hunter2|a=b/);
    // The history is written a few seconds after its first change.
    await expect.poll(() => page.evaluate(() => localStorage.getItem('quillmere.history') ?? ''), { timeout: 10_000 }).toContain('look');
    expect(await page.evaluate(() => JSON.stringify({ ...localStorage }))).not.toMatch(/hunter2|a=b/);
    await page.close();
  });

  /** How far the active pane is from its bottom, its top, and whether the split (the tail) shows. */
  const scrollState = (page: Page) =>
    page.evaluate(() => {
      const pane = document.querySelector<HTMLElement>('.tab-view:not([style*="none"]) .pane')!;
      const tail = pane.parentElement!.querySelector<HTMLElement>('.tail')!;
      return {
        gap: pane.scrollHeight - pane.scrollTop - pane.clientHeight,
        top: pane.scrollTop,
        height: pane.clientHeight,
        split: !tail.hidden,
      };
    });
  const NUMBERED = Array.from({ length: 300 }, (_, i) => `Line ${i + 1} of the long scroll.\r\n`).join('');

  it.each(['Control+End', 'Escape'])('%s in the input while scrolled back returns to the newest text and closes the split', async (key) => {
    game.queue([{ send: [NUMBERED, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }]);
    const { page } = await openClient();
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('Line 300 of');
    const box = (await output(page).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, -1500);
    await expect.poll(() => scrollState(page)).toMatchObject({ split: true });
    expect((await scrollState(page)).gap).toBeGreaterThan(400);
    await input(page).focus();
    await page.keyboard.press(key);
    await expect.poll(() => scrollState(page)).toMatchObject({ split: false });
    expect((await scrollState(page)).gap).toBeLessThan(4);
    await page.close();
  });

  it('the game output takes the focus by Tab, and the scrolling keys scroll it there, though bound to walking', async () => {
    game.queue([{ send: [NUMBERED, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }]);
    const { page, links } = await openClient();
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('Line 300 of');
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? '');
    await input(page).focus();
    for (let i = 0; i < 20 && (await focused()) !== 'Game output'; i++) await page.keyboard.press('Shift+Tab');
    expect(await focused()).toBe('Game output');
    const { height } = await scrollState(page);
    type State = Awaited<ReturnType<typeof scrollState>>;
    let last = await scrollState(page);
    // Each key, and where it must take the pane from where the key before left it.
    const keys: [string, (now: State) => boolean][] = [
      ['Home', (now) => now.top === 0],
      ['PageDown', (now) => now.top - last.top > height / 2],
      ['ArrowDown', (now) => now.top > last.top && now.top - last.top < height / 2],
      ['End', (now) => now.gap < 4],
      ['PageUp', (now) => last.top - now.top > height / 2],
      ['ArrowUp', (now) => now.top < last.top && last.top - now.top < height / 2],
    ];
    for (const [key, moved] of keys) {
      await page.keyboard.press(key);
      await expect.poll(async () => moved(await scrollState(page)), { timeout: 3000, message: key }).toBe(true);
      // Native scrolling may be smooth: wait until it settles before the next key.
      await page.waitForTimeout(300);
      last = await scrollState(page);
      expect(last.split, key).toBe(last.gap >= 4);
      expect(await focused(), key).toBe('Game output');
    }
    // Page Up and Page Down walk up and down from the command input, by the default keys; here they only scroll.
    expect(lines(links[0])).toEqual([]);
    await page.close();
  });

  it("the profile editor: the app's buttons, the name selected, a failed save marks its field and focuses it", async () => {
    const stored = { version: 1, profiles: [{ id: 'dovetide', name: 'Dovetide', characters: [{ id: 'ann', name: 'Ann' }] }] };
    const { page } = await openClient(stored, 0);
    const picker = page.getByRole('dialog', { name: 'Connect' });
    await expect.poll(() => picker.count(), { timeout: 10_000 }).toBe(1);
    const look = (button: Locator) =>
      button.evaluate((element) => {
        const style = getComputedStyle(element);
        return [
          'backgroundColor',
          'color',
          'borderTopStyle',
          'borderTopWidth',
          'borderTopColor',
          'borderRadius',
          'fontFamily',
          'fontSize',
          'paddingLeft',
          'minHeight',
        ]
          .map((name) => `${name} ${style.getPropertyValue(name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`))}`)
          .join('; ');
      });
    await page.mouse.move(0, 0);
    const appButton = await look(picker.getByRole('button', { name: 'Edit' }));
    expect(appButton).toContain('borderRadius 6px');
    await picker.getByRole('button', { name: 'Edit' }).click();
    // Its title follows the name as it is typed.
    const editor = page.getByRole('dialog', { name: /^Edit\b/ });
    await expect.poll(() => editor.count()).toBe(1);
    await page.mouse.move(0, 0);
    for (const name of ['Add character', 'Remove', 'Cancel'])
      expect(await look(editor.getByRole('button', { name, exact: true })), name).toBe(appButton);

    // The name opens focused and selected: typing replaces it.
    const name = editor.getByRole('textbox', { name: 'MUD name' });
    expect(
      await name.evaluate((element: HTMLInputElement) => [
        document.activeElement === element,
        element.selectionStart,
        element.selectionEnd === element.value.length,
      ]),
    ).toEqual([true, 0, true]);
    await page.keyboard.type('Dovetide Two');
    expect(await name.inputValue()).toBe('Dovetide Two');

    const invalid = () =>
      page.evaluate(() => {
        const marked = [...document.querySelectorAll('[aria-invalid="true"]')].map((element) => element.getAttribute('data-field'));
        return { marked, focused: document.activeElement?.getAttribute('data-field') ?? null };
      });
    await name.fill('');
    await editor.getByRole('button', { name: 'Save' }).click();
    await expect.poll(invalid).toEqual({ marked: ['name'], focused: 'name' });
    expect(await editor.getByRole('alert').textContent()).toBe('Give the MUD a name.');
    await page.keyboard.type('Dovetide');
    await editor.getByRole('button', { name: 'Add character' }).click();
    await editor.getByRole('button', { name: 'Save' }).click();
    await expect.poll(invalid).toMatchObject({ marked: [expect.stringMatching(/^character-/)] });
    const { marked, focused } = await invalid();
    expect(focused).toBe(marked[0]);
    expect(await editor.getByRole('alert').textContent()).toBe('Every character needs a name.');
    await page.close();
  });

  it('the link question opens on Cancel, so Enter does not open the link', async () => {
    game.queue([
      { send: ['The guide is at https://guide.example/start today.\r\n', GAME_PROMPT] },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    const { page } = await openClient();
    await output(page).getByText('https://guide.example/start').click();
    const question = page.getByRole('alertdialog', { name: 'Open this link?' });
    await expect.poll(() => question.count()).toBe(1);
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Cancel');
    const pages = session.browser.pages().length;
    await page.keyboard.press('Enter');
    await expect.poll(() => question.count()).toBe(0);
    await page.waitForTimeout(300);
    expect(session.browser.pages().length).toBe(pages);
    await page.close();
  });
});

describe('the Connect dialog in the web client', () => {
  it('promises auto-login where the login watcher types the name, and it does', async () => {
    const stored = {
      version: 1,
      profiles: [
        {
          id: 'dovetide',
          name: 'Dovetide',
          characters: [
            { id: 'ann', name: 'Ann', autoLogin: true },
            { id: 'bo', name: 'Bo', autoLogin: false },
            { id: 'cy', name: 'Cy', autoLogin: true, passwordRejected: true },
          ],
        },
      ],
    };
    game.queue([
      { send: prompt('By what name do you wish to be known? ') },
      { expect: { kind: 'line' } },
      { send: prompt('Password: ') },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    const { page } = await openClient(stored, 0);
    const picker = page.getByRole('dialog', { name: 'Connect' });
    await expect.poll(() => picker.count(), { timeout: 10_000 }).toBe(1);
    const tags = (name: string) => picker.getByRole('listitem').filter({ hasText: name }).locator('.tag').allTextContents();
    expect([await tags('Ann'), await tags('Bo'), await tags('Cy')]).toEqual([['auto-login'], [], ['password rejected']]);

    const before = game.connections.length;
    await picker.getByRole('checkbox', { name: /Ann/ }).check();
    await picker.getByRole('button', { name: 'Connect', exact: true }).click();
    const link = await game.connection(before + 1, 10_000);
    await link.next({ kind: 'line', text: 'Ann' });
    // The web client keeps no password: the watcher leaves it to the player.
    await expect
      .poll(() => output(page).locator('.line.system').allTextContents(), { timeout: 5000 })
      .toContain('Enter the password for Ann.');
    expect(await inputState(page)).toMatchObject({ type: 'password' });
    await page.close();
  });

  it("Ctrl+Shift+D with no tab open shows the next connection's negotiation", async () => {
    const { page } = await openClient();
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    await page.getByRole('button', { name: 'Close Dovetide' }).click();
    await page.getByRole('button', { name: 'Disconnect and close' }).click();
    const picker = page.getByRole('dialog', { name: 'Connect' });
    await expect.poll(() => picker.count()).toBe(1);
    await page.keyboard.press('Control+Shift+D');
    game.queue([{ send: [negotiation('WILL', 201), COLOUR_LINES, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }]);
    await picker.getByRole('button', { name: 'Connect without a character' }).click();
    await expect.poll(() => output(page).textContent(), { timeout: 10_000 }).toContain('The Quillmere Test Game');
    expect(await output(page).textContent()).toContain('← WILL GMCP');
    expect(await page.getByText('DEBUG', { exact: true }).isVisible()).toBe(true);
    await page.close();
  });
});

describe('the web client under heavy text', () => {
  it('answers within a second at every probe while one line of 100,000 colour changes arrives and is drawn', async () => {
    const runs = Array.from({ length: 100_000 }, (_, i) => `\x1b[3${(i % 7) + 1}m${i % 10}`).join('');
    // In writes of 16 KiB, as a game's text comes through its socket.
    const text = `${runs}\x1b[0m\r\nAfter the long line.\r\n`;
    game.queue([
      { send: text, pieces: Array(Math.ceil(text.length / 16_384)).fill(16_384), gap: 5 },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    const { page } = await openClient();
    let worst = 0;
    const end = Date.now() + 90_000;
    for (;;) {
      const asked = Date.now();
      const text = await page.evaluate(() => document.querySelector('.tab-view [role="log"]')?.textContent?.slice(-200) ?? '');
      worst = Math.max(worst, Date.now() - asked);
      if (text.includes('After the long line.') || Date.now() > end) break;
      await new Promise((done) => setTimeout(done, 100));
    }
    expect(await output(page).textContent()).toContain('After the long line.');
    expect(worst).toBeLessThan(1000);
    await page.close();
  });
});

describe('the web client on a touch screen', () => {
  let touch: BrowserContext;

  beforeAll(async () => {
    touch = await launchBrowser({ viewport: { width: 800, height: 700 }, hasTouch: true });
  });

  afterAll(async () => {
    await touch?.close();
  });

  it('recalls with the ↑ button, lists the last commands when it is held, and asks before disconnecting', async () => {
    const page = await touch.newPage();
    const before = game.connections.length;
    await page.goto(session.site.url);
    const link = await game.connection(before + 1, 10_000);
    await expect.poll(() => page.getByRole('tab').getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
    await send(page, 'look');
    await send(page, 'north');
    await link.next({ kind: 'line', text: 'north' });

    const recall = page.getByRole('button', { name: 'Last command (hold for the last ten)' });
    await recall.tap();
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'look' });
    await recall.dispatchEvent('pointerdown');
    await page.waitForTimeout(600);
    await recall.dispatchEvent('pointerup');
    const recent = page.getByRole('list', { name: 'Recent commands' });
    expect(await recent.getByRole('button').allTextContents()).toEqual(['north', 'look']);
    await recent.getByRole('button', { name: 'north' }).click();
    await expect.poll(() => inputState(page)).toMatchObject({ value: 'north' });
    expect(await recent.count()).toBe(0);

    await page.getByRole('button', { name: 'Disconnect' }).click();
    const question = page.getByRole('alertdialog', { name: 'Disconnect Dovetide?' });
    await expect.poll(() => question.textContent()).toContain('You can connect again from the same button.');
    await question.getByRole('button', { name: 'Cancel' }).click();
    expect(await page.getByRole('tab').getAttribute('aria-label')).toBe('Dovetide, connected');
    await page.close();
  });
});
