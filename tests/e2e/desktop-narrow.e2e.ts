// The desktop app in a narrow window and by real keys: Settings fits a window of 520 × 360, the
// active tab stays in sight when the strip overflows, and Shift+Tab and Ctrl+Shift+Tab pressed on
// the X keyboard complete backwards and go to the previous tab.
import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';
import { ACTIVE_TAB_PLACE, SETTINGS_OVERFLOW } from './support/narrow-checks';

const TITLE = 'Quillmere Mud Client';
const CONTROL = '\uE009';

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** Real key chords from the X keyboard, into the app's window. */
const press = (...chords: string[]) => execFileSync('python3', ['tests/e2e/support/x-keys.py', TITLE, ...chords]);

const ACTIVE_TAB = `return document.querySelector('[role="tab"][aria-selected="true"] .title')?.textContent`;
const FOCUSED = `return document.activeElement?.getAttribute('aria-label')`;

async function threeTabs(): Promise<Desktop> {
  game = await GameServer.start({
    script: [{ send: [COLOUR_LINES, 'swamp swallow swords\r\n', GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }],
    lifetime: 110_000,
  });
  const { home } = testGameHome(game.ports.tcp, {
    characters: [
      { id: 'ann', name: 'Annabel', connectAtLaunch: true },
      { id: 'bo', name: 'Bonaventure', connectAtLaunch: true },
      { id: 'cy', name: 'Cyprianus', connectAtLaunch: true },
    ],
  });
  const desktop = await Desktop.start({ home });
  await desktop.waitForScript('three tabs', `return document.querySelectorAll('[role="tab"] .dot.connected').length === 3`, 15_000);
  await game.connection(3);
  return desktop;
}

describe('the desktop app, narrow and by real keys', () => {
  it('Shift+Tab completes backwards and Ctrl+Shift+Tab goes to the previous tab', async () => {
    app = await threeTabs();
    const desktop = app;
    await desktop.chord(CONTROL, '1');
    await desktop.waitForScript('Annabel active', `${ACTIVE_TAB} === 'Annabel'`);
    await desktop.waitForScript(
      'the game words',
      `return document.querySelector('.tab-view:not([style*="none"]) [role="log"]')?.textContent.includes('swords')`,
    );
    await desktop.waitForScript('the input focused', `${FOCUSED} === 'Command input'`);
    await desktop.keys('sw');
    press('Shift+Tab');
    // The last completion, in the input that keeps the focus; Tab then wraps round to the typed word.
    await desktop.waitForScript('a completion from the end', `return /^sw.+/.test(document.activeElement.value ?? '')`, 5000);
    press('Tab');
    await desktop.waitForScript('back to the typed word', `return document.activeElement.value === 'sw'`, 5000);

    press('Control+Shift+Tab');
    await desktop.waitForScript('the previous tab, round to the last', `${ACTIVE_TAB} === 'Cyprianus'`, 5000);
    press('Control+Shift+Tab');
    await desktop.waitForScript('the one before', `${ACTIVE_TAB} === 'Bonaventure'`, 5000);
    press('Control+Tab');
    await desktop.waitForScript('and forwards again', `${ACTIVE_TAB} === 'Cyprianus'`, 5000);
  });

  it('Settings at 520 × 360 fills the window, and no section reaches past it or is cut off', async () => {
    app = await threeTabs();
    const desktop = app;
    await desktop.resize(520, 360);
    await desktop.chord(CONTROL, ',');
    await desktop.waitForScript('Settings', `return document.activeElement?.getAttribute('aria-current') === 'true'`);
    const found: Record<string, string[]> = {};
    for (const section of ['General', 'Appearance', 'Sound', 'Input', 'Output', 'Characters', 'Logs', 'About']) {
      const button = await desktop.element(
        // The row of section buttons scrolls sideways: the player brings the button into sight first.
        `const button = [...document.querySelectorAll('[role="dialog"] nav button')].find((b) => b.textContent.trim() === arguments[0]);
         button?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
         return button ?? null;`,
        section,
      );
      await desktop.click(button);
      await desktop.waitForScript(
        section,
        `return document.querySelector('[role="dialog"] h3')?.textContent === ${JSON.stringify(section)}`,
      );
      if (section === 'About')
        await desktop.waitForScript('the licence list', `return document.querySelectorAll('[role="dialog"] h5').length > 0`);
      const overflow = await desktop.run<string[]>(`return ${SETTINGS_OVERFLOW}`);
      if (overflow.length > 0) found[section] = overflow;
    }
    expect(found).toEqual({});
    const close = await desktop.run<number>(
      `return document.querySelector('[aria-label="Close settings"]').getBoundingClientRect().right - document.documentElement.clientWidth`,
    );
    expect(close).toBeLessThanOrEqual(0);
  });

  it('with three tabs at 520 px, the tab picked by Ctrl and its number is scrolled into sight', async () => {
    app = await threeTabs();
    const desktop = app;
    await desktop.resize(520, 600);
    for (const [digit, name] of [
      ['3', 'Cyprianus'],
      ['1', 'Annabel'],
      ['3', 'Cyprianus'],
    ]) {
      await desktop.chord(CONTROL, digit);
      await desktop.waitForScript(name, `${ACTIVE_TAB} === '${name}'`);
      await desktop.waitForScript(
        `${name} in sight`,
        `const place = ${ACTIVE_TAB_PLACE}; return place.overflows && place.left >= place.stripLeft - 0.5 && place.right <= place.stripRight + 0.5`,
      );
    }
  });
});
