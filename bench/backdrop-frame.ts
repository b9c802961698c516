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
/** Seconds a look settles before it is measured. */
const SETTLE_SECONDS = 3;
const SECONDS = 3;
const PAGE_SECONDS = 1.5;
/** Seconds between the scene changes of a transition run. */
const CHANGE_SECONDS = 1.5;
/** Seconds each scene of the game is drawn in the sweep, coming in by a walk. */
const SWEEP_SECONDS = 0.6;
const SWEEP_BATCH = 12;
/** The densest scene of the game, drawn by text calls and in the glyph layer in turn. */
const DENSE = 'forestMoss';
const COMPARE_ROUNDS = 2;
/** Quicker runs while working on the scenes: `QM_BENCH_SCENES=a,b` sweeps only those scenes, each
 * coming in from the one named before it, and stops there; `QM_BENCH_SLOWEST=10` also prints the
 * slowest scenes of the sweep with their medians. */
const SWEEP_ONLY = process.env.QM_BENCH_SCENES?.split(',').filter((key) => key !== '');
const SHOW_SLOWEST = Number.parseInt(process.env.QM_BENCH_SLOWEST ?? '0', 10) || 0;

const quantile = (list: readonly number[], q: number): number => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted.length === 0 ? Number.NaN : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const pause = (seconds: number) => new Promise((done) => setTimeout(done, seconds * 1000));

export async function main(): Promise<void> {
  const probe = await pageScript(resolve('bench/support/backdrop-probe.ts'));
  const worker = await pageScript(resolve('bench/support/backdrop-bench-worker.ts'));
  /** The web process crashed now and then under these runs (heap corruption inside WebKitGTK). */
  const RETRIES = 3;
  let crashes = 0;
  const open = async () => {
    const started = await Desktop.start();
    await started.run(`${probe}; window.__qmBackdropWorker = arguments[0]; return true;`, worker);
    return started;
  };
  /** A crashed web process leaves the app itself running: it is ended by hand. */
  const close = async (gone: Desktop) => {
    try {
      process.kill(gone.pid());
    } catch {
      // it has ended already
    }
    await gone.stop();
  };
  let app = await open();
  /** Runs `work`, in a fresh app after a crash. */
  const retrying = async <T>(work: () => Promise<T>): Promise<T> => {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await work();
      } catch (error) {
        if (attempt > RETRIES) throw error;
        crashes += 1;
        await close(app);
        app = await open();
      }
    }
  };
  // Each call is short and the waits are the bench's own: WebKitWebDriver fails to read the answer
  // of an async script that runs for seconds. Answers come back as JSON text for the same reason.
  const call = async <T>(name: string, ...args: unknown[]): Promise<T> => {
    const answer = await app.runAsync<string>(
      `const done = arguments[arguments.length - 1];
       Promise.resolve(window.__qmBackdropBench[${JSON.stringify(name)}](...arguments[0], window.__qmBackdropWorker))
         .then((r) => done(JSON.stringify({ ok: r === undefined ? null : r })), (e) => done(JSON.stringify({ error: String(e) })));`,
      args,
    );
    const parsed = JSON.parse(answer) as { ok?: T; error?: string };
    if (parsed.error !== undefined) throw new Error(`${name}: ${parsed.error}`);
    return parsed.ok as T;
  };
  const measure = (options: RunOptions): Promise<RunResult> =>
    retrying(async () => {
      await call('begin', options);
      await pause(SETTLE_SECONDS);
      await call('mark');
      if (options.look === 'transition') {
        const steps = Math.max(1, Math.round(options.seconds / CHANGE_SECONDS));
        for (let step = 0; step < steps; step += 1) {
          await call('change', step);
          await pause(CHANGE_SECONDS);
        }
      } else await pause(options.seconds);
      return JSON.parse(await call<string>('finish')) as RunResult;
    });
  /** Each scene's median draw in the first `SWEEP_SECONDS` of its walk in, after the one before. */
  const sweep = (keys: readonly string[]): Promise<Record<string, number>> =>
    retrying(async () => {
      const medians: Record<string, number> = {};
      await call('sweepBegin', { width: 1920, height: 1080 });
      await pause(1);
      for (const [k, key] of [...keys, null].entries()) {
        const draws = await call<number[]>('sweepNext', key);
        if (k > 0) medians[keys[k - 1]] = quantile(draws, 0.5);
        if (key) await pause(SWEEP_SECONDS);
      }
      return medians;
    });
  try {
    // Every scene of the game at the larger size, a batch at a time; or only the named ones, each in its turn.
    const medians: Record<string, number> = {};
    const keys = SWEEP_ONLY ?? Object.keys(BASE_CTORS);
    for (let start = 0; start < keys.length; start += SWEEP_BATCH)
      Object.assign(medians, await sweep(keys.slice(start, start + SWEEP_BATCH)));
    const measured = Object.entries(medians).filter(([, median]) => Number.isFinite(median));
    const [slowestKey, slowestMedian] = measured.sort((a, b) => b[1] - a[1])[0];
    for (const [key, median] of measured.slice(0, SHOW_SLOWEST))
      console.log(`worker draw median, ${key} in a walk, 1920x1080: ${median.toFixed(2)} ms`);
    console.log(`scenes measured in a walk: ${measured.length} scenes`);
    console.log(`worker draw median, slowest scene in a walk (${slowestKey}), 1920x1080: ${slowestMedian.toFixed(2)} ms`);
    console.log(
      `worker draw median, median scene in a walk, 1920x1080: ${quantile(
        measured.map(([, m]) => m),
        0.5,
      ).toFixed(2)} ms`,
    );
    if (SWEEP_ONLY) return;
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
    // The same dense scene by a text call a glyph and in the glyph layer, taken in turn so both meet the same load.
    for (const look of ['clear', 'transition'] as const) {
      const times: Record<'text' | 'layer', number[]> = { text: [], layer: [] };
      for (let round = 0; round < COMPARE_ROUNDS; round += 1) {
        for (const textCalls of [true, false]) {
          const result = await measure({ mode: 'worker', width: 1920, height: 1080, scene: DENSE, look, seconds: SECONDS, textCalls });
          times[textCalls ? 'text' : 'layer'].push(...result.draws);
        }
      }
      const label = `${DENSE} ${look === 'clear' ? 'steady' : 'in transitions'}, 1920x1080`;
      console.log(`worker draw median, ${label}, a text call a glyph: ${quantile(times.text, 0.5).toFixed(2)} ms`);
      console.log(`worker draw median, ${label}, in the glyph layer: ${quantile(times.layer, 0.5).toFixed(2)} ms`);
      console.log(`worker draw p90, ${label}, in the glyph layer: ${quantile(times.layer, 0.9).toFixed(2)} ms`);
    }
    console.log(`web process crashes met and run again: ${crashes} crashes`);
  } finally {
    await close(app);
  }
}
