// The automation panel in the real app: Ctrl+K, an action the next game line fires, a runaway
// regex refused, a script's error line marked, and an export the host saves into the XDG Download
// folder without replacing a file there, imported back through the file input.
import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const KEY = { control: '\uE009', backspace: '\uE003' };

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

const PANEL = `document.querySelector('aside[aria-label="Aliases, actions, keys and scripts"]')`;
const byText = (selector: string) =>
  `return [...${PANEL}.querySelectorAll('${selector}')].find((element) => element.textContent.trim() === arguments[0]) ?? null`;
const message = `return ${PANEL}?.querySelector('[role="status"]')?.textContent ?? ''`;

describe('the automation panel in the desktop app', () => {
  it('adds an action, refuses a runaway regex, marks a script error, and exports into the Download folder', async () => {
    game = await GameServer.start({ script: [{ send: GAME_PROMPT }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 110_000 });
    const { home } = testGameHome(game.ports.tcp);
    // The Download folder is the one the user-dirs file names; a file of the export's name is there already.
    const downloads = join(home, 'Fetched');
    mkdirSync(downloads, { recursive: true });
    writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
    writeFileSync(join(downloads, 'quillmere-test-mud.json'), 'mine');
    app = await Desktop.start({ home });
    const desktop = app;
    const link = await game.connection(1);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const button = async (text: string) => desktop.click(await desktop.element(byText('button'), text));

    await desktop.chord(KEY.control, 'k');
    await desktop.waitForScript('the panel', `return !!${PANEL}`);
    await button('Actions');
    await button('Add action');
    await desktop.type(
      await desktop.element(`return ${PANEL}.querySelector('input[placeholder="%1 tells you \\'%2\\'"]')`),
      '%1 attacks you',
    );
    await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[placeholder="get @weapon;wield @weapon"]')`), 'flee');
    await button('Save');
    await desktop.waitForScript('the new row', `return ${PANEL}.querySelector('.item .main')?.textContent === '%1 attacks you'`);
    await link.send('The orc attacks you\r\n');
    await link.next({ kind: 'line', text: 'flee' });

    await button('Add action');
    await desktop.run(
      `const select = ${PANEL}.querySelector('select[aria-label="How to match"]'); select.value = 'regex'; select.dispatchEvent(new Event('change'));`,
    );
    await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[placeholder="%1 tells you \\'%2\\'"]')`), '(a+)+');
    await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[placeholder="get @weapon;wield @weapon"]')`), 'x');
    await button('Save');
    expect(await desktop.waitForScript<string>('the refusal', message)).toBe(
      'That regex repeats a group that itself repeats, like (a+)+, which can freeze the window on the wrong line. Rewrite it without the nested repeat.',
    );
    await button('Cancel');

    await button('Scripts');
    await button('Add script');
    const editor = await desktop.element(`return ${PANEL}.querySelector('[aria-label="Script code"]')`);
    await desktop.click(editor);
    await desktop.chord(KEY.control, 'a');
    await desktop.keys(KEY.backspace);
    await desktop.type(editor, 'x = 1\uE007if x then\uE007');
    await button('Save');
    await desktop.waitForScript('the error on the row', `return !!${PANEL}.querySelector('.item .detail.error')`, 15_000);
    await desktop.click(await desktop.element(`return ${PANEL}.querySelector('.item .open')`));
    const marked = await desktop.waitForScript<number>(
      'the marked line',
      `const lines = [...${PANEL}.querySelectorAll('.cm-content .cm-line')]; return lines.findIndex((line) => line.classList.contains('cm-error-line')) + 1;`,
    );
    expect(marked).toBe(3);
    mkdirSync('build/screenshots', { recursive: true });
    await desktop.screenshot('build/screenshots/desktop-panel-script-error.png');
    await button('Cancel');

    await button('Actions');
    await button('Export');
    const saved = join(downloads, 'quillmere-test-mud (2).json');
    expect(
      await desktop.waitForScript<string>(
        'the saved note',
        `const text = ${message.slice(7)}; return text.startsWith('Saved') ? text : ''`,
      ),
    ).toBe(`Saved ${saved}`);
    expect(readFileSync(join(downloads, 'quillmere-test-mud.json'), 'utf8')).toBe('mine');
    const exported = JSON.parse(readFileSync(saved, 'utf8'));
    expect(exported.automation.actions.map((action: { pattern: string }) => action.pattern)).toEqual(['%1 attacks you']);
    expect(exported.automation.scripts).toHaveLength(1);

    await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[type="file"]')`), saved);
    expect(
      await desktop.waitForScript<string>(
        'the import note',
        `const text = ${message.slice(7)}; return text.startsWith('Imported') ? text : ''`,
      ),
    ).toBe('Imported. 2 items came in switched off: check each one, then switch on what you trust.');
    const rows = await desktop.run<[string, boolean][]>(
      `return [...${PANEL}.querySelectorAll('.item')].map((row) => [row.querySelector('.main').textContent, row.querySelector('input[type="checkbox"]').checked])`,
    );
    expect(rows).toEqual([
      ['%1 attacks you', true],
      ['%1 attacks you', false],
    ]);
    expect(existsSync(join(home, 'Downloads'))).toBe(false);
  });
});
