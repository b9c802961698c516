// Prints, for chromium and the desktop app's web view, the time the worker takes to serialise
// and to read back a storage table whose text is about 100 KB, 500 KB and 1 MB (median of a few
// rounds), next to the budget each table gets. A table of player-like records: nested tables of
// texts, integers, floats and booleans. Reading is timed as "replaceStorage" less the two
// serialisations of the table its reply carries.
import { dirname, join } from 'node:path';
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { APP, Desktop } from '../tests/e2e/support/desktop';
import { luaWorkerPath } from '../tests/e2e/support/lua-worker-script';
import { STORAGE_BUDGET_MS } from '../web/core/lua/bridge';

const SIZES_KB = [100, 500, 1000];
const ROUNDS = 3;

/** An async WebDriver-style script (arguments, then the callback) run inside the page. */
const MEASURE = `
const done = arguments[arguments.length - 1];
const [url, sizes, rounds] = arguments;
const worker = new Worker(url, { type: 'module' });
let nextId = 1;
const waiting = new Map();
worker.onmessage = (event) => {
  const answer = waiting.get(event.data.id);
  if (answer) { waiting.delete(event.data.id); answer(event.data); }
};
const ask = (req) => new Promise((resolve) => { const id = nextId++; waiting.set(id, resolve); worker.postMessage({ id, req }); });
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const build = 'function fill(kb) for k in pairs(mudStorage) do mudStorage[k] = nil end local i = 0 ' +
  'for n = 1, kb * 10 do mudStorage["player" .. n] = { name = "Somebody " .. n, level = n % 60, gold = n * 1.25, alive = n % 3 == 0, tags = { "a", "b" } } end end';
(async () => {
  await ask({ type: 'start', scripts: [{ id: 'fill', code: build }], storage: { character: null, mud: '', global: '' }, vars: {} });
  const out = [];
  for (const kb of sizes) {
    await ask({ type: 'run', chunk: 'fill', code: 'fill(' + kb + ')' });
    const writes = [], reads = [];
    let text = '';
    for (let i = 0; i < rounds; i++) {
      let at = performance.now();
      const saved = await ask({ type: 'serialize', hasCharacter: false });
      writes.push(performance.now() - at);
      if (!saved.storage.mud.ok) throw new Error(JSON.stringify(saved.storage.mud));
      text = saved.storage.mud.ok;
      at = performance.now();
      const replaced = await ask({ type: 'replaceStorage', name: 'mudStorage', expected: null, literal: text });
      // The reply carries the tables written again: storage (the same table here) and mudStorage.
      reads.push(performance.now() - at - 2 * writes[writes.length - 1]);
      if (!replaced.replaced) throw new Error('not replaced');
    }
    out.push({ kb, bytes: text.length, write: median(writes), read: median(reads) });
  }
  worker.terminate();
  done(out);
})().catch((error) => done([{ error: String(error) }]));
`;

interface Row {
  kb: number;
  bytes: number;
  write: number;
  read: number;
  error?: string;
}

function report(where: string, rows: Row[]): void {
  for (const row of rows) {
    if (row.error) throw new Error(`${where}: ${row.error}`);
    const size = `${(row.bytes / 1_000_000).toFixed(2)} MB`;
    console.log(`${where} serialize ${size}: ${Math.round(row.write)} ms (budget ${STORAGE_BUDGET_MS} ms)`);
    console.log(`${where} restore ${size}: ${Math.round(Math.max(0, row.read))} ms (budget ${STORAGE_BUDGET_MS} ms)`);
  }
}

async function main(): Promise<void> {
  const pageDir = join(dirname(APP), 'page');
  const worker = luaWorkerPath(pageDir);
  const site = await servePage(pageDir);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    const rows = await page.evaluate(
      ({ script, args }) => new Promise<Row[]>((done) => new Function(script).apply(null, [...args, done])),
      { script: MEASURE, args: [worker, SIZES_KB, ROUNDS] },
    );
    report('chromium', rows);
  } finally {
    await browser.close();
    await site.close();
  }
  const app = await Desktop.start();
  try {
    report('desktop', await app.runAsync<Row[]>(MEASURE, worker, SIZES_KB, ROUNDS));
  } finally {
    await app.stop();
  }
}

await main();
