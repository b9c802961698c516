// The built-in game's login screen in the real app: the screen stands in for the banner, which
// goes only to the day's log; the prompt joins it once drawn in, and the in-game line rests it.
import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { bannerMarkup } from '../fixtures/login-banners';
import { IN_GAME_LINE, NAME_PROMPT, screenScript } from '../fixtures/scenario-screens';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const ENTER = '\uE007';
const LOG = `document.querySelector('.tab-view [role="log"]')`;
/** The output's lines as text, without any login screen's characters. */
const SCROLLBACK = `const copy = ${LOG}.cloneNode(true);
  for (const screen of copy.querySelectorAll('.qmscr')) screen.remove();
  return copy.textContent;`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

const bannerWords = (rows: readonly string[]) => rows.map((row) => row.replace(/\{[^}]+\}/g, '').trim()).filter((row) => row !== '');

describe('the login screen in the desktop app', () => {
  it('shows the screen in place of the banner, logs the banner, joins the prompt and rests once in', async () => {
    game = await GameServer.start({ script: screenScript({ name: 'hunger', narrow: true }), lifetime: 110_000 });
    // The built-in game's profile, pointed at the test game; with no version saved it takes the current login patterns.
    const { home } = testGameHome(game.ports.tcp, {
      settings: { welcomed: true, logging: true },
      characters: [{ id: 'ann', name: 'Ann', connectAtLaunch: true, autoLogin: false }],
      profile: { id: 'dovetide', name: 'Dovetide', builtIn: true },
    });
    app = await Desktop.start({ home });
    const desktop = app;
    const link = await game.connection(1);

    const classes = await desktop.waitForScript<string>('the screen', `return ${LOG}.querySelector('.qmscr')?.className`);
    expect(classes.split(' ')).toEqual(expect.arrayContaining(['qmscr', 'narrow']));
    const words = bannerWords(bannerMarkup('hunger', true));
    const shown = await desktop.run<string>(SCROLLBACK);
    expect(shown).toContain(NAME_PROMPT.trim());
    for (const row of words) expect(shown).not.toContain(row);
    expect(await desktop.run<string>(`return ${LOG}.querySelector('.qmscr').textContent`)).toContain('~ the Hunger ~');

    // The prompt waits until the screen has drawn it in.
    const promptClass = `${LOG}.querySelector('.intro-prompt').className`;
    expect(await desktop.run<string>(`return ${promptClass}`)).toContain('qmscr-prompt');
    await desktop.waitForScript('the prompt drawn in', `return !${promptClass}.includes('waiting')`, 20_000);

    await desktop.keys('Ann', ENTER);
    await link.next({ kind: 'line', text: 'Ann' });
    // The password prompt empties the input as it masks it: the password goes in after that.
    await desktop.waitForScript('the masked input', `return document.querySelector('[aria-label="Command input"]').type === 'password'`);
    await desktop.keys('secret', ENTER);
    await link.next({ kind: 'line', text: 'secret' }, { timeout: 10_000 });
    await desktop.waitForScript('the in-game line', `return (() => { ${SCROLLBACK} })().includes(${JSON.stringify(IN_GAME_LINE)})`);
    await desktop.waitForScript('the stage ended', `return !document.querySelector('.output-view').classList.contains('staging')`);
    expect(await desktop.run<string>(`return ${LOG}.querySelector('.qmscr').className`)).toContain('still');

    // The banner is in the day's log, in order, before the prompt.
    const logs = join(home, 'Documents', 'Quillmere', 'logs');
    const logText = () => {
      const file = existsSync(logs) ? readdirSync(logs).find((name) => name.endsWith('.txt')) : undefined;
      return file ? readFileSync(join(logs, file), 'utf8') : '';
    };
    await expect.poll(logText, { timeout: 10_000 }).toContain(IN_GAME_LINE);
    const logged = logText();
    const places = [...words, NAME_PROMPT.trim()].map((row) => logged.indexOf(row));
    expect(places.every((at) => at >= 0)).toBe(true);
    expect(places).toEqual([...places].sort((a, b) => a - b));
  });
});
