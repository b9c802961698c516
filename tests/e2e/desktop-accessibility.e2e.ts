// The desktop app for a keyboard and screen-reader user: axe-core finds nothing serious or critical
// on the main page, the Connect dialog, the profile editor, the automation panel and the desktop's
// own Logs settings, in WebKitGTK itself.
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop, KEYS } from './support/desktop';
import { testGameHome } from './support/test-home';

const CONTROL = '\uE009';

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

// The automation runs the library's own text as its script, so the page's policy does not stand in its way.
const AXE = readFileSync('node_modules/axe-core/axe.min.js', 'utf8');
const AUDIT = `const done = arguments[arguments.length - 1];
  window.axe.run().then(
    (result) => done(result.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))),
    (error) => done(['axe failed: ' + error]));`;

async function audit(desktop: Desktop): Promise<string[]> {
  await desktop.run(`${AXE}\nreturn true;`);
  return desktop.runAsync<string[]>(AUDIT);
}

describe('the desktop app by keyboard and screen reader', () => {
  it('has no serious or critical axe finding on the main page, the dialogs, the automation panel and the Logs settings', async () => {
    game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }] });
    const { home } = testGameHome(game.ports.tcp);
    app = await Desktop.start({ home });
    const desktop = app;
    await desktop.waitForScript(
      'the tab connected',
      `return document.querySelector('[role="tab"]')?.getAttribute('aria-label') === 'Ann, connected'`,
      15_000,
    );
    await desktop.waitForScript(
      'the game text',
      `return document.querySelector('[role="log"]')?.textContent.includes('Quillmere Test Game')`,
    );
    expect(await audit(desktop)).toEqual([]);

    await desktop.click(await desktop.element(`return document.querySelector('[aria-label="New connection"]')`));
    await desktop.waitForScript('the Connect dialog', `return !!document.querySelector('[role="dialog"][aria-label="Connect"]')`);
    expect(await audit(desktop)).toEqual([]);

    await desktop.click(
      await desktop.element(`return [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Edit')`),
    );
    await desktop.waitForScript(
      'the profile editor',
      `return [...document.querySelectorAll('h2')].some((h) => h.textContent.startsWith('Edit '))`,
    );
    expect(await audit(desktop)).toEqual([]);

    // The editor closes first, then the Connect dialog under it.
    await desktop.keys(KEYS.escape);
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('the dialogs closed', `return !document.querySelector('[role="dialog"]')`);
    await desktop.chord(CONTROL, 'k');
    await desktop.waitForScript(
      'the automation panel',
      `return [...document.querySelectorAll('h2')].some((h) => h.textContent.trim() === 'Automation')`,
    );
    expect(await audit(desktop)).toEqual([]);

    await desktop.keys(KEYS.escape);
    await desktop.chord(CONTROL, ',');
    await desktop.click(
      await desktop.element(
        `return [...document.querySelectorAll('[role="dialog"] nav button')].find((b) => b.textContent.trim() === 'Logs')`,
      ),
    );
    await desktop.waitForScript('the Logs section', `return document.querySelector('[role="dialog"] h3')?.textContent === 'Logs'`);
    expect(await audit(desktop)).toEqual([]);
  });
});
