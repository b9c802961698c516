// The desktop app for a keyboard and screen-reader user: axe-core finds nothing serious or critical
// on the main page, the Connect dialog, the profile editor, the automation panel and the desktop's
// own Logs settings, in WebKitGTK itself; nor in the built-in game's views that show after a step
// (the sound menu, the map's key, a fight in the meter, Appearance and About, a character's row).
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { ENTER } from './support/backdrop-game';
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
  const context = arguments[0];
  (context ? window.axe.run(context) : window.axe.run()).then(
    (result) => done(result.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))),
    (error) => done(['axe failed: ' + error]));`;

async function audit(desktop: Desktop, context?: string): Promise<string[]> {
  await desktop.run(`${AXE}\nreturn true;`);
  return desktop.runAsync<string[]>(AUDIT, context ?? null);
}

const button = (name: string) => `return document.querySelector('button[aria-label="${name}"]')`;
const byText = (scope: string, text: string) =>
  `return [...document.querySelectorAll('${scope}')].find((e) => e.textContent.trim() === '${text}')`;
/** The focused element's name, and the outline drawn round it (or round the card of a focused radio). */
const FOCUS_RING = `const element = document.activeElement;
  const ringed = element.type === 'radio' ? element.closest('.card') : element;
  const style = getComputedStyle(ringed);
  return { focused: element.value || element.textContent.trim(), ring: style.outlineWidth + ' ' + style.outlineStyle };`;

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

  it('has none in the sound menu, the map key, the meter, Appearance, About and a character of the built-in game', async () => {
    game = await GameServer.start({ script: 'panes', lifetime: 300_000 });
    const { home } = testGameHome(game.ports.tcp, { profile: { id: 'dovetide', name: 'Dovetide' } });
    app = await Desktop.start({ home });
    const desktop = app;
    const link = await game.connection(1, 15_000);
    const shown = (text: string) =>
      desktop.waitForScript(
        text,
        `return document.querySelector('.tab-view:not([style*="none"]) [role="log"]')?.textContent.includes('${text}')`,
      );
    const typeCommand = async (text: string) => {
      await desktop.type(await desktop.element(`return document.querySelector('[aria-label="Command input"]')`), text + ENTER);
      await link.next({ kind: 'line', text });
    };
    const chip = (text: string) =>
      desktop.waitForScript(text, `return document.querySelector('[data-testid="meter-chip"]')?.textContent.trim() === '${text}'`);
    // Clicks what the script finds once it is there.
    const clickWhen = async (script: string) => {
      await desktop.waitForScript(script, script);
      await desktop.click(await desktop.element(script));
    };
    const findings: Record<string, string[]> = {};
    await shown('Welcome to Dovetide.');

    await clickWhen(button('Sound'));
    await desktop.waitForScript('the sound menu', `return !!document.querySelector('[role="dialog"][aria-label="Sound"]')`);
    findings['sound menu'] = await audit(desktop, '[role="dialog"][aria-label="Sound"]');
    await desktop.keys(KEYS.escape);

    await clickWhen(button('Room map'));
    await clickWhen(byText('.map-pane button', 'Key'));
    await desktop.waitForScript('the map key', `return !!document.querySelector('[aria-label="What the marks mean"]')`);
    findings['map key'] = await audit(desktop, '.map-pane');
    await clickWhen(byText('.map-pane button', 'Key'));

    await clickWhen(button('Damage meter'));
    // The game's script walks through a blindness before the fight.
    await shown('You stand in Room 2.');
    for (const command of ['close eyes', 'open eyes', 'kill troll']) await typeCommand(command);
    await chip('Live · round 40');
    await clickWhen(`return [...document.querySelectorAll('.meter-pane .row')].find((r) => r.textContent.includes('Cy'))`);
    await chip('Last fight · 41 rounds');
    findings['meter'] = await audit(desktop, '.meter-pane');

    // Settings opened by its key shows where the focus went.
    await desktop.chord(CONTROL, ',');
    await desktop.waitForScript('Settings', `return document.activeElement?.textContent.trim() === 'General'`);
    expect(await desktop.run(FOCUS_RING)).toEqual({ focused: 'General', ring: '2px solid' });
    await clickWhen(byText('[role="dialog"] nav button', 'Appearance'));
    await desktop.waitForScript('Appearance', `return document.querySelector('[role="dialog"] h3')?.textContent === 'Appearance'`);
    findings['appearance'] = await audit(desktop, '[data-testid="settings"]');
    await desktop.run(`document.querySelector('input[type="radio"][value="midnight"]').focus({ focusVisible: true }); return true;`);
    await desktop.keys(KEYS.right);
    await desktop.waitForScript(
      'the light theme',
      `return document.querySelector('[aria-label="Theme"] .chosen input')?.value === 'daylight'`,
    );
    expect(await desktop.run(FOCUS_RING)).toEqual({ focused: 'daylight', ring: '2px solid' });
    findings['appearance, light'] = await audit(desktop, '[data-testid="settings"]');
    await desktop.keys(KEYS.left, KEYS.left);
    await desktop.waitForScript(
      'the dark theme',
      `return document.querySelector('[aria-label="Theme"] .chosen input')?.value === 'quillmere'`,
    );
    await clickWhen(byText('[role="dialog"] nav button', 'About'));
    const findSearch = `return document.querySelector('input[aria-label="Search licences"]')`;
    await desktop.waitForScript('the licence list', findSearch);
    const search = await desktop.element(findSearch);
    await desktop.type(search, 'jetbrains');
    await clickWhen(`return document.querySelector('[data-testid="settings"] button.item')`);
    await desktop.waitForScript('a licence', `return !!document.querySelector('[data-testid="settings"] pre')`);
    findings['about'] = await audit(desktop, '[data-testid="settings"]');
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('Settings closed', `return !document.querySelector('[role="dialog"]')`);

    await clickWhen(button('New connection'));
    await clickWhen(byText('[role="dialog"] button', 'Edit'));
    await clickWhen(byText('[role="dialog"] button', 'Add character'));
    findings['profile editor'] = await audit(desktop);

    expect(findings).toEqual({
      'sound menu': [],
      'map key': [],
      meter: [],
      appearance: [],
      'appearance, light': [],
      about: [],
      'profile editor': [],
    });
  });
});
