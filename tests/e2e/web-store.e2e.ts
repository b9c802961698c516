import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { browserSession, seedProfiles } from './support/browser';

const session = browserSession();

/** Opens the page with this stored profiles text, waits for the store, then hides the page (which saves). */
async function runWith(text: string): Promise<Page> {
  const page = await session.browser.newPage();
  await seedProfiles(page, text);
  await page.goto(session.site.url);
  await page.waitForSelector('[data-testid="store-loaded"]');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  return page;
}

const stored = (page: Page, key: string) => page.evaluate((name) => localStorage.getItem(name), key);

describe('the store documents of the web client', () => {
  it('keeps unreadable profiles text under its own key, says where, and saves the defaults', async () => {
    const page = await runWith('{"version": 1, "profiles": [{"id": "dove');
    await expect.poll(async () => JSON.parse((await stored(page, 'quillmere.profiles')) ?? 'null')?.version).toBe(1);
    expect(await stored(page, 'quillmere.profiles.bad')).toBe('{"version": 1, "profiles": [{"id": "dove');
    expect(await page.textContent('.notice')).toBe(
      `Your saved profiles couldn't be read, so Quillmere started with the defaults. A copy of them is kept in this browser's storage for Quillmere, under "quillmere.profiles.bad".`,
    );
    await page.close();
  });

  it('leaves profiles of another version as they are and says nothing will be saved', async () => {
    const newer = JSON.stringify({ version: 2, profiles: {} });
    const page = await runWith(newer);
    await expect.poll(() => page.textContent('.notice')).toMatch(/^Your saved profiles are from another version of Quillmere/);
    await page.waitForTimeout(500);
    expect(await stored(page, 'quillmere.profiles')).toBe(newer);
    expect(await stored(page, 'quillmere.history')).toBeNull();
    await page.close();
  });
});
