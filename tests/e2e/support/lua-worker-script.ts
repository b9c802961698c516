// Drives a built Lua worker by its message protocol from inside a page (chromium or the desktop
// app's web view), for tests and benchmarks that reach the real page only through scripts.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

/** The Lua worker's script among a page build's assets, as the page addresses it. */
export function luaWorkerPath(pageDir: string): string {
  const name = readdirSync(join(pageDir, 'assets')).find((file) => /^lua\.worker-.*\.js$/.test(file));
  if (!name) throw new Error(`no Lua worker in ${pageDir}`);
  return `/assets/${name}`;
}

/**
 * An async WebDriver script: starts the worker at arguments[0], posts the requests in
 * arguments[1] at once and answers every reply with the milliseconds since the first post.
 */
export const PLAY_WORKER_SCRIPT = `
const done = arguments[arguments.length - 1];
const [url, requests] = arguments;
const worker = new Worker(url, { type: 'module' });
const replies = [];
const at = performance.now();
worker.onmessage = (event) => {
  replies.push({ ...event.data, ms: performance.now() - at });
  if (replies.length === requests.length) {
    worker.terminate();
    done(replies);
  }
};
worker.onerror = (event) => done([{ error: event.message || 'the worker failed' }]);
requests.forEach((req, i) => worker.postMessage({ id: i + 1, req }));
`;
