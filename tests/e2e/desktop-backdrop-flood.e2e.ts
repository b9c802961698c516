// A zone backdrop drawing behind a flood of text in the real app's page: the web process lives
// through it and the backdrop's frames keep coming. Drawing on a canvas handed to the worker
// crashed WebKitGTK's web process within a minute or two of this.
import { resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { Desktop } from './support/desktop';
import { styledPageScript } from './support/page-script';

const LINES = 200_000;
const PIECE = 1024;

let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

/** Runs in the page: the lines in pieces of text, one piece a task, as reads arrive. */
async function flood([lines, piece]: [number, number]): Promise<number> {
  const view = (window as unknown as { qm: { tab: { view: { write(runs: unknown[]): void } } } }).qm.tab.view;
  const style = { fg: { kind: 'palette', index: 3 }, bg: null, bold: false, dim: false, italic: false, underline: false, inverse: false };
  let next = 0;
  // A message to the window itself: WebKit carries a message port's through another process, which
  // on a busy machine made each piece wait far longer than writing it takes.
  const tick = 'qm-flood-piece';
  await new Promise<void>((done) => {
    const take = (event: MessageEvent) => {
      if (event.data !== tick) return;
      const runs = [];
      for (let size = 0; size < piece && next < lines; next++) {
        const text = `[${next}] The goblin strikes you with a rusty blade and you feel weaker.\n`;
        runs.push({ text, style });
        size += text.length;
      }
      view.write(runs);
      if (next < lines) window.postMessage(tick, '*');
      else {
        window.removeEventListener('message', take);
        done();
      }
    };
    window.addEventListener('message', take);
    window.postMessage(tick, '*');
  });
  return next;
}

/** Runs in the page: the layer's state, and the size of the last frame it showed. */
const LAYER = `const layer = document.querySelector('.qm-backdrop');
  const canvas = layer.querySelector('canvas');
  return { failed: layer.dataset.failed ?? null, changes: layer.dataset.changes ?? null, width: canvas.width, height: canvas.height };`;

describe('a zone backdrop behind streaming text in the desktop app', () => {
  it('keeps the web process and the backdrop going through 200,000 lines', async () => {
    const view = await styledPageScript(resolve('tests/e2e/support/output-view-page.ts'));
    app = await Desktop.start();
    await app.run(`${view}; window.qm.backdrop(); return true;`);
    await app.run(`window.qmFlood = null; (${flood.toString()})(arguments[0]).then((n) => (window.qmFlood = n)); return true;`, [
      LINES,
      PIECE,
    ]);
    expect(await app.waitForScript<number>('the lines written', 'return window.qmFlood', 170_000)).toBe(LINES);
    const layer = await app.run<{ failed: string | null; changes: string | null; width: number; height: number }>(LAYER);
    expect(layer).toMatchObject({ failed: null, changes: '1' });
    // Frames reached the page: its canvas took their size, a stretch of the window's.
    expect(layer.width).toBeGreaterThan(100);
    expect(layer.height).toBeGreaterThan(100);
  }, 200_000);
});
