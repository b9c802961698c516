// The built-in game's room map and combat meter in the web client, against the test game's map
// walk and fights: the trail, where the map goes at three window widths, a zone stub's words, the
// blind grey-out, the meter's rows, a watched member, a pin kept through the next fight, and the
// announcements the server is sent.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { launchBrowser, servePage } from './support/browser';
import { buildGamePage } from './support/game-page';

let game: GameServer;
let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  game = await GameServer.start({ script: 'panes', lifetime: 300_000 });
  site = await servePage(await buildGamePage(game.url('ws'), 'web-client'));
  browser = await launchBrowser({ viewport: { width: 1280, height: 800 } });
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await game?.close();
});

interface ActiveTab {
  trail: number[];
  meter: { live: { round: number; myRate: number[]; groupRate: number[] } | null };
}

const active = (page: Page) =>
  page.evaluate(() => {
    const tab = (window as unknown as { qm: { store: { active: ActiveTab } } }).qm.store.active;
    return JSON.parse(
      JSON.stringify({ trail: tab.trail, meter: { live: tab.meter.live && { ...tab.meter.live, src: null } } }),
    ) as ActiveTab;
  });

async function typeCommand(page: Page, link: GameConnection, text: string): Promise<void> {
  const input = page.getByTestId('command');
  await input.fill(text);
  await input.press('Enter');
  await link.next({ kind: 'line', text });
}

