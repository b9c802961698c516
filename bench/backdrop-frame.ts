// Driven by bench/backdrop-frame: the zone backdrop's draw time per frame in the real app's page
// (WebKitGTK under Xvfb), in its worker and, for the same looks, on the page thread, for the night
// sky and each test scene, clear, in a storm, in a dream and through the scene changes, at the
// window's default size and at 1920 x 1080; then every scene of the game in turn, in a walk.
import { resolve } from 'node:path';
import { Desktop } from '../tests/e2e/support/desktop';
import { pageScript } from '../tests/e2e/support/page-script';
import { FAST_FRAME_MS, STEADY_FRAME_MS } from '../web/screens/backdrop/cadence';
import type { Look, RunOptions, RunResult } from './support/backdrop-probe';
import { TEST_CTORS } from '../web/screens/backdrop/test-scenes';
import { BASE_CTORS } from '../web/screens/backdrop/art';

const SIZES = [
  [1100, 760],
  [1920, 1080],
] as const;
const LOOKS: readonly Look[] = ['clear', 'storm', 'dream', 'transition'];
const SCENES = ['night', ...Object.keys(TEST_CTORS)];
const SECONDS = 3;
const PAGE_SECONDS = 1.5;
/** Seconds each scene of the game is drawn in the sweep. */
const SWEEP_SECONDS = 0.6;
const SWEEP_BATCH = 30;

const quantile = (list: readonly number[], q: number): number => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted.length === 0 ? Number.NaN : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

export async function main(): Promise<void> {
  const probe = await pageScript(resolve('bench/support/backdrop-probe.ts'));
  const worker = await pageScript(resolve('bench/support/backdrop-bench-worker.ts'));
  const app = await Desktop.start();
  try {
    await app.run(`${probe}; window.__qmBackdropWorker = arguments[0]; return true;`, worker);
    const measure = (options: RunOptions) =>
      app.runAsync<RunResult>(
        `const done = arguments[arguments.length - 1];
         window.__qmBackdropBench.run(arguments[0], window.__qmBackdropWorker).then(done, (e) => done({ error: String(e) }));`,
        options,
      );
    // Every scene of the game at the larger size, each coming in by a walk from the one before.
    // In runs short enough for one page script each.
    const medians: Record<string, number> = {};
    const keys = Object.keys(BASE_CTORS);
    for (let start = 0; start < keys.length; start += SWEEP_BATCH) {
      Object.assign(
        medians,
        await app.runAsync<Record<string, number>>(
          `const done = arguments[arguments.length - 1];
           window.__qmBackdropBench.sweep(arguments[0], window.__qmBackdropWorker).then(done, (e) => done({ error: String(e) }));`,
          { width: 1920, height: 1080, seconds: SWEEP_SECONDS, keys: keys.slice(start, start + SWEEP_BATCH) },
        ),
      );
    }
    const [slowestKey, slowestMedian] = Object.entries(medians).sort((a, b) => b[1] - a[1])[0];
    console.log(`scenes measured in a walk: ${Object.keys(medians).length} scenes`);
    console.log(`worker draw median, slowest scene in a walk (${slowestKey}), 1920x1080: ${slowestMedian.toFixed(2)} ms`);
    console.log(`worker draw median, median scene in a walk, 1920x1080: ${quantile(Object.values(medians), 0.5).toFixed(2)} ms`);
    for (const [width, height] of SIZES) {
      const size = `${width}x${height}`;
      for (const look of LOOKS) {
        let slowest = { scene: '', median: -1, p90: 0 };
        let night = { median: 0, p90: 0 };
        let longest = 0;
        let pageWork = 0;
        let drawn = 0;
        for (const scene of SCENES) {
          const result = await measure({ mode: 'worker', width, height, scene, look, seconds: SECONDS });
          const median = quantile(result.draws, 0.5);
          const p90 = quantile(result.draws, 0.9);
          if (scene === 'night') night = { median, p90 };
          if (median > slowest.median) slowest = { scene, median, p90 };
          longest = Math.max(longest, result.longestTask);
          pageWork = Math.max(pageWork, result.pageWork);
          drawn = Math.max(drawn, result.draws.length);
        }
        const page = await measure({ mode: 'page', width, height, scene: slowest.scene, look, seconds: PAGE_SECONDS });
        const cadence = look === 'clear' ? STEADY_FRAME_MS + 2 : FAST_FRAME_MS + 2;
        const label = `${look} ${size}`;
        console.log(`worker draw median, night sky, ${label}: ${night.median.toFixed(2)} ms`);
        console.log(`worker draw p90, night sky, ${label}: ${night.p90.toFixed(2)} ms`);
        console.log(`worker draw median, slowest scene (${slowest.scene}), ${label}: ${slowest.median.toFixed(2)} ms`);
        console.log(`worker draw p90, slowest scene (${slowest.scene}), ${label}: ${slowest.p90.toFixed(2)} ms`);
        console.log(`frames drawn against the cadence, ${label}: ${((drawn * cadence) / (SECONDS * 1000)).toFixed(2)} ratio`);
        console.log(`page work per frame with the worker, ${label}: ${pageWork.toFixed(3)} ms`);
        console.log(`longest page task with the worker, ${label}: ${longest.toFixed(1)} ms`);
        console.log(
          `page-thread fallback over worker draw, ${slowest.scene}, ${label}: ${(quantile(page.draws, 0.5) / slowest.median).toFixed(2)} ratio`,
        );
        console.log(`longest page task with the fallback, ${label}: ${page.longestTask.toFixed(1)} ms`);
      }
    }
  } finally {
    await app.stop();
  }
}
