import { describe, expect, it } from 'vitest';
import { browserSession } from './support/browser';

const session = browserSession();

describe('web client in a browser', () => {
  it('loads the main page as a web client', async () => {
    const page = await session.browser.newPage();
    await page.goto(session.site.url);
    await expect.poll(() => page.getByRole('tablist', { name: 'Connections' }).count()).toBe(1);
    expect(await page.title()).toBe('Quillmere Mud Client');
    expect(await page.evaluate(() => (window as unknown as { __qmDesktop?: boolean }).__qmDesktop)).toBeUndefined();
  });
});
