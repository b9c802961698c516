// The automation panel in the real app: Ctrl+K, an action the next game line fires, a runaway
// regex and one a long game line would freeze on refused, a script's error line marked, and an export the host saves into the XDG Download
// folder without replacing a file there, imported back through the file input; and by keyboard: the
// focus goes to the new item's first field and stays in the panel, one Tab stop per switch and row;
// at 200% zoom the list keeps its height, and a script's Save can be reached.
import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop, KEYS } from './support/desktop';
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
    // Only the user may read it.
    expect(statSync(saved).mode & 0o777).toBe(0o600);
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

  it('keeps the keys in the panel: the first field of a new item, the row after an edit, the command input after closing', async () => {
    game = await GameServer.start({ script: [{ send: GAME_PROMPT }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 110_000 });
    const automation = { aliases: [{ id: 'k1', pattern: 'foo', send: 'kill %1' }] };
    const { home } = testGameHome(game.ports.tcp, { profile: { automation } });
    app = await Desktop.start({ home });
    const desktop = app;
    await game.connection(1);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const button = async (text: string) => desktop.click(await desktop.element(byText('button'), text));
    const focused = () =>
      desktop.run<string>(`const element = document.activeElement;
        if (!element || element === document.body) return 'the page';
        return element.getAttribute('aria-label') ?? element.getAttribute('placeholder') ?? element.textContent.trim();`);
    const command = () => desktop.run<string>(`return document.querySelector('[aria-label="Command input"]').value`);

    await desktop.chord(KEY.control, 'k');
    await desktop.waitForScript('the panel', `return !!${PANEL}`);
    // A click leaves a button without the focus in WebKit: the form gives it to its first field.
    await button('Add alias');
    await desktop.waitForScript('the form', `return !!${PANEL}.querySelector('form')`);
    expect(await focused()).toBe('k %1');
    await desktop.keys('zap');
    expect([await command(), await desktop.run(`return ${PANEL}.querySelector('input[placeholder="k %1"]').value`)]).toEqual(['', 'zap']);
    // Escape asks about the change, a second Escape keeps editing; discarding leaves the focus on Add.
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('the question', `return !!${PANEL}.querySelector('[role="alertdialog"]')`);
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('no question', `return !${PANEL}.querySelector('[role="alertdialog"]')`);
    expect(await focused()).toBe('k %1');
    await desktop.keys(KEYS.escape);
    await button('Discard');
    await desktop.waitForScript('the list', `return !${PANEL}.querySelector('form')`);
    expect(await focused()).toBe('Add alias');

    // An existing item: its row becomes the form, and ending the edit gives the focus back to the row.
    await desktop.click(await desktop.element(`return ${PANEL}.querySelector('.item .open')`));
    await desktop.waitForScript('the form', `return !!${PANEL}.querySelector('form')`);
    expect(await focused()).toBe('k %1');
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('the list', `return !${PANEL}.querySelector('form')`);
    expect(await focused()).toBe('foo kill %1');
    // Left and Right reach the row's switch and delete button, named for the item.
    await desktop.keys(KEYS.left);
    expect(await focused()).toBe('Enable alias foo');
    await desktop.keys(KEYS.right, KEYS.right);
    expect(await focused()).toBe('Delete alias foo');

    // Tab from the top: one stop for each switch, the list, Add and each row.
    await desktop.run(`${PANEL}.querySelector('[aria-label="Lua reference"]').focus(); return true;`);
    const stops: string[] = [];
    for (let step = 0; step < 8; step++) {
      await desktop.keys(KEYS.tab);
      stops.push(await focused());
    }
    expect(stops).toEqual(['Close (Ctrl+K)', 'Test MUD', 'Aliases', 'Aliases', 'Add alias', 'foo kill %1', 'Import', 'Export']);
    // The arrows choose a kind.
    await desktop.run(
      `[...${PANEL}.querySelectorAll('[role="radio"]')].find((b) => b.textContent.trim() === 'Aliases').focus(); return true;`,
    );
    await desktop.keys(KEYS.right);
    await desktop.waitForScript(
      'the actions',
      `return [...${PANEL}.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Add action')`,
    );
    expect(await focused()).toBe('Actions');

    // Escape closes the panel, and the keys go to the command input again.
    await desktop.keys(KEYS.escape);
    await desktop.waitForScript('the panel closed', `return !${PANEL}`);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
  });

  it("keeps the list usable at 200% zoom, and the script form's Save within reach", async () => {
    game = await GameServer.start({ script: [{ send: GAME_PROMPT }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 110_000 });
    const { home } = testGameHome(game.ports.tcp, { settings: { welcomed: true, appearance: { zoom: 2 } } });
    app = await Desktop.start({ home });
    const desktop = app;
    await game.connection(1);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const button = async (text: string) => desktop.click(await desktop.element(byText('button'), text));
    const listHeight = () => desktop.run<number>(`return ${PANEL}.querySelector('[role="region"]').getBoundingClientRect().height`);

    await desktop.chord(KEY.control, 'k');
    await desktop.waitForScript('the panel', `return !!${PANEL}`);
    // WebDriver's clicks miss under the page's zoom: the kinds are chosen from the page.
    for (const kind of ['Aliases', 'Keys', 'Scripts']) {
      await desktop.run(`(${byText('button').slice('return '.length)}).click(); return true;`, kind);
      expect(await listHeight(), kind).toBeGreaterThanOrEqual(100);
    }
    // Back at 100%, a new script's Save scrolls into the list's view.
    await desktop.chord(KEY.control, '0');
    await desktop.waitForScript('the zoom reset', `return window.innerWidth > 1000`);
    await button('Add script');
    const inView = await desktop.run<boolean>(`
      const save = [...${PANEL}.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Save');
      save.scrollIntoView({ block: 'nearest' });
      const box = save.getBoundingClientRect();
      const list = ${PANEL}.querySelector('[role="region"]').getBoundingClientRect();
      return box.top >= list.top && box.bottom <= list.bottom;`);
    expect(inView).toBe(true);
  });

  it('refuses with its message a regex that one long game line would freeze the app on', async () => {
    game = await GameServer.start({ script: [{ send: GAME_PROMPT }, { respond: 'echo', prompt: GAME_PROMPT }], lifetime: 110_000 });
    const { home } = testGameHome(game.ports.tcp);
    app = await Desktop.start({ home });
    const desktop = app;
    await game.connection(1);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const button = async (text: string) => desktop.click(await desktop.element(byText('button'), text));
    await desktop.chord(KEY.control, 'k');
    await desktop.waitForScript('the panel', `return !!${PANEL}`);
    await button('Actions');
    for (const pattern of ['(\\w+)\\s*(\\w+) tells you', '\\d+\\d+\\d+x']) {
      await button('Add action');
      await desktop.run(
        `const select = ${PANEL}.querySelector('select[aria-label="How to match"]'); select.value = 'regex'; select.dispatchEvent(new Event('change'));`,
      );
      await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[placeholder="%1 tells you \\'%2\\'"]')`), pattern);
      await desktop.type(await desktop.element(`return ${PANEL}.querySelector('input[placeholder="get @weapon;wield @weapon"]')`), 'x');
      await button('Save');
      expect(
        await desktop.waitForScript<string>('the refusal', `const text = ${message.slice(7)}; return text.startsWith('That') ? text : ''`),
      ).toBe('That pattern would be too slow to check on every line. Use fewer %N captures in a row, or a simpler regex.');
      await button('Cancel');
    }
  });
});
