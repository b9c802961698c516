// Writes 200,000 coloured lines (three spans each) into a mounted output view in chromium, in
// 16 KiB bursts as a connection's reads arrive, with the scrollback at 10,000 lines. A short
// warm-up goes first, as a session's first text would; the figures are the medians of a few
// rounds in fresh pages, since other work on a shared machine moves single runs a lot. Rounds with a
// zone backdrop drawing behind the text take turns with those without, so a change in the
// machine's load meanwhile falls on both alike. Then the same in the desktop app's WebKitGTK, in
// the pieces the app hands its view (one read piece of text per task), again with and without a
// backdrop in turn.
import type { BrowserContext, CDPSession, Page } from 'playwright-core';
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { Desktop } from '../tests/e2e/support/desktop';
import { buildHarness } from '../tests/e2e/support/harness';
import { styledPageScript } from '../tests/e2e/support/page-script';
import { writeLines, writeLinesInApp, type Half } from './support/line-writer';
import { RECEIVE_PIECE } from '../web/core/connection/mud-connection';

const LINES = 200_000;
const BURST_CHARS = 16 * 1024;
const MAX_LINES = 10_000;
const GC_READINGS = 4;
const GC_SETTLE_MS = 250;
const WARM_UP_LINES = 10_000;
/** Chromium rounds of each kind: the backdrop's share of two cores varies more than the text's. */
const ROUNDS = 5;
const DESKTOP_ROUNDS = 3;

/** Run in the page: what stops the backdrop's figures from counting (no report from its painter, or its failure), or ''. */
const BACKDROP_FAULT = `(() => {
  const layer = document.querySelector('.qm-backdrop');
  if (!layer) return 'no backdrop layer';
  if (layer.dataset.failed) return 'the backdrop failed: ' + layer.dataset.failed;
  return layer.dataset.changes ? '' : 'the backdrop painter never reported';
})()`;

interface Round {
  linesPerSecond: number;
  longestFrame: number;
  heapGrowth: number;
}

/** The JavaScript and DOM heaps after full collections, in bytes: the least of a few readings, as sweeping lags. */
async function heapBytes(cdp: CDPSession): Promise<number> {
  const readings: number[] = [];
  for (let i = 0; i < GC_READINGS; i++) {
    await cdp.send('HeapProfiler.collectGarbage');
    await new Promise((done) => setTimeout(done, GC_SETTLE_MS));
    const usage = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number; embedderHeapUsedSize?: number };
    readings.push(usage.usedSize + (usage.embedderHeapUsedSize ?? 0));
  }
  return Math.min(...readings);
}

