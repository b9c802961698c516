// Driven by bench/login-screen: each of the sixteen login screens shown in the real app's page
// (under Xvfb) for a few seconds; prints the median and p95 of the screens' frame times and the
// longest main-thread task while they run.
import { resolve } from 'node:path';
import { build, type Rolldown } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { Desktop } from '../tests/e2e/support/desktop';

const SHOWN_MS = 5000;

/** The probe as one classic script, its components' styles injected by their own code. */
async function probeScript(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    plugins: [svelte({ compilerOptions: { css: 'injected' } })],
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry: resolve('bench/support/login-screen-probe.ts'), formats: ['iife'], name: 'qmScreenProbe' },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const chunk = outputs[0].output.find((item) => item.type === 'chunk');
  if (!chunk) throw new Error('no probe script');
  return chunk.code;
}

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

const probe = await probeScript();
const app = await Desktop.start();
try {
  await app.run(`${probe}; return true;`);
  const count = await app.run<number>('return window.__qmScreenProbe.variants;');
  const frames: number[] = [];
  let longest = 0;
  for (let i = 0; i < count; i++) {
    const result = await app.runAsync<{ frames: number[]; longest: number }>(
      `const done = arguments[arguments.length - 1];
       window.__qmScreenProbe.run(${i}, ${SHOWN_MS}).then(done, (e) => done({ error: String(e) }));`,
    );
    if (!Array.isArray(result.frames)) throw new Error(`screen ${i}: ${JSON.stringify(result)}`);
    frames.push(...result.frames);
    longest = Math.max(longest, result.longest);
  }
  const sorted = frames.sort((a, b) => a - b);
  console.log(`login screen frames: ${sorted.length} frames`);
  console.log(`login screen frame median: ${quantile(sorted, 0.5).toFixed(2)} ms`);
  console.log(`login screen frame p95: ${quantile(sorted, 0.95).toFixed(2)} ms`);
  console.log(`login screen longest main-thread task: ${longest.toFixed(2)} ms`);
} finally {
  await app.stop();
}
