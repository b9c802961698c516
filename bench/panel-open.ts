// Driven by bench/panel-open: each round starts the real app afresh, so each open is a first one.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop } from '../tests/e2e/support/desktop';

const ROUNDS = 5;

const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

/** Starts `what` and resolves with the ms until `selector` is in the page and a frame has been drawn with it. */
const UNTIL_SHOWN = `
  const [what, selector, done] = arguments;
  const began = performance.now();
  const shown = () => {
    if (!document.querySelector(selector)) return false;
    requestAnimationFrame(() => done(performance.now() - began));
    return true;
  };
  new MutationObserver((_, observer) => shown() && observer.disconnect()).observe(document.body, { childList: true, subtree: true });
  if (what === 'open') window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, bubbles: true, cancelable: true }));
  else [...document.querySelectorAll('aside button')].find((b) => b.textContent.trim() === 'Add script').click();`;

const opens: number[] = [];
const editors: number[] = [];
for (let round = 0; round < ROUNDS; round++) {
  const home = mkdtempSync(join(tmpdir(), 'qm-bench-home-'));
  const app = await Desktop.start({ home });
  try {
    await app.waitForScript('the header', `return !!document.querySelector('header button')`);
    opens.push(await app.runAsync<number>(UNTIL_SHOWN, 'open', 'aside[aria-label="Aliases, actions, keys and scripts"]'));
    await app.run(`[...document.querySelectorAll('aside button')].find((b) => b.textContent.trim() === 'Scripts').click()`);
    await app.waitForScript(
      'the scripts view',
      `return [...document.querySelectorAll('aside button')].some((b) => b.textContent.trim() === 'Add script')`,
    );
    editors.push(await app.runAsync<number>(UNTIL_SHOWN, 'editor', 'aside .cm-editor'));
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
}
console.log(`panel first open: ${median(opens).toFixed(0)} ms`);
console.log(`first code editor: ${median(editors).toFixed(0)} ms`);
