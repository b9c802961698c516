// Each theme in the desktop app, chosen in the saved settings and applied by the store at start,
// with the shipped font loading for Cyrillic text from the app's own assets; and the zoom keys.
import { afterEach, describe, expect, it } from 'vitest';
import { mkdirSync, readFileSync } from 'node:fs';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';
import {
  CYRILLIC_FONT_READY,
  CYRILLIC_LINE,
  READ_LOOK,
  SIXTEEN_COLOURS,
  THEME_IDS,
  expectedLook,
  themeSettings,
  type Look,
} from './support/theme-look';

const CONTROL = '\uE009';

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

async function startWith(settings: object): Promise<{ desktop: Desktop; saved: string }> {
  game = await GameServer.start({ script: [{ send: [COLOUR_LINES, SIXTEEN_COLOURS, CYRILLIC_LINE, GAME_PROMPT] }], lifetime: 60_000 });
  const { home, saved } = testGameHome(game.ports.tcp, { settings });
  app = await Desktop.start({ home });
  return { desktop: app, saved };
}

describe('themes in the desktop app', () => {
  it.each(THEME_IDS)('%s: the root variables, the body, the sixteen colours and JetBrains Mono for Cyrillic', async (theme) => {
    const { desktop } = await startWith(themeSettings(theme));
    await desktop.waitForScript('the Cyrillic line in JetBrains Mono', CYRILLIC_FONT_READY, 15_000);
    expect(await desktop.run<Look>(READ_LOOK)).toEqual(expectedLook(theme));
    mkdirSync('build/screenshots', { recursive: true });
    // The web view's snapshot can trail the page by a paint.
    await desktop.runAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));');
    await desktop.screenshot(`build/screenshots/desktop-theme-${theme}.png`);
  });

  it('zooms to exactly 1.3 after three presses of Ctrl+= and saves it', async () => {
    const { desktop, saved } = await startWith({ welcomed: true });
    await desktop.waitForScript('the game text', `return document.querySelector('.tab-view')?.textContent.includes('Привет')`);
    const width = await desktop.run<number>('return window.innerWidth');
    for (let press = 0; press < 3; press++) await desktop.chord(CONTROL, '=');
    await desktop.waitForScript('the page zoomed by the host', `return Math.abs(window.innerWidth * 1.3 - ${width}) < 3`);
    await expect.poll(() => JSON.parse(readFileSync(saved, 'utf8')).data.settings.appearance.zoom, { timeout: 5000 }).toBe(1.3);
  });
});