async function round(browser: BrowserContext, url: string, backdrop: boolean): Promise<Round> {
  const page: Page = await browser.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => (window as unknown as { qm?: { tab: { view: unknown } } }).qm?.tab.view);
    await page.evaluate((maxLines) => {
      const qm = (window as unknown as { qm: { state: { settings: { output: { scrollback: number } } }; tab: { onCommit(): void } } }).qm;
      qm.state.settings.output.scrollback = maxLines;
      qm.tab.onCommit = () => {};
    }, MAX_LINES);
    if (backdrop) await page.evaluate(() => (window as unknown as { qm: { backdrop(): void } }).qm.backdrop());
    const cdp = await page.context().newCDPSession(page);
    await page.evaluate(writeLines, [0, WARM_UP_LINES, BURST_CHARS] as [number, number, number]);
    const half = LINES / 2;
    const first = await page.evaluate(writeLines, [0, half, BURST_CHARS] as [number, number, number]);
    const heapAtHalf = await heapBytes(cdp);
    const second = await page.evaluate(writeLines, [half, LINES, BURST_CHARS] as [number, number, number]);
    const heapAtEnd = await heapBytes(cdp);
    const shown = await page.evaluate(() => document.querySelectorAll('.chunk > *').length);
    if (shown > MAX_LINES + 100) throw new Error(`the scrollback kept ${shown} lines`);
    const fault = backdrop ? await page.evaluate<string>(BACKDROP_FAULT) : '';
    if (fault) throw new Error(fault);
    return {
      linesPerSecond: LINES / ((first.ms + second.ms) / 1000),
      longestFrame: Math.max(first.longestFrame, second.longestFrame),
      heapGrowth: ((heapAtEnd - heapAtHalf) / heapAtHalf) * 100,
    };
  } finally {
    await page.close();
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** One round in a fresh desktop app: the same lines in the app's own pieces. */
async function desktopRound(view: string, backdrop: boolean): Promise<Omit<Round, 'heapGrowth'>> {
  const app = await Desktop.start();
  try {
    await app.run(
      `${view}; window.qm.tab.view.maxLines = arguments[0]; if (arguments[1]) window.qm.backdrop(); return true;`,
      MAX_LINES,
      backdrop,
    );
    const write = (from: number, to: number): Promise<Half> => writeLinesInApp(app, from, to, RECEIVE_PIECE, 600_000);
    await write(0, WARM_UP_LINES);
    const first = await write(0, LINES / 2);
    const second = await write(LINES / 2, LINES);
    const fault = backdrop ? await app.run<string>(`return ${BACKDROP_FAULT}`) : '';
    if (fault) throw new Error(fault);
    return { linesPerSecond: LINES / ((first.ms + second.ms) / 1000), longestFrame: Math.max(first.longestFrame, second.longestFrame) };
  } finally {
    await app.stop();
  }
}

async function main(): Promise<void> {
  const dir = await buildHarness('output-view');
  const site = await servePage(dir);
  const browser = await launchBrowser();
  try {
    const rounds: Round[] = [];
    const behind: Round[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      rounds.push(await round(browser, site.url, false));
      // The same with a stormy zone backdrop drawing behind the text in its worker.
      behind.push(await round(browser, site.url, true));
    }
    const lines = median(rounds.map((r) => r.linesPerSecond));
    const linesBehind = median(behind.map((r) => r.linesPerSecond));
    console.log(`lines: ${Math.round(lines)} /s`);
    console.log(`longest frame: ${Math.round(median(rounds.map((r) => r.longestFrame)))} ms`);
    console.log(`heap growth 100k→200k: ${median(rounds.map((r) => r.heapGrowth)).toFixed(1)} %`);
    console.log(`lines with a zone backdrop: ${Math.round(linesBehind)} /s`);
    console.log(`longest frame with a zone backdrop: ${Math.round(median(behind.map((r) => r.longestFrame)))} ms`);
    console.log(`lines with a zone backdrop over without: ${(linesBehind / lines).toFixed(2)}`);
  } finally {
    await browser.close();
    await site.close();
  }
  const view = await styledPageScript('tests/e2e/support/output-view-page.ts');
  const desktop: Omit<Round, 'heapGrowth'>[] = [];
  const desktopBehind: Omit<Round, 'heapGrowth'>[] = [];
  for (let i = 0; i < DESKTOP_ROUNDS; i++) {
    desktop.push(await desktopRound(view, false));
    desktopBehind.push(await desktopRound(view, true));
  }
  const desktopLines = median(desktop.map((r) => r.linesPerSecond));
  const desktopLinesBehind = median(desktopBehind.map((r) => r.linesPerSecond));
  console.log(`desktop lines: ${Math.round(desktopLines)} /s`);
  console.log(`desktop longest frame: ${Math.round(median(desktop.map((r) => r.longestFrame)))} ms`);
  console.log(`desktop lines with a zone backdrop: ${Math.round(desktopLinesBehind)} /s`);
  console.log(`desktop longest frame with a zone backdrop: ${Math.round(median(desktopBehind.map((r) => r.longestFrame)))} ms`);
  console.log(`desktop lines with a zone backdrop over without: ${(desktopLinesBehind / desktopLines).toFixed(2)}`);
}

await main();
