// Prints "line pass 1000 rules: N µs/line" and "line pass 0 rules: N µs/line": 10,000 game lines
// through the real automation engine and its painting in chromium, with a large rule set and with
// none. Medians of a few rounds in fresh pages, after a warm-up round each.
import type { BrowserContext } from 'playwright-core';
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { buildHarness } from '../tests/e2e/support/harness';

const ROUNDS = 3;
const RULE_COUNTS = [1000, 0];

async function round(browser: BrowserContext, url: string, rules: number): Promise<number> {
  const page = await browser.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => 'linePass' in window);
    const run = (count: number) => page.evaluate((count) => (window as unknown as { linePass(n: number): number }).linePass(count), count);
    await run(rules);
    return await run(rules);
  } finally {
    await page.close();
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export async function main(): Promise<void> {
  const site = await servePage(await buildHarness('line-pass', 'bench/pages'));
  const browser = await launchBrowser();
  try {
    for (const rules of RULE_COUNTS) {
      const rounds: number[] = [];
      for (let i = 0; i < ROUNDS; i++) rounds.push(await round(browser, site.url, rules));
      console.log(`line pass ${rules} rules: ${median(rounds).toFixed(1)} µs/line`);
    }
  } finally {
    await browser.close();
    await site.close();
  }
}