describe('the map and meter panes', () => {
  it('follow the walk and the fights, and withdraw what the player closes', async () => {
    const page = await browser.newPage();
    await page.goto(site.url);
    const link = await game.connection(1, 10_000);
    await expect.poll(() => page.locator('.tab-view:visible').textContent(), { timeout: 10_000 }).toContain('Welcome to Dovetide.');

    // The map opens and the game walks 1 -> 2 -> 3 -> 2.
    await page.getByRole('button', { name: 'Room map', exact: true }).click();
    await link.next({ kind: 'gmcp', package: 'Core.Supports.Add', data: '["Dovetide.Map 1"]' });
    const pane = page.locator('.map-pane');
    const strip = page.getByTestId('map-strip');
    await expect.poll(() => page.locator('.tab-view:visible').textContent(), { timeout: 10_000 }).toContain('You stand in Room 2.');
    await expect.poll(() => strip.textContent()).toContain('Room 2 · you are here');
    expect((await active(page)).trail).toEqual([1, 3]);
    // Only the step 3 -> 2 joins rooms one cell apart.
    const trailPath = await pane.locator('path.trail').getAttribute('d');
    expect(trailPath!.match(/M/g)).toHaveLength(1);
    expect(await pane.locator('g.room').count()).toBe(64);
    // Creature counts show in every room but the current one, which the walk left and came back to.
    expect(await pane.locator('g.room[data-vnum="11"] text.heads').isVisible()).toBe(true);
    expect(await pane.locator('g.room[data-vnum="2"] text.heads').isVisible()).toBe(false);
    expect(await pane.locator('.head .title').textContent()).toBe('Dovetide Harbour');

    // Where the map goes.
    const side = page.locator('.map-side');
    for (const [width, mode] of [
      [1280, 'docked'],
      [900, 'floating'],
      [640, 'sheet'],
      [1280, 'docked'],
    ] as const) {
      await page.setViewportSize({ width, height: 800 });
      await expect.poll(() => side.getAttribute('class')).toContain(mode);
    }
    // The header and the command input stay uncovered, even as a sheet.
    await page.setViewportSize({ width: 640, height: 800 });
    await expect.poll(() => side.getAttribute('class')).toContain('sheet');
    const [sheetBox, inputBox, headerBox] = await Promise.all([
      side.boundingBox(),
      page.getByTestId('command').boundingBox(),
      page.locator('header.header').boundingBox(),
    ]);
    expect(sheetBox!.y + sheetBox!.height).toBeLessThanOrEqual(inputBox!.y);
    expect(sheetBox!.y).toBeGreaterThanOrEqual(headerBox!.y + headerBox!.height);
    await page.setViewportSize({ width: 1280, height: 800 });
    await expect.poll(() => side.getAttribute('class')).toContain('docked');
    await page.waitForTimeout(300);
    await pane.screenshot({ path: 'build/screenshots/map.png' });

    // A zone stub's words, and back to the current room when the pointer leaves the board.
    const dot = (await pane.locator('g.stub[data-pick="Salt Marsh"] circle.end').boundingBox())!;
    await page.mouse.move(dot.x + dot.width / 2, dot.y + dot.height / 2);
    await expect.poll(() => strip.textContent()).toContain('Salt Marsh');
    expect(await strip.textContent()).toContain('The way into another zone.');
    await page.mouse.move(10, 400);
    await expect.poll(() => strip.textContent()).toContain('Room 2 · you are here');

    // Blind: the rooms stay, greyed.
    await typeCommand(page, link, 'close eyes');
    await expect.poll(() => pane.locator('.blind').textContent()).toBe("You can't see.");
    expect(await pane.locator('g.drawing.grey').count()).toBe(1);
    expect(await strip.textContent()).toContain('Room 2 · you are here');
    await pane.screenshot({ path: 'build/screenshots/map-blind.png' });
    await typeCommand(page, link, 'open eyes');
    await expect.poll(() => pane.locator('g.drawing.grey').count()).toBe(0);
    // Standing in a known room, the strip still says where the corpse lies.
    await expect.poll(() => strip.textContent()).toContain('Your corpse lies in Salt Marsh.');
    expect(await strip.textContent()).toContain('Room 2 · you are here');
    expect((await active(page)).trail).toEqual([1, 3]);

    // The meter docks beside the map, which then floats.
    await page.getByRole('button', { name: 'Damage meter' }).click();
    const meter = page.locator('.meter-pane');
    await expect.poll(() => meter.textContent()).toContain('A fight fills the meter: every member of your group, round by round.');
    await expect.poll(() => side.getAttribute('class')).toContain('floating');

    // Forty rounds with three missed.
    await typeCommand(page, link, 'kill troll');
    const chip = page.getByTestId('meter-chip');
    await expect.poll(() => chip.textContent(), { timeout: 10_000 }).toBe('Live · round 40');
    const live = (await active(page)).meter.live!;
    expect(live.myRate).toHaveLength(20);
    // The last 20 rounds: the three missed as zeros, then round 24 counts what it dealt since round 20.
    expect(live.myRate.slice(0, 6)).toEqual([0, 0, 0, 144, 36, 36]);
    expect(await meter.locator('.row .name').allTextContents()).toEqual(['Ann', 'Dee', 'Cy']);
    expect(await meter.locator('.row', { hasText: 'Ann' }).textContent()).toContain('you');
    expect(await page.getByTestId('meter-breakdown').textContent()).toContain('Your damage by source');
    expect(await page.getByTestId('meter-breakdown').textContent()).toContain('arrow');

    // Picking Cy asks the server to watch Cy; the next round carries the breakdown.
    await meter.locator('.row', { hasText: 'Cy' }).click();
    await link.next({ kind: 'gmcp', package: 'Dovetide.Combat.Watch', data: '{"n":"Cy"}' });
    await expect.poll(() => chip.textContent()).toBe('Last fight · 41 rounds');
    await expect.poll(() => page.getByTestId('meter-breakdown').textContent()).toContain("Cy's damage by source");
    expect(await page.getByTestId('meter-breakdown').textContent()).toContain('mace');
    await meter.getByRole('tab', { name: 'Healing' }).click();
    await expect.poll(() => page.getByTestId('meter-breakdown').textContent()).toContain('mend');
    expect(await meter.locator('.overheal').count()).toBe(1);
    await meter.getByRole('tab', { name: 'Damage' }).click();
    await meter.screenshot({ path: 'build/screenshots/meter.png' });

    // Pinned, the troll fight stays through the crab fight.
    await meter.getByRole('button', { name: 'Pin' }).click();
    await typeCommand(page, link, 'kill crab');
    await expect.poll(async () => (await active(page)).meter.live?.round).toBe(3);
    expect(await chip.textContent()).toBe('Pinned · 41 rounds');
    expect(await meter.locator('.foot').textContent()).toContain('a pinned fight');
    expect(await meter.locator('.foot').textContent()).toContain('A sea troll 0%');
    expect(await meter.locator('.shown.dim').count()).toBe(1);

    // Switching the meter off withdraws it from the server.
    await page.evaluate(() => {
      const { store } = (window as unknown as { qm: { store: { data: { settings: { meter: boolean } }; meterChanged(): void } } }).qm;
      store.data.settings.meter = false;
      store.meterChanged();
    });
    await link.next({ kind: 'gmcp', package: 'Core.Supports.Remove', data: '["Dovetide.Combat 1"]' });
    await expect.poll(() => meter.count()).toBe(0);

    // Escape in the map closes it, and the map is withdrawn too.
    await pane.getByRole('button', { name: 'Key' }).click();
    await expect.poll(() => pane.getByRole('dialog', { name: 'What the marks mean' }).count()).toBe(1);
    await pane.screenshot({ path: 'build/screenshots/map-key.png' });
    await pane.getByRole('button', { name: 'Key' }).press('Escape');
    await link.next({ kind: 'gmcp', package: 'Core.Supports.Remove', data: '["Dovetide.Map 1"]' });
    await expect.poll(() => pane.count()).toBe(0);
    await page.close();
  });
});
