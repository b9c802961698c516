import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { launchBrowser, servePage } from './support/browser';

let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;

beforeAll(async () => {
  site = await servePage();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
});

describe('web client in a browser', () => {
  it('loads the main page as a web client', async () => {
    const page = await browser.newPage();
    await page.goto(site.url);
    await expect.poll(() => page.getByRole('tablist', { name: 'Connections' }).count()).toBe(1);
    expect(await page.title()).toBe('Quillmere Mud Client');
    expect(await page.evaluate(() => (window as unknown as { __qmDesktop?: boolean }).__qmDesktop)).toBeUndefined();
  });
});
