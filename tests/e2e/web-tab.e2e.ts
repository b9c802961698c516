import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { browserSession, seedProfiles } from './support/browser';
import { buildGamePage } from './support/game-page';

/** A line the built-in game's login patterns take as logged in, so automation and routes may send. */
const IN_GAME = 'Reconnecting. Type replay to see what you missed.\r\n';

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({ script: [{ send: ['Second visit.\r\n', GAME_PROMPT] }], lifetime: 110_000 });
});

afterAll(async () => {
  await game?.close();
});

const session = browserSession(() => buildGamePage(game.url('ws')));

describe('a tab in the web client', () => {
  it('connects, shows coloured text, counts down after the game hangs up and reconnects', async () => {
    game.queue([{ send: [COLOUR_LINES, GAME_PROMPT] }, { wait: 500 }, { close: 'end' }]);
    const page = await session.browser.newPage();
    await page.goto(session.site.url);
    const output = page.locator('.tab-view');
    await expect.poll(() => output.textContent(), { timeout: 10_000 }).toContain('The Quillmere Test Game');
    expect(await output.locator('span.nf1', { hasText: 'red' }).first().isVisible()).toBe(true);
    expect(await output.locator('.line.system').allTextContents()).toContain('Connected to Dovetide.');

    await expect.poll(() => output.locator('.line.system').allTextContents(), { timeout: 5000 }).toContain('Disconnected.');
    const countdown = output.locator('.line.system', { hasText: /^Reconnecting in \d seconds?… \(attempt 1\)$/ });
    await expect.poll(() => countdown.count(), { timeout: 3000 }).toBe(1);
    // The seconds count down in the header's status; the log, which is read aloud, keeps its line still.
    const first = await countdown.textContent();
    const status = page.getByTestId('status-text');
    const counting = await status.textContent();
    expect(counting).toMatch(/^Reconnecting in \ds$/);
    await expect.poll(() => status.textContent(), { timeout: 3000 }).not.toBe(counting);
    expect(await countdown.textContent()).toBe(first);

    await game.connection(2, 10_000);
    await expect.poll(() => output.textContent(), { timeout: 5000 }).toContain('Second visit.');
    const system = await output.locator('.line.system').allTextContents();
    expect(system.filter((text) => text.startsWith('Reconnecting'))).toEqual(['Reconnecting now… (attempt 1)']);
    expect(system.filter((text) => text.startsWith('Disconnected'))).toEqual(['Disconnected.']);
    expect(system.at(-1)).toBe('Connected to Dovetide.');
    await page.close();
  });

  it('keeps the schedule for a game that accepts and closes at once: the second attempt is attempt 2, later', async () => {
    game.queue([{ close: 'end' }], [{ close: 'end' }]);
    const page = await session.browser.newPage();
    const before = game.connections.length;
    await page.goto(session.site.url);
    const first = await game.connection(before + 1, 10_000);
    const second = await game.connection(before + 2, 10_000);
    // The first wait is 5 s give or take 30 %.
    const waited = second.opened - first.closedAt!;
    expect(waited).toBeGreaterThan(3000);
    expect(waited).toBeLessThan(7500);
    const planned = page.locator('.tab-view .line.system', { hasText: /\(attempt 2\)$/ });
    await expect.poll(() => planned.count(), { timeout: 5000 }).toBe(1);
    // The second wait is 15 s give or take 30 %, not the first's 5 s again.
    const seconds = Number(/^Reconnecting in (\d+) seconds… \(attempt 2\)$/.exec((await planned.textContent()) ?? '')?.[1]);
    expect(seconds).toBeGreaterThanOrEqual(9);
    expect(seconds).toBeLessThanOrEqual(20);
    expect(game.connections.length).toBe(before + 2);
    await page.close();
  });

  it.each([
    ['the game closes it', false, [/^Disconnected\.$/, /^Reconnecting in \d+ seconds… \(attempt 2\)$/]],
    ['the player presses Disconnect', true, [/^Disconnected\.$/]],
  ])('shows the drop of a link an automatic reconnect made below "Connected to Dovetide." when %s', async (_how, byPlayer, after) => {
    const second = [{ send: ['Second visit.\r\n', GAME_PROMPT] }];
    game.queue([{ close: 'end' }], byPlayer ? second : [...second, { wait: 1500 }, { close: 'end' }]);
    const page = await session.browser.newPage();
    const before = game.connections.length;
    await page.goto(session.site.url);
    await game.connection(before + 2, 10_000);
    const output = page.locator('.tab-view');
    await expect.poll(() => output.textContent(), { timeout: 5000 }).toContain('Second visit.');
    if (byPlayer) await page.getByRole('button', { name: 'Disconnect', exact: true }).click();
    const tail = async () => (await output.locator('.line.system').allTextContents()).slice(-after.length - 1);
    await expect
      .poll(tail, { timeout: 5000 })
      .toEqual(['Connected to Dovetide.', ...after.map((pattern) => expect.stringMatching(pattern))]);
    await page.close();
  });

  it('dates a refusal by the read in which its line began, however long the line takes to arrive', async () => {
    // The line begins 6 s before the drop and ends 3 s before it: from its beginning, the game did not close on purpose.
    game.queue([
      { send: 'Welcome.\r\nYour site has been banned' },
      { wait: 3000 },
      { send: ' until noon.\r\n' },
      { wait: 3000 },
      { close: 'end' },
    ]);
    const page = await session.browser.newPage();
    const before = game.connections.length;
    await page.goto(session.site.url);
    await game.connection(before + 1, 10_000);
    const system = () => page.locator('.tab-view .line.system').allTextContents();
    await expect.poll(system, { timeout: 12_000 }).toContainEqual(expect.stringMatching(/^Reconnecting in \d+ seconds?… \(attempt 1\)$/));
    expect(await system()).not.toContain("The MUD closed the connection on purpose, so Quillmere won't reconnect by itself.");
    await page.close();
  });

  it('routes "#all say hi" to both tabs\' games and sends "look;north" as two lines', async () => {
    game.queue([{ send: ['Welcome, Ann.\r\n', IN_GAME] }], [{ send: ['Welcome, Cy.\r\n', IN_GAME] }]);
    const stored = JSON.stringify({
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
    });
    const page = await session.browser.newPage();
    await seedProfiles(page, stored);
    const before = game.connections.length;
    await page.goto(session.site.url);
    const ann = await game.connection(before + 1, 10_000);
    const cy = await game.connection(before + 2, 10_000);
    const active = page.locator('.tab-view:visible');
    await expect.poll(() => active.textContent(), { timeout: 5000 }).toContain('Welcome, Cy.');
    const input = page.getByTestId('command');

    await input.fill('#all say hi');
    await input.press('Enter');
    await ann.next({ kind: 'line', text: 'say hi' });
    await cy.next({ kind: 'line', text: 'say hi' });
    await expect.poll(() => active.locator('.line.system').allTextContents()).toContain('→ all: say hi (Ann, Cy).');

    await input.fill('look;north');
    await input.press('Enter');
    await cy.next({ kind: 'line', text: 'north' });
    expect(cy.records.filter((record) => record.kind === 'line').map((record) => (record as { text: string }).text)).toEqual([
      'say hi',
      'look',
      'north',
    ]);
    await page.close();
  });
});
