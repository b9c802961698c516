// A game link's tooltip (its address) and the question its click opens, in the desktop app and in
// chromium on screen, with the X pointer moved and clicked as a mouse does: the tooltip shows on
// the link, never over the question, even while the page is busy after the click, and shows again
// once the question is answered.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { GameServer } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { launchBrowser, seedProfiles, servePage } from './support/browser';
import { Desktop, KEYS } from './support/desktop';
import { buildGamePage } from './support/game-page';
import { testGameHome } from './support/test-home';

const ADDRESS = 'https://guide.example/start';
/** A page task as long as a big batch of game text takes on a loaded machine. */
const BUSY_MS = 2000;
/** Longer than a tooltip takes to show. */
const TOOLTIP_WAIT_MS = 5000;

/** What the test needs of a client on screen, whichever engine shows it. */
interface Client {
  /** Runs a script (its `return` gives the value) in the page. */
  run<T>(script: string): Promise<T>;
  escape(): Promise<void>;
  stop(): Promise<void>;
}

let game: GameServer;

beforeAll(async () => {
  game = await GameServer.start({
    script: [{ send: [`The guide is at ${ADDRESS} today.\r\n`, GAME_PROMPT] }, { respond: 'echo', prompt: GAME_PROMPT }],
    lifetime: 200_000,
  });
});

afterAll(async () => {
  await game?.close();
});

async function desktopClient(): Promise<Client> {
  const app = await Desktop.start({ home: testGameHome(game.ports.tcp).home });
  return { run: (script) => app.run(script), escape: () => app.keys(KEYS.escape), stop: () => app.stop() };
}

async function chromiumClient(): Promise<Client> {
  const site = await servePage(await buildGamePage(game.url('ws')));
  const browser = await launchBrowser({
    headless: false,
    viewport: null,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--test-type', '--window-position=0,0', '--window-size=1100,720'],
  });
  const page = await browser.newPage();
  await seedProfiles(page, JSON.stringify({ version: 1, profiles: [], settings: { welcomed: true } }));
  await page.goto(site.url);
  return {
    run: (script) => page.evaluate(`(() => { ${script} })()`),
    escape: () => page.keyboard.press('Escape'),
    stop: async () => {
      await browser.close();
      await site.close();
    },
  };
}

/** Runs the pointer steps of support/x-pointer.py; answers what they printed. */
async function pointer(...steps: string[]): Promise<string[]> {
  const { stdout } = await promisify(execFile)('python3', ['tests/e2e/support/x-pointer.py', ...steps]);
  return stdout.split('\n').filter(Boolean);
}

async function tooltipShows(): Promise<boolean> {
  const until = Date.now() + TOOLTIP_WAIT_MS;
  while (Date.now() < until) if ((await pointer('wait:100', 'tooltip'))[0] === 'shown') return true;
  return false;
}

const LINK_ON_SCREEN = `
  const box = document.querySelector('a.link').getBoundingClientRect();
  return [screenX + box.left + box.width / 2, screenY + outerHeight - innerHeight + box.top + box.height / 2].map(Math.round);`;
const ASKING = `return document.querySelector('[role="alertdialog"]')?.getAttribute('aria-label') ?? null`;
/** The page's next click is followed by one long task, as when game text arrives just then. */
const BUSY_AFTER_CLICK = `
  addEventListener('click', () => setTimeout(() => {
    const end = performance.now() + ${BUSY_MS};
    while (performance.now() < end);
  }), { capture: true, once: true });
  return true;`;

describe('a game link clicked with the mouse', () => {
  it.each([
    ['the desktop app', desktopClient],
    ['chromium', chromiumClient],
  ])('in %s shows no tooltip over the question it opens', async (_name, open) => {
    const client = await open();
    try {
      await expect.poll(() => client.run(`return !!document.querySelector('a.link')`), { timeout: 15_000 }).toBe(true);
      const [x, y] = await client.run<number[]>(LINK_ON_SCREEN);
      const onLink = [`${x - 3},${y}`, `${x},${y}`];
      await pointer(`${x},${y + 200}`, 'wait:300', ...onLink);
      expect(await tooltipShows(), 'the tooltip on the link').toBe(true);

      await client.run(BUSY_AFTER_CLICK);
      // Moving on after the click, over where the link lay, while the page is still busy.
      const moved = [`${x + 3},${y + 2}`, 'wait:200', `${x + 6},${y + 3}`];
      expect(await pointer('click', 'wait:200', ...moved, 'wait:600', 'tooltip')).toEqual(['hidden']);
      await expect.poll(() => client.run(ASKING), { timeout: BUSY_MS * 2 }).toBe('Open this link?');
      expect(await pointer('wait:1000', 'tooltip')).toEqual(['hidden']);

      await client.escape();
      await expect.poll(() => client.run(ASKING)).toBeNull();
      await pointer(`${x},${y + 200}`, 'wait:300', ...onLink);
      expect(await tooltipShows(), 'the tooltip on the link again').toBe(true);
    } finally {
      await client.stop();
    }
  });
});
