// The desktop app as a player meets it: saved characters connect over TCP to the test game, the
// player types, switches tabs by keys, zooms, and quits through the window's close.
import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const TITLE = 'Quillmere Mud Client';
const KEY = { enter: '\uE007', tab: '\uE004', escape: '\uE00C', control: '\uE009' };

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

const TAB_NAMES = `return [...document.querySelectorAll('[role="tab"]')].map((tab) => tab.getAttribute('aria-label')).join('|')`;
const ACTIVE_TAB = `return document.querySelector('[role="tab"][aria-selected="true"] .title')?.textContent`;
const SHOWN_LOG = `[...document.querySelectorAll('.tab-view')].find((view) => view.style.display !== 'none')?.querySelector('[role="log"]')`;
const FOCUSED = `return document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName`;

describe('the desktop app', () => {
  it('connects saved characters, plays in two tabs by keyboard, zooms, and quits with both documents saved', async () => {
    game = await GameServer.start({
      script: [{ send: [COLOUR_LINES, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }],
      lifetime: 110_000,
    });
    const { home, folder } = testGameHome(game.ports.tcp, {
      characters: [
        { id: 'ann', name: 'Ann', connectAtLaunch: true },
        { id: 'bo', name: 'Bo', connectAtLaunch: true },
      ],
    });
    app = await Desktop.start({ home });
    const desktop = app;
    await desktop.waitForScript('both tabs connected', `${TAB_NAMES} === 'Ann, connected, new text|Bo, connected'`, 15_000);
    await game.connection(2);
    await desktop.waitForScript('coloured text', `return !!${SHOWN_LOG}?.querySelector('span.nf1')`);
    await desktop.waitForScript('the input focused', `${FOCUSED} === 'Command input'`);
    // The page sees every Tab press, so GTK's own focus moves never take it.
    await desktop.run(
      `window.qmTabKeys = 0; window.addEventListener('keydown', (e) => { if (e.key === 'Tab') window.qmTabKeys++; }, true); return true;`,
    );

    await desktop.keys('look;north', KEY.enter);
    // The two tabs connect in either order; Bo's is the active one.
    const sent = () =>
      game!.connections.map((link) =>
        link.records.filter((record) => record.kind === 'line').map((record) => (record as { text: string }).text),
      );
    await expect.poll(sent, { timeout: 5000 }).toEqual(expect.arrayContaining([['look', 'north'], []]));
    await desktop.waitForScript('the echo', `return ${SHOWN_LOG}?.querySelector('.echo')?.textContent === 'look;north'`);
    await desktop.waitForScript(
      'the line kept and selected',
      `const input = document.activeElement; return input.value === 'look;north' && input.selectionStart === 0 && input.selectionEnd === 10;`,
    );
    mkdirSync('build/screenshots', { recursive: true });
    await desktop.screenshot('build/screenshots/desktop-main-page.png');

    await desktop.chord(KEY.control, KEY.tab);
    await desktop.waitForScript('Ann active', `${ACTIVE_TAB} === 'Ann'`);
    await desktop.chord(KEY.control, '2');
    await desktop.waitForScript('Bo active', `${ACTIVE_TAB} === 'Bo'`);
    await desktop.waitForScript('the input focused again', `${FOCUSED} === 'Command input'`);
    await desktop.keys(KEY.tab);
    expect(await desktop.run('return [window.qmTabKeys, document.hasFocus()]')).toEqual([2, true]);

    const width = await desktop.run<number>('return window.innerWidth');
    await desktop.chord(KEY.control, '=');
    await desktop.waitForScript('the page zoomed', `return Math.abs(window.innerWidth * 1.1 - ${width}) < 3`);

    await desktop.chord(KEY.control, 'f');
    await desktop.waitForScript('the find bar', `${FOCUSED} === 'Find in the text'`);
    await desktop.keys('north');
    await desktop.waitForScript(
      'a match',
      `return /^\\d+ of 2$/.test(document.querySelector('[role="search"] .count')?.textContent ?? '')`,
    );
    await desktop.keys(KEY.escape);
    await desktop.waitForScript(
      'the find bar closed',
      `return !document.querySelector('[role="search"]') && document.activeElement?.getAttribute('aria-label') === 'Command input'`,
    );

    execFileSync('python3', ['tests/e2e/support/close-window.py', TITLE]);
    await desktop.waitForScript(
      'the quit question',
      `return document.querySelector('[role="alertdialog"][aria-label="Quit Quillmere?"]')?.textContent.includes('2 characters are still connected.')`,
    );
    // By keyboard: the question opens on its safe answer, Cancel, and Quit comes next.
    await desktop.waitForScript('Cancel focused', `return document.activeElement?.textContent === 'Cancel'`);
    await desktop.keys(KEY.tab);
    await desktop.waitForScript('Quit focused', `return document.activeElement?.textContent === 'Quit'`);
    await desktop.keys(KEY.enter);
    expect(await desktop.exitCode()).toBe(0);

    const profiles = JSON.parse(readFileSync(join(folder, 'profiles.json'), 'utf8'));
    expect(profiles.data.settings.appearance.zoom).toBe(1.1);
    expect(profiles.data.profiles.map((profile: { id: string }) => profile.id)).toEqual(['dovetide', 'testmud']);
    const history = JSON.parse(readFileSync(join(folder, 'history.json'), 'utf8'));
    expect(history.data['testmud/bo']).toEqual(['look;north']);
  });
});
