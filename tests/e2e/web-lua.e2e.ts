// Lua in the web client as a player meets it, against the test game: an action that recolours and
// rewrites a tell, a GMCP handler that echoes the hit points, an alias that sends GMCP and one
// that sets a one-second timer.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { GameServer } from '../fixtures/game-server';
import { launchBrowser, seedProfiles, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';
import { LUA_AUTOMATION, TELL_LINE, type TellLine } from './support/lua-game';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: 'lua', lifetime: 200_000 });
  site = await servePage(await buildGamePage(game.url('ws')));
  browser = await launchBrowser({ viewport: { width: 1000, height: 600 } });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

describe('Lua in the web client', () => {
  it('edits a tell, echoes GMCP hit points, sends GMCP and runs a one-second timer', async () => {
    const page = await browser.newPage();
    const profile = { id: 'dovetide', name: 'Dovetide', automation: LUA_AUTOMATION };
    await seedProfiles(page, JSON.stringify({ version: 1, profiles: [profile] }));
    await page.goto(site.url);
    const link = await game.connection(1, 15_000);
    const output = page.locator('.tab-view:visible [role="log"]');

    await expect.poll(() => output.locator('.line.script').allTextContents(), { timeout: 10_000 }).toContain('hp is 42');
    const tell = (await page.evaluate(`(() => { ${TELL_LINE} })()`)) as TellLine | null;
    expect(tell?.text).toBe("BOB tells you 'hi'");
    const bob = tell?.spans.find(([text]) => text === 'BOB');
    expect(bob?.[1]).toBe('var(--ansi-9)');
    // Drawn in the theme's light red, not in the text's own colour.
    expect(bob?.[2]).not.toBe(tell?.colour);
    await page.screenshot({ path: 'build/screenshots/lua-tell-web.png' });

    const input = page.getByTestId('command');
    await input.fill('ping');
    await input.press('Enter');
    const ping = await link.next({ kind: 'gmcp', package: 'Core.Ping' });
    expect(ping).toMatchObject({ data: '{}' });

    await input.fill('later');
    const typed = Date.now();
    await input.press('Enter');
    const look = await link.next({ kind: 'line', text: 'look' }, { timeout: 5000 });
    expect(look.at - typed).toBeGreaterThanOrEqual(950);
    expect(look.at - typed).toBeLessThan(2500);
    await page.close();
  });
});
