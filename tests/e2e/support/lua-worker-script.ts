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
 * arguments[1] one by one, each once the one before has its reply, and answers every reply with
 * the milliseconds since its own request was posted. Timing from each post keeps the main thread's
 * delay in taking a reply out of the next request's time.
 */
export const PLAY_WORKER_SCRIPT = `
const done = arguments[arguments.length - 1];
const [url, requests] = arguments;
const worker = new Worker(url, { type: 'module' });
const replies = [];
let at = 0;
const post = () => {
  at = performance.now();
  worker.postMessage({ id: replies.length + 1, req: requests[replies.length] });
};
worker.onmessage = (event) => {
  replies.push({ ...event.data, ms: performance.now() - at });
  if (replies.length === requests.length) {
    worker.terminate();
    done(replies);
  } else post();
};
worker.onerror = (event) => done([{ error: event.message || 'the worker failed' }]);
post();
`;
