// Coloured game lines (three spans each) written into a page's output view as a connection's
// reads would arrive, for the benchmarks that stream text; self-contained, as it runs in the page
// from its source.
import type { Desktop } from '../../tests/e2e/support/desktop';

export interface Half {
  ms: number;
  longestFrame: number;
}

/** Runs in the page: writes lines from..to into `window.qm.tab.view`, one burst per task, and times it to the last drawn frame. */
export async function writeLines([from, to, burstChars]: [number, number, number]): Promise<Half> {
  const qm = (window as unknown as { qm: { tab: { view: { write(runs: unknown[]): void } } } }).qm;
  const view = qm.tab.view;
  const style = (fg: { kind: string; index: number } | null, bold = false) => ({
    fg,
    bg: null,
    bold,
    dim: false,
    italic: false,
    underline: false,
    inverse: false,
  });
  const palette = (index: number) => ({ kind: 'palette', index });
  const styles = [style(palette(3)), style(palette(1), true), style(palette(208)), style(palette(6)), style(null)];
  // Each burst is made as it is written, as a parser would hand it over, so nothing piles up.
  let next = from;
  const burst = (): unknown[] => {
    const runs: unknown[] = [];
    for (let size = 0; size < burstChars && next < to; next++) {
      const n = next;
      const line = [
        { text: `[${String(n).padStart(6, '0')}] `, style: styles[n % 2] },
        { text: `The goblin strikes you with a rusty blade for ${n % 97} damage`, style: styles[2 + (n % 2)] },
        { text: ' and you feel weaker.\n', style: styles[4] },
      ];
      runs.push(...line);
      for (const run of line) size += run.text.length;
    }
    return runs;
  };

  const frame = () => new Promise<number>((done) => requestAnimationFrame(done));
  // A message to the window itself is a fresh task; WebKit carries a message port's through another process.
  const tick = 'qm-bench-burst';
  let longestFrame = 0;
  let running = true;
  const watchFrames = async () => {
    let last = await frame();
    while (running) {
      const now = await frame();
      longestFrame = Math.max(longestFrame, now - last);
      last = now;
    }
  };
  await frame();
  const start = performance.now();
  const frames = watchFrames();
  await new Promise<void>((done) => {
    const onMessage = (event: MessageEvent) => {
      if (event.source !== window || event.data !== tick) return;
      view.write(burst());
      if (next < to) window.postMessage(tick, '*');
      else {
        window.removeEventListener('message', onMessage);
        done();
      }
    };
    window.addEventListener('message', onMessage);
    window.postMessage(tick, '*');
  });
  await frame();
  await frame();
  const ms = performance.now() - start;
  running = false;
  await frames;
  return { ms, longestFrame };
}

/** The same in the desktop app: started, then polled, as a long write outlasts WebDriver's wait for one script. */
export async function writeLinesInApp(app: Desktop, from: number, to: number, burstChars: number, timeoutMs: number): Promise<Half> {
  await app.run(`window.qmHalf = null; (${writeLines.toString()})(arguments[0]).then((half) => (window.qmHalf = half)); return true;`, [
    from,
    to,
    burstChars,
  ]);
  return app.waitForScript<Half>('the lines written', 'return window.qmHalf', timeoutMs);
}
