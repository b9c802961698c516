// The Lua worker in chromium: the sandbox's edge cases through a real worker and bridge, a
// timer's ops, and a stall inside a C function ended by the bridge's watchdog.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { LuaRequestBody } from '../../web/core/lua/protocol';
import type { LineResult, LuaOp } from '../../web/core/lua/lua-bridge-api';
import { LUA_API_CASES } from '../fixtures/lua-api-cases';
import { LUA_CASES } from '../fixtures/lua-cases';
import { launchBrowser, servePage } from './support/browser';
import { buildHarness } from './support/harness';

/** Backtracking that runs for minutes inside string.find, where no count hook fires. */
export const C_STALL = 'string.find(("a"):rep(30) .. "b", ("a*"):rep(30) .. "c")';
const RAN_TOO_LONG = "A script ran too long (it was stuck where the time limit couldn't stop it), so Lua was restarted.";

interface Harness {
  qmLua: {
    play(scripts: { id: string; code: string }[], requests: LuaRequestBody[]): Promise<LuaOp[]>;
    playLines(scripts: { id: string; code: string }[], requests: LuaRequestBody[]): Promise<{ ops: LuaOp[]; lines: LineResult[] }>;
    stall(code: string): Promise<{ error: string; deaths: string[]; ms: number; next: LuaOp[] }>;
    timer(): Promise<LuaOp[][]>;
  };
}

let browser: BrowserContext;
let site: Awaited<ReturnType<typeof servePage>>;
let page: Page;

beforeAll(async () => {
  site = await servePage(await buildHarness('lua-worker'));
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => !!(window as unknown as Partial<Harness>).qmLua);
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
});

describe('the Lua worker in chromium', () => {
  it.each(LUA_CASES.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    // Plain data both ways; the page's own types stay on its side.
    const cases: [unknown, unknown] = [c.scripts, c.requests ?? []];
    const ops = await page.evaluate(
      ([scripts, requests]) => (window as unknown as Harness).qmLua.play(scripts as never, requests as never),
      cases,
    );
    expect(ops).toEqual(c.ops);
  });

  it.each(LUA_API_CASES.map((c) => [c.name, c] as const))('script API: %s', async (_name, c) => {
    const cases: [unknown, unknown] = [c.scripts, c.requests ?? []];
    const played = await page.evaluate(
      ([scripts, requests]) => (window as unknown as Harness).qmLua.playLines(scripts as never, requests as never),
      cases,
    );
    expect(played).toEqual({ ops: c.ops, lines: c.lines ?? [] });
  });

  it("hands a tempTimer's ops to the owner without a request", async () => {
    expect(await page.evaluate(() => (window as unknown as Harness).qmLua.timer())).toEqual([[{ op: 'send', text: 'tick' }]]);
  });

  it('ends a stall inside a C function with the watchdog, and a new worker then works', async () => {
    const result = await page.evaluate((code) => (window as unknown as Harness).qmLua.stall(code), C_STALL);
    expect(result.error).toBe('LuaStopped: Lua was stopped');
    expect(result.deaths).toEqual([RAN_TOO_LONG]);
    expect(result.ms).toBeGreaterThanOrEqual(1400);
    expect(result.ms).toBeLessThan(3000);
    expect(result.next).toEqual([{ op: 'send', text: 'working' }]);
  });
});
