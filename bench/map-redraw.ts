// Prints the time from a map message to the frame that shows its redrawn SVG (median and p95), the
// same with the wait for the display's next refresh, and the longest main-thread task, for 500
// messages of 64 rooms at 20 a second into the real map pane in chromium, after a short warm-up.
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { buildHarness } from '../tests/e2e/support/harness';

const MESSAGES = 500;
const PER_SECOND = 20;
const WARM_UP = 40;

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

export async function main(): Promise<void> {
  // The runner leaves NODE_ENV at "development", which would build Svelte's slower dev mode; players get the production build.
  process.env.NODE_ENV = 'production';
  const site = await servePage(await buildHarness('map-redraw', 'bench/pages'));
  const browser = await launchBrowser({ viewport: { width: 400, height: 800 } });
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => 'mapRedraw' in window);
    type Run = (count: number, perSecond: number) => Promise<{ latencies: number[]; walls: number[]; longest: number }>;
    const run = (count: number) =>
      page.evaluate(([count, perSecond]) => (window as unknown as { mapRedraw: Run }).mapRedraw(count, perSecond), [count, PER_SECOND]);
    await run(WARM_UP);
    const { latencies, walls, longest } = await run(MESSAGES);
    const sorted = [...latencies].sort((a, b) => a - b);
    const waited = [...walls].sort((a, b) => a - b);
    console.log(`map redraw median: ${quantile(sorted, 0.5).toFixed(2)} ms`);
    console.log(`map redraw p95: ${quantile(sorted, 0.95).toFixed(2)} ms`);
    // The same with the idle wait for the next frame to begin, which the display's rate sets (0 to 16.7 ms at 60 Hz).
    console.log(`map redraw with the display's wait median: ${quantile(waited, 0.5).toFixed(2)} ms`);
    console.log(`map redraw with the display's wait p95: ${quantile(waited, 0.95).toFixed(2)} ms`);
    console.log(`map redraw longest main-thread task: ${longest.toFixed(2)} ms`);
  } finally {
    await browser.close();
    await site.close();
  }
}
