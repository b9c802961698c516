// Prints, for chromium and the desktop app's web view: the round trip page -> worker -> Lua ->
// page of a trivial "run" and of an "actions" request with one action (median and p99 ms, of
// the mean of each ten requests in a row, since WebKit's clock counts whole milliseconds), lines
// per second when one Lua action matches every line (requests pipelined as a tab sends them),
// and the time from an endless loop's request to its time-out answer; then the count hook's cost
// on a tight loop in chromium. Both use the built app's own worker and wasm.
import { dirname, join } from 'node:path';
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { APP, Desktop } from '../tests/e2e/support/desktop';
import { buildHarness } from '../tests/e2e/support/harness';
import { luaWorkerPath } from '../tests/e2e/support/lua-worker-script';

const ROUNDS = 5000;
const LINES = 20_000;
const STOPS = 5;
const HOOK_LOOP = 'local x = 0 for i = 1, 500000 do x = x + i % 7 end return x';
const HOOK_ROUNDS = 9;

/** An async WebDriver-style script (arguments, then the callback) run inside the page. */
const MEASURE = `
const done = arguments[arguments.length - 1];
const [url, rounds, lines, stops] = arguments;
// WebKit's clock counts whole milliseconds: round trips are timed ten at a time.
const BLOCK = 10;
const worker = new Worker(url, { type: 'module' });
let nextId = 1;
const waiting = new Map();
worker.onmessage = (event) => {
  const answer = waiting.get(event.data.id);
  if (answer) { waiting.delete(event.data.id); answer(event.data); }
};
const ask = (req) => new Promise((resolve) => { const id = nextId++; waiting.set(id, resolve); worker.postMessage({ id, req }); });
const time = async (req, n, block = 1) => {
  const out = [];
  for (let i = 0; i < n; i += block) {
    const at = performance.now();
    for (let k = 0; k < block; k++) await ask(req);
    out.push((performance.now() - at) / block);
  }
  return out;
};
const text = 'You hit the goblin hard. (42%)';
const action = (i) => ({ type: 'actions', line: text + i, text: text + i, actions: [{ chunk: 'hit', code: 'if line:find("goblin") then local n = #matches[1] end', matches: ['goblin'] }] });
(async () => {
  await ask({ type: 'start', scripts: [], storage: { character: null, mud: '', global: '' }, vars: {} });
  const run = { type: 'run', chunk: 'r', code: 'local x = 1' };
  await time(run, rounds);
  const runs = await time(run, rounds, BLOCK);
  await time(action(0), rounds);
  const actions = await time(action(0), rounds, BLOCK);
  const at = performance.now();
  await Promise.all(Array.from({ length: lines }, (_, i) => ask(action(i))));
  const linesPerSecond = lines / ((performance.now() - at) / 1000);
  const stopMs = await time({ type: 'run', chunk: 'loop', code: 'while true do end' }, stops);
  worker.terminate();
  done({ runs, actions, linesPerSecond, stopMs });
})().catch((error) => done({ error: String(error) }));
`;

interface Measured {
  runs: number[];
  actions: number[];
  linesPerSecond: number;
  stopMs: number[];
  error?: string;
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

function report(where: string, m: Measured): void {
  if (m.error) throw new Error(`${where}: ${m.error}`);
  const ms = (value: number) => value.toFixed(3);
  console.log(`${where} run round trip median: ${ms(quantile(m.runs, 0.5))} ms`);
  console.log(`${where} run round trip p99: ${ms(quantile(m.runs, 0.99))} ms`);
  console.log(`${where} actions round trip median: ${ms(quantile(m.actions, 0.5))} ms`);
  console.log(`${where} actions round trip p99: ${ms(quantile(m.actions, 0.99))} ms`);
  console.log(`${where} lines with one Lua action: ${Math.round(m.linesPerSecond)} lines/s`);
  console.log(`${where} time-out stop median: ${quantile(m.stopMs, 0.5).toFixed(1)} ms`);
}

async function main(): Promise<void> {
  const pageDir = join(dirname(APP), 'page');
  const worker = luaWorkerPath(pageDir);

  const site = await servePage(pageDir);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    const measured = await page.evaluate(
      ({ script, args }) => new Promise<Measured>((done) => new Function(script).apply(null, [...args, done])),
      { script: MEASURE, args: [worker, ROUNDS, LINES, STOPS] },
    );
    report('chromium', measured);

    const harness = await servePage(await buildHarness('lua-worker'));
    await page.goto(harness.url);
    await page.waitForFunction(() => 'qmLua' in window);
    const cost = await page.evaluate(
      ([loop, rounds]) =>
        (
          window as unknown as {
            qmLua: { hookCost(loop: string, rounds: number): Promise<{ bare: number; hooked: number; errors: unknown[] }> };
          }
        ).qmLua.hookCost(loop, rounds),
      [HOOK_LOOP, HOOK_ROUNDS] as const,
    );
    await harness.close();
    // The best round counts: one stopped by the time limit on a busy machine is never the best.
    if (cost.errors.length >= HOOK_ROUNDS) throw new Error(`the hooked loop failed: ${JSON.stringify(cost.errors)}`);
    console.log(`chromium count hook cost: ${(cost.hooked / cost.bare).toFixed(2)} ratio`);
  } finally {
    await browser.close();
    await site.close();
  }

  const app = await Desktop.start();
  try {
    report('desktop', await app.runAsync<Measured>(MEASURE, worker, ROUNDS, LINES, STOPS));
  } finally {
    await app.stop();
  }
}

await main();
