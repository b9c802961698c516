// The sound button and menu in the web client, against the test game's Client.Media scene: the
// mute shortcut, the dots and tooltips, the menu's texts, and a sound from another host listed.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { closedPort, GameServer } from '../fixtures/game-server';
import { FOREIGN_SOUND, mediaSteps } from '../fixtures/media';
import { launchBrowser, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  // Nothing listens at the sound address: only what the page refuses itself is played here.
  game = await GameServer.start({ script: mediaSteps(`https://127.0.0.2:${await closedPort()}/sounds/`, ['foreign']), lifetime: 110_000 });
  site = await servePage(await buildGamePage(game.url('ws'), 'web-client'));
  browser = await launchBrowser({ viewport: { width: 1100, height: 720 } });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

describe('the sound menu in the web client', () => {
  it('mutes with Ctrl+M, lists a sound from another host with the warning dot, and shows the mixer', async () => {
    const page = await browser.newPage();
    await page.goto(site.url);
    const output = page.locator('.tab-view [role="log"]');
    await expect.poll(() => output.textContent(), { timeout: 10_000 }).toContain('The bard tunes up.');
    const speaker = page.locator('header button[aria-label^="Sound"]');
    const look = async () => ({
      name: await speaker.getAttribute('aria-label'),
      title: await speaker.getAttribute('title'),
      quietDot: await speaker.locator('[title="Quiet in background is on"]').count(),
      warningDot: await speaker.locator('[data-testid="sound-trouble-dot"]').count(),
    });
    expect(await look()).toEqual({ name: 'Sound', title: 'Sound (Ctrl+M mutes)', quietDot: 1, warningDot: 0 });

    await page.keyboard.press('Control+m');
    expect(await look()).toEqual({ name: 'Sound (muted)', title: 'Sound is muted (Ctrl+M)', quietDot: 0, warningDot: 0 });

    await page.keyboard.type('foreign');
    await page.keyboard.press('Enter');
    await expect.poll(look, { timeout: 10_000 }).toEqual({
      name: 'Sound (muted)',
      title: "Some sounds couldn't be played",
      quietDot: 0,
      warningDot: 1,
    });

    await speaker.click();
    expect(await speaker.getAttribute('aria-expanded')).toBe('true');
    const menu = page.getByRole('dialog', { name: 'Sound' });
    expect((await menu.boundingBox())?.width).toBe(300);
    const mutes = ['Master', 'Ambience', 'Effects', 'Music'].map((label) => menu.getByRole('button', { name: `Mute ${label}` }));
    expect(await Promise.all(mutes.map((mute) => mute.getAttribute('data-state')))).toEqual(['Off', 'On', 'On', 'On']);
    expect(await menu.getByRole('slider', { name: 'Master volume' }).isDisabled()).toBe(true);
    expect(await menu.getByRole('slider', { name: 'Effects volume' }).inputValue()).toBe('80');
    expect(await menu.getByRole('checkbox', { name: 'Quiet when Quillmere is in the background' }).isChecked()).toBe(true);
    expect(await menu.getByRole('heading').textContent()).toBe("Couldn't be played this session:");
    expect(await menu.getByRole('listitem').allTextContents()).toEqual([
      `Sound "far.wav" comes from ${FOREIGN_SOUND}, which isn't part of 127.0.0.2, so it wasn't downloaded.`,
    ]);
    expect(await menu.getByText('Ctrl+M mutes everything.').count()).toBe(1);
    await page.screenshot({ path: 'build/screenshots/sound-menu.png' });

    // Escape closes the menu and goes no further; Ctrl+M unmutes.
    await page.keyboard.press('Escape');
    expect(await menu.count()).toBe(0);
    await page.keyboard.press('Control+m');
    expect((await look()).name).toBe('Sound');
    expect(await output.textContent()).toContain("Some sounds couldn't be played. The sound button lists them.");
    await page.close();
  });
});
