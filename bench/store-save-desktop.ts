// Driven by bench/store-save: a 5 MB store document loaded and saved by the page of the real app
// (under Xvfb) through the host, end to end: the page's call, the host's file work, the answer.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resolve } from 'node:path';
import { Desktop } from '../tests/e2e/support/desktop';
import { pageScript } from '../tests/e2e/support/page-script';

const ROUNDS = 7;
const TARGET = 5_000_000;
// A history as large as a player's may grow, saved a few times.
const HISTORY_TARGET = 50_000_000;
const HISTORY_ROUNDS = 3;
const HISTORY_WAIT_MS = 120_000;

/** A store-like document of about TARGET bytes of JSON text: many small automation items. */
function document(): unknown {
  const aliases: unknown[] = [];
  let size = 0;
  for (let i = 0; size < TARGET; i++) {
    const item = {
      id: `alias-${i}-0000-4000-8000-000000000000`,
      enabled: i % 7 !== 0,
      folder: `folder ${i % 40}`,
      pattern: `^k${i} (\\w+)$`,
      match: 'regex',
      send: `kill $1;loot corpse ${i}`,
      lua: false,
    };
    size += JSON.stringify(item).length + 1;
    aliases.push(item);
  }
  return { version: 1, profiles: [], settings: { welcomed: true }, global: { aliases } };
}

const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const home = mkdtempSync(join(tmpdir(), 'qm-bench-home-'));
const folder = join(home, '.config', 'org.quillmere.Quillmere');
mkdirSync(folder, { recursive: true });
const data = document();
writeFileSync(join(folder, 'profiles.json'), JSON.stringify({ data }, null, 2));
console.log(`desktop document: ${(JSON.stringify(data).length / 1e6).toFixed(1)} MB`);

const probe = await pageScript(resolve('bench/support/document-probe.ts'));
const app = await Desktop.start({ home });
try {
  const timing = (body: string) =>
    app.runAsync<number>(
      `const done = arguments[arguments.length - 1];
       const started = performance.now();
       (async () => { ${body} })().then(() => done(performance.now() - started), (e) => done(-1));`,
    );
  const paths: [string, string][] = [
    ['desktop load', `const d = await window.__qmDocumentProbe.invoke('profiles_load'); if (!d || !d.global) throw 1;`],
    ['desktop save', `await window.__qmDocumentProbe.invoke('profiles_save', { data: window.__qmBenchDoc });`],
  ];
  await app.runAsync(`const done = arguments[arguments.length - 1];
    ${probe};
    window.__qmDocumentProbe.invoke('profiles_load').then((d) => { window.__qmBenchDoc = d; done(true); });`);
  for (const [label, body] of paths) {
    const times: number[] = [];
    for (let i = 0; i < ROUNDS; i++) times.push(await timing(body));
    if (times.some((t) => t < 0)) throw new Error(`${label} failed`);
    console.log(`${label}: ${median(times).toFixed(0)} ms`);
  }
  await app.run(
    `const lines = [];
     for (let size = 0, i = 0; size < arguments[0]; i++) { const line = 'say hello to everyone in the room ' + i; lines.push(line); size += line.length + 4; }
     window.__qmBenchHistory = { version: 1, byProfile: { 'profile-1': lines } };
     return true;`,
    HISTORY_TARGET,
  );
  // Started in the page and watched from here: on a busy machine one save may outlast a script's time limit.
  const times: number[] = [];
  for (let i = 0; i < HISTORY_ROUNDS; i++) {
    await app.run(`window.__qmHistorySaved = null;
      const started = performance.now();
      window.__qmDocumentProbe.invoke('history_save', { data: window.__qmBenchHistory })
        .then(() => (window.__qmHistorySaved = performance.now() - started), () => (window.__qmHistorySaved = -1));
      return true;`);
    times.push(await app.waitForScript<number>('the history saved', 'return window.__qmHistorySaved', HISTORY_WAIT_MS));
  }
  if (times.some((t) => t < 0)) throw new Error('desktop history save failed');
  console.log(`desktop history save (${HISTORY_TARGET / 1e6} MB): ${median(times).toFixed(0)} ms`);
} finally {
  await app.stop();
  rmSync(home, { recursive: true, force: true });
}
