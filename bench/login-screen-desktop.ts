// Driven by bench/login-screen: each of the sixteen login screens shown in the real app's page
// (under Xvfb) for a few seconds; prints the median and p95 of the screens' frame times (their own
// frame callback: tick and draw), the frame rate and the longest main-thread task while they run.
import { resolve } from 'node:path';
import { build, type Rolldown } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { Desktop } from '../tests/e2e/support/desktop';

// Longer runs per screen lose their answer: WebKitWebDriver then fails to read the script's result.
const SHOWN_MS = 3000;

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
  let seconds = 0;
  for (let i = 0; i < count; i++) {
    // Answered as JSON text: WebDriver's own conversion of the result fails here.
    const answer = await app.runAsync<string>(
      `const done = arguments[arguments.length - 1];
       window.__qmScreenProbe.run(${i}, ${SHOWN_MS}).then((r) => done(JSON.stringify(r)), (e) => done(JSON.stringify({ error: String(e) })));`,
    );
    const result = JSON.parse(answer) as { frames?: number[]; longest: number; seconds: number };
    if (!Array.isArray(result.frames)) throw new Error(`screen ${i}: ${answer}`);
    frames.push(...result.frames);
    seconds += result.seconds;
    longest = Math.max(longest, result.longest);
  }
  const sorted = frames.sort((a, b) => a - b);
  // The rate the page drew the screens at: their frame work plus the web view's own rendering.
  console.log(`login screen frame rate: ${(sorted.length / seconds).toFixed(1)} frames/s`);
  console.log(`login screen frame median: ${quantile(sorted, 0.5).toFixed(2)} ms`);
  console.log(`login screen frame p95: ${quantile(sorted, 0.95).toFixed(2)} ms`);
  console.log(`login screen longest main-thread task: ${longest.toFixed(2)} ms`);
} finally {
  await app.stop();
}
