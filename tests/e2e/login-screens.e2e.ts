// The sixteen login screens in chromium, each from the test game's own banner: built, drawn,
// moving, revealed in time, stopped on a frozen picture; the reduced-motion preference shows
// everything at once; a screen taken off the page stops its frame loop. A screenshot of each.
import { mkdirSync } from 'node:fs';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { browserSession } from './support/browser';
import { buildHarness } from './support/harness';
import { PROMPT_TEXT, VARIANTS } from './support/login-screen-stage';

const SCREENSHOTS = 'build/screenshots';
const session = browserSession(() => buildHarness('login-screens'));
let page: Page;

beforeEach(async () => {
  if (page?.isClosed() === false) await page.close();
  page = await session.browser.newPage();
  await page.setViewportSize({ width: 960, height: 560 });
});

interface Qm {
  error?: string;
  still: boolean;
  handle: { el: HTMLElement; promptAt: number; view: { stop(): void } };
  prompt: HTMLElement;
  times: { frames: number[] };
}
declare global {
  interface Window {
    qm: Qm;
  }
}

async function open(name: string, narrow: boolean): Promise<void> {
  await page.clock.install();
  await page.goto(`${session.site.url}?name=${name}&narrow=${narrow ? 1 : 0}`);
  await page.waitForFunction(() => 'qm' in window);
  expect(await page.evaluate(() => window.qm.error ?? null)).toBeNull();
}

const frameCount = () => page.evaluate(() => window.qm.times.frames.length);
/** Cells or rows still waiting for their reveal. */
const waiting = () => page.evaluate(() => document.querySelectorAll('.qmscr-dim, .qmscr-untyped, .lamplight .fade:not(.shown)').length);

describe.each(VARIANTS)('the $name screen, narrow $narrow', ({ name, narrow }) => {
  it('is drawn, moves, reveals everything by its prompt time and stops on a frozen picture', async () => {
    await open(name, narrow);
    const look = await page.evaluate(() => {
      const { handle } = window.qm;
      const canvas = handle.el.querySelector('canvas')!;
      return {
        className: handle.el.className,
        first: handle.el.firstElementChild?.className ?? '',
        canvas: canvas.className,
        promptAt: handle.promptAt,
      };
    });
    const wideLamplight = name === 'lamplight' && !narrow;
    if (wideLamplight) expect([look.first.split(' ')[0], look.canvas.split(' ')[0], look.promptAt]).toEqual(['lamplight', 'sky', 6042]);
    else expect([look.className, look.canvas]).toEqual([narrow ? 'qmscr narrow joined' : 'qmscr joined', 'fx']);
    expect(await waiting()).toBeGreaterThan(0);
    await page.clock.runFor(look.promptAt + 200);
    expect(await waiting()).toBe(0);
    const before = await frameCount();
    await page.clock.runFor(500);
    expect(await frameCount()).toBeGreaterThan(before);
    const drawn = await page.evaluate(() => {
      const canvas = window.qm.handle.el.querySelector('canvas')!;
      const pixels = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) lit++;
      return { lit, width: canvas.width, text: window.qm.handle.el.textContent ?? '' };
    });
    expect(drawn.width).toBeGreaterThan(0);
    expect(drawn.lit, 'the canvas shows light').toBeGreaterThan(0);
    expect(drawn.text).toMatch(/Based on ROM/);
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: `${SCREENSHOTS}/login-screen-${name}-${narrow ? 'narrow' : 'wide'}.png`, animations: 'disabled' });
    expect(await page.evaluate(() => window.qm.prompt.textContent)).toBe(PROMPT_TEXT);
    await page.evaluate(() => window.qm.handle.view.stop());
    const stopped = await frameCount();
    await page.clock.runFor(1000);
    expect(await frameCount()).toBe(stopped);
    const frozen = await page.evaluate(() => window.qm.handle.el.querySelector('canvas')!.style.backgroundImage);
    expect(frozen).toMatch(/^url\("data:image\/png/);
  });
});

/** The fade lengths of the rows still waiting to fade in, and of every row that fades. */
const fades = () =>
  page.evaluate(() => {
    const of = (selector: string) => [...document.querySelectorAll(selector)].map((el) => getComputedStyle(el).transitionDuration);
    return { waiting: of('.qmscr-row.qmscr-dim, .lamplight .fade:not(.shown)'), all: of('.qmscr-row, .lamplight .fade') };
  });

describe('stopped 500 ms after its start', () => {
  it.each([
    ['blood', true],
    ['hunger', false],
    ['lamplight', false],
  ] as const)('the %s screen (narrow %s) still fades in the rest of its rows on schedule', async (name, narrow) => {
    await open(name, narrow);
    await page.clock.runFor(500);
    await page.evaluate(() => window.qm.handle.view.stop());
    const stopped = await fades();
    expect(stopped.waiting.length).toBeGreaterThan(0);
    expect(new Set(stopped.waiting)).toEqual(new Set(['1.1s']));
    await page.clock.runFor((await page.evaluate(() => window.qm.handle.promptAt)) + 200);
    expect(await waiting()).toBe(0);
  });
});

describe('with reduced motion', () => {
  it.each([
    ['blood', true],
    ['hunger', false],
    ['lamplight', false],
  ] as const)('the %s screen (narrow %s) shows everything at once and never asks for a frame', async (name, narrow) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await open(name, narrow);
    expect(await page.evaluate(() => [window.qm.still, window.qm.handle.promptAt])).toEqual([true, 0]);
    expect(await waiting()).toBe(0);
    expect(new Set((await fades()).all)).toEqual(new Set(['0s']));
    await page.clock.runFor(3000);
    expect(await frameCount()).toBe(0);
    const lit = await page.evaluate(() => {
      const canvas = window.qm.handle.el.querySelector('canvas')!;
      return canvas
        .getContext('2d')!
        .getImageData(0, 0, canvas.width, canvas.height)
        .data.some((value, i) => i % 4 === 3 && value > 0);
    });
    expect(lit, 'one still frame is drawn').toBe(true);
  });
});

it('a screen taken off the page stops its frame loop', async () => {
  await open('wild', false);
  await page.clock.runFor(1000);
  await page.evaluate(() => window.qm.handle.el.remove());
  await page.clock.runFor(100);
  const left = await frameCount();
  await page.clock.runFor(2000);
  expect(await frameCount()).toBe(left);
});
