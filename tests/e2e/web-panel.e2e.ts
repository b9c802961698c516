// The automation panel in the web client as a player meets it: Ctrl+K, an action that the next
// game line fires, the checks' messages, a script's error line, export and import, and keyboard use.
import { mkdirSync, readFileSync } from 'node:fs';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { seriousAxeFindings } from './support/axe';
import { launchBrowser, seedProfiles, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';

const IN_GAME = 'Reconnecting. Type replay to see what you missed.\r\n';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: [{ respond: 'echo', prompt: GAME_PROMPT }], lifetime: 300_000 });
  site = await servePage(await buildGamePage(game.url('ws'), 'web-client'));
  browser = await launchBrowser({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

async function openClient(automation: unknown = {}): Promise<{ page: Page; link: GameConnection }> {
  const page = await browser.newPage();
  await seedProfiles(
    page,
    JSON.stringify({ version: 1, settings: { welcomed: true }, profiles: [{ id: 'dovetide', name: 'Dovetide', automation }] }),
  );
  const before = game.connections.length;
  await page.goto(site.url);
  const link = await game.connection(before + 1, 10_000);
  await expect.poll(() => page.getByRole('tab').first().getAttribute('aria-label'), { timeout: 10_000 }).toBe('Dovetide, connected');
  // The built-in game's profile watches the login; automation sends only once the player is in.
  await link.send(IN_GAME);
  return { page, link };
}

const panel = (page: Page) => page.getByRole('complementary', { name: 'Aliases, actions, keys and scripts' });
const message = (page: Page) => panel(page).getByRole('status');
const lines = (link: GameConnection) =>
  link.records.filter((record) => record.kind === 'line').map((record) => (record as { text: string }).text);

type SavedSet = { actions: { pattern: string; enabled: boolean; send: string }[]; scripts: unknown[] };
async function savedSet(page: Page): Promise<SavedSet | undefined> {
  const text = await page.evaluate(() => localStorage.getItem('quillmere.profiles'));
  const document = JSON.parse(text ?? 'null') as { profiles: { id: string; automation: SavedSet }[] } | null;
  return document?.profiles.find((profile) => profile.id === 'dovetide')?.automation;
}

async function openPanel(page: Page): Promise<void> {
  await page.keyboard.press('Control+k');
  await expect.poll(() => panel(page).count(), { timeout: 10_000 }).toBe(1);
}

describe('the automation panel', () => {
  it('adds an action the next game line fires; refuses a runaway regex with its message', async () => {
    const { page, link } = await openClient();
    await openPanel(page);
    await panel(page).getByRole('radio', { name: 'Actions' }).click();
    await panel(page).getByRole('button', { name: 'Add action' }).click();
    await panel(page).getByPlaceholder("%1 tells you '%2'").fill('%1 attacks you');
    await panel(page).getByPlaceholder('get @weapon;wield @weapon').fill('flee');
    await panel(page).getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => panel(page).locator('.item .main').allTextContents()).toEqual(['%1 attacks you']);
    await link.send('The orc attacks you\r\n');
    await expect.poll(() => lines(link), { timeout: 10_000 }).toContain('flee');
    await expect
      .poll(async () => (await savedSet(page))?.actions.map((action) => action.pattern), { timeout: 5000 })
      .toEqual(['%1 attacks you']);

    await panel(page).getByRole('button', { name: 'Add action' }).click();
    await panel(page).getByRole('combobox', { name: 'How to match' }).selectOption('regex');
    await panel(page).getByPlaceholder("%1 tells you '%2'").fill('(a+)+');
    await panel(page).getByRole('checkbox', { name: 'Hide the line' }).check();
    await panel(page).getByRole('button', { name: 'Save' }).click();
    await expect
      .poll(() => message(page).textContent())
      .toBe(
        'That regex repeats a group that itself repeats, like (a+)+, which can freeze the window on the wrong line. Rewrite it without the nested repeat.',
      );
    // A dirty edit asks before the panel closes.
    await panel(page).getByRole('button', { name: 'Close (Ctrl+K)' }).click();
    await expect.poll(() => panel(page).getByText('Discard your changes to this action?').count()).toBe(1);
    await panel(page).getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => panel(page).count()).toBe(0);
    await page.close();
  });

  it('refuses with its message a regex that one long game line would freeze on', async () => {
    const { page } = await openClient();
    await openPanel(page);
    await panel(page).getByRole('radio', { name: 'Actions' }).click();
    for (const pattern of ['(\\w+)\\s*(\\w+) tells you', '^(\\w+)\\s?(\\w+)?\\s?(\\w+)? arrives', '\\d+\\d+\\d+x']) {
      await panel(page).getByRole('button', { name: 'Add action' }).click();
      await panel(page).getByRole('combobox', { name: 'How to match' }).selectOption('regex');
      await panel(page).getByPlaceholder("%1 tells you '%2'").fill(pattern);
      await panel(page).getByRole('checkbox', { name: 'Hide the line' }).check();
      await panel(page).getByRole('button', { name: 'Save' }).click();
      await expect
        .poll(() => message(page).textContent())
        .toBe('That pattern would be too slow to check on every line. Use fewer %N captures in a row, or a simpler regex.');
      await panel(page).getByRole('button', { name: 'Cancel' }).click();
    }
    expect(await panel(page).locator('.item').count()).toBe(0);
    await page.close();
  });

  it("answers a timer's seconds with the panel's own check, rounding a fraction in range", async () => {
    const { page } = await openClient();
    await openPanel(page);
    await panel(page).getByRole('radio', { name: 'Timers' }).click();
    await panel(page).getByRole('button', { name: 'Add timer' }).click();
    await panel(page).getByPlaceholder('get @weapon;wield @weapon').fill('look');
    const seconds = panel(page).getByRole('spinbutton', { name: 'Every (seconds)' });
    for (const refused of ['0.4', '86401', '0']) {
      await seconds.fill(refused);
      await panel(page).getByRole('button', { name: 'Save' }).click();
      await expect.poll(() => message(page).textContent()).toBe('Timers run every 1 to 86400 seconds (a day).');
      await panel(page).getByRole('button', { name: 'Cancel' }).click();
      await expect.poll(() => message(page).textContent()).toBe('');
      await panel(page).getByRole('button', { name: 'Add timer' }).click();
      await panel(page).getByPlaceholder('get @weapon;wield @weapon').fill('look');
    }
    await seconds.fill('1.6');
    await panel(page).getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => panel(page).locator('.item .main').allTextContents()).toEqual(['Every 2s']);
    await page.close();
  });

  it('marks the line of a script with a syntax error', async () => {
    const { page } = await openClient();
    await openPanel(page);
    await panel(page).getByRole('radio', { name: 'Scripts' }).click();
    await panel(page).getByRole('button', { name: 'Add script' }).click();
    await panel(page).getByRole('textbox', { name: 'Name' }).fill('Broken');
    const editor = panel(page).getByRole('textbox', { name: 'Script code' });
    await editor.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('-- greets\nfunction greet()\n  echo("hi"\nend\n');
    await panel(page).getByRole('button', { name: 'Save' }).click();
    const error = panel(page).locator('.item .detail.error');

    await expect.poll(() => error.count(), { timeout: 15_000 }).toBe(1);
    await panel(page).locator('.open', { hasText: 'Broken' }).click();
    const marked = panel(page).locator('.cm-line.cm-error-line');
    await expect.poll(() => marked.count(), { timeout: 5000 }).toBe(1);
    const markedNumber = await page.evaluate(() => {
      const lines = [...document.querySelectorAll('.cm-content .cm-line')];
      return lines.findIndex((line) => line.classList.contains('cm-error-line')) + 1;
    });
    // Lua reports the unclosed call where it gave up: at the "end" on line 4.
    expect(markedNumber).toBe(4);
    expect(await panel(page).locator('.lua-error').textContent()).toBe("')' expected (to close '(' at line 3) near 'end'");
    await page.screenshot({ path: 'build/screenshots/panel-script-error.png' });
    // The first edit clears the mark.
    await panel(page).getByRole('textbox', { name: 'Script code' }).press('End');
    await page.keyboard.type(' ');
    await expect.poll(() => marked.count()).toBe(0);
    await page.close();
  });

  it('exports the shown set under its exact name and imports it back switched off', async () => {
    const { page } = await openClient({
      actions: [
        { id: 'a1', pattern: 'hungry', send: 'eat bread' },
        { id: 'a2', pattern: 'thirsty', send: 'drink water' },
      ],
      aliases: [{ id: 'k1', pattern: 'k', send: 'kill %1', enabled: false }],
    });
    await openPanel(page);
    const [download] = await Promise.all([page.waitForEvent('download'), panel(page).getByRole('button', { name: 'Export' }).click()]);
    expect(download.suggestedFilename()).toBe('quillmere-dovetide.json');
    const file = join(mkdtempSync(join(tmpdir(), 'qm-export-')), download.suggestedFilename());
    await download.saveAs(file);
    const exported = JSON.parse(readFileSync(file, 'utf8'));
    expect(exported.quillmere).toBe(1);
    expect(exported.automation.actions.map((action: { pattern: string }) => action.pattern)).toEqual(['hungry', 'thirsty']);
    expect(readFileSync(file, 'utf8')).toContain('\n  "automation": {\n    "aliases": [');

    await panel(page).locator('input[type="file"]').setInputFiles(file);
    await expect
      .poll(() => message(page).textContent())
      .toBe('Imported. 2 items came in switched off: check each one, then switch on what you trust.');
    await panel(page).getByRole('radio', { name: 'Actions' }).click();
    await expect.poll(() => panel(page).locator('.item .main').allTextContents()).toEqual(['hungry', 'thirsty', 'hungry', 'thirsty']);
    const enabled = await panel(page)
      .getByRole('checkbox', { name: /^Enable action / })
      .evaluateAll((boxes) => boxes.map((box) => (box as HTMLInputElement).checked));
    expect(enabled).toEqual([true, true, false, false]);

    await panel(page)
      .locator('input[type="file"]')
      .setInputFiles({ name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('{ not json') });
    await expect.poll(() => message(page).textContent()).toBe("That file isn't a Quillmere automation export.");
    await page.close();
  });

  it('reorders scripts with the arrow keys on the handle and by dragging it', async () => {
    const scripts = ['one', 'two', 'three'].map((name) => ({ id: name, name, code: `-- ${name}` }));
    const { page } = await openClient({ scripts });
    await openPanel(page);
    await panel(page).getByRole('radio', { name: 'Scripts' }).click();
    const order = () => panel(page).locator('.item .main').allTextContents();
    const savedOrder = async () => (await savedSet(page))?.scripts.map((script) => (script as { name: string }).name);
    await panel(page).getByRole('button', { name: 'Move three: up or down arrow' }).focus();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await expect.poll(order).toEqual(['three', 'one', 'two']);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Move three: up or down arrow');
    await expect.poll(savedOrder, { timeout: 5000 }).toEqual(['three', 'one', 'two']);

    const handle = await panel(page).getByRole('button', { name: 'Move two: up or down arrow' }).boundingBox();
    const target = await panel(page).locator('.item', { hasText: 'three' }).boundingBox();
    await page.mouse.move(handle!.x + handle!.width / 2, handle!.y + handle!.height / 2);
    await page.mouse.down();
    await page.mouse.move(target!.x + target!.width / 2, target!.y + target!.height / 2, { steps: 5 });
    await page.mouse.up();
    await expect.poll(order).toEqual(['two', 'three', 'one']);
    await expect.poll(savedOrder, { timeout: 5000 }).toEqual(['two', 'three', 'one']);
    await page.close();
  });

  it('works by keyboard alone with no serious axe findings', async () => {
    const { page } = await openClient({ aliases: [{ id: 'k1', pattern: 'k', send: 'kill %1', folder: 'Combat' }] });
    await openPanel(page);
    const focused = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.textContent?.trim() ?? '');
    const tabTo = async (text: string) => {
      for (let i = 0; i < 40 && (await focused()) !== text; i++) await page.keyboard.press('Tab');
      expect(await focused()).toBe(text);
    };
    expect(await seriousAxeFindings(page, 'aside')).toEqual([]);
    // The kind switch is one stop; its arrows choose.
    await tabTo('Aliases');
    for (let step = 0; step < 4; step++) await page.keyboard.press('ArrowRight');
    expect(await focused()).toBe('Keys');
    await tabTo('Add key');
    await page.keyboard.press('Enter');
    // The new key's first field has the focus.
    expect(await focused()).toBe('Click, then press a key');
    // A key the client keeps for itself is refused and ends the capture; Escape keeps the old key.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+k');
    await expect
      .poll(() => message(page).textContent())
      .toBe("Ctrl+K is Quillmere's aliases, actions, keys and scripts; choose another key.");
    expect(await focused()).toBe('Click, then press a key');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    expect(await focused()).toBe('Click, then press a key');
    await page.keyboard.press('Enter');
    await page.keyboard.press('F5');
    await expect.poll(() => focused()).toBe('F5');
    expect(await panel(page).count()).toBe(1);
    expect(await seriousAxeFindings(page, 'aside')).toEqual([]);
    // Escape asks about the unsaved key, a second Escape dismisses the question, a third asks again.
    const question = panel(page).getByText('Discard your changes to this key?');
    await page.keyboard.press('Escape');
    await expect.poll(() => question.count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => question.count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => question.count()).toBe(1);
    expect(await seriousAxeFindings(page, 'aside')).toEqual([]);
    await tabTo('Discard');
    await page.keyboard.press('Enter');
    await expect.poll(() => panel(page).getByRole('button', { name: 'Add key' }).count()).toBe(1);
    // The reference takes the next Escape, then the panel closes.
    await tabTo('?');
    await page.keyboard.press('Enter');
    await expect.poll(() => panel(page).getByRole('heading', { name: 'Sending and printing' }).count()).toBe(1);
    expect(await seriousAxeFindings(page, 'aside')).toEqual([]);
    await page.keyboard.press('Escape');
    await expect.poll(() => panel(page).getByRole('heading', { name: 'Sending and printing' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => panel(page).count()).toBe(0);
    await page.close();
  });

  it('keeps the keys in the panel: the first field of a new item, the row after an edit, the command input after closing', async () => {
    const { page, link } = await openClient({ aliases: [{ id: 'k1', pattern: 'foo', send: 'kill %1' }] });
    await openPanel(page);
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        if (!element || element === document.body) return 'the page';
        return element.getAttribute('aria-label') ?? element.getAttribute('placeholder') ?? element.textContent!.trim();
      });
    const form = panel(page).locator('form');

    await panel(page).getByRole('button', { name: 'Add alias' }).click();
    expect(await focused()).toBe('k %1');
    // The keys are the new alias's, and Enter does not reach the game.
    await page.keyboard.type('zap');
    await page.keyboard.press('Enter');
    expect(await page.getByTestId('command').inputValue()).toBe('');
    expect(await panel(page).getByPlaceholder('k %1').inputValue()).toBe('zap');
    await expect.poll(() => message(page).textContent()).toBe('Enter what to send.');
    // Escape asks, a second Escape keeps editing; discarding leaves the focus on Add.
    await page.keyboard.press('Escape');
    await panel(page).getByRole('alertdialog').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => panel(page).getByRole('alertdialog').count()).toBe(0);
    expect(await focused()).toBe('k %1');
    await page.keyboard.press('Escape');
    await panel(page).getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => form.count()).toBe(0);
    await expect.poll(focused).toBe('Add alias');

    // An existing item: ending its edit gives the focus back to its row.
    await panel(page).locator('.item .open').click();
    expect(await focused()).toBe('k %1');
    await page.keyboard.press('Escape');
    await expect.poll(() => form.count()).toBe(0);
    await expect.poll(focused).toBe('foo kill %1');
    await page.keyboard.press('ArrowLeft');
    expect(await focused()).toBe('Enable alias foo');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    expect(await focused()).toBe('Delete alias foo');

    // Tab from the top: one stop for each switch, the list, Add and each row.
    await panel(page).getByRole('button', { name: 'Lua reference' }).focus();
    const stops: string[] = [];
    for (let step = 0; step < 8; step++) {
      await page.keyboard.press('Tab');
      stops.push(await focused());
    }
    expect(stops).toEqual(['Close (Ctrl+K)', 'Dovetide', 'Aliases', 'Aliases', 'Add alias', 'foo kill %1', 'Import', 'Export']);

    // Escape closes the panel, and the keys go to the command input again.
    await panel(page).getByRole('button', { name: 'Add alias' }).focus();
    await page.keyboard.press('Escape');
    await expect.poll(() => panel(page).count()).toBe(0);
    await expect.poll(focused).toBe('Command input');
    await page.keyboard.type('look');
    await page.keyboard.press('Enter');
    await expect.poll(() => lines(link)).toContain('look');
    await page.close();
  });

  it("keeps the list usable in a small window, and the script form's Save within reach", async () => {
    const { page } = await openClient({ aliases: [{ id: 'k1', pattern: 'foo', send: 'kill %1' }] });
    const list = () => panel(page).getByRole('region').boundingBox();
    /** Save scrolled into view lies wholly inside the list, which shows it. */
    const saveInView = async () => {
      const save = panel(page).getByRole('button', { name: 'Save' });
      await save.scrollIntoViewIfNeeded();
      const [box, area] = await Promise.all([save.boundingBox(), list()]);
      return box!.y >= area!.y && box!.y + box!.height <= area!.y + area!.height;
    };
    for (const [width, height] of [
      [520, 360],
      [1280, 800],
    ]) {
      await page.setViewportSize({ width, height });
      await openPanel(page);
      for (const kind of ['Aliases', 'Keys', 'Scripts']) {
        await panel(page).getByRole('radio', { name: kind }).click();
        expect((await list())!.height, `${kind} at ${width}x${height}`).toBeGreaterThanOrEqual(100);
      }
      await panel(page).getByRole('button', { name: 'Add script' }).click();
      expect(await saveInView(), `Save at ${width}x${height}`).toBe(true);
      await panel(page).getByRole('button', { name: 'Cancel' }).click();
      await page.keyboard.press('Control+k');
      await expect.poll(() => panel(page).count()).toBe(0);
    }
    await page.close();
  });
});
