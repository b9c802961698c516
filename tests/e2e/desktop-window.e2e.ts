import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop } from './support/desktop';

const TITLE = 'Quillmere Mud Client';
let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

const windowStateFile = (home: string) => join(home, '.config', 'org.quillmere.Quillmere', '.window-state.json');
const askToClose = () => execFileSync('python3', ['tests/e2e/support/close-window.py', TITLE]);
const destroy = (desktop: Desktop) =>
  desktop.run(`window.webkit.messageHandlers.qm.postMessage({ cmd: 'shell:window.destroy', args: {} }); return true;`).catch(() => {});

describe('the window and its page', () => {
  it('opens at its defined size, then restores a changed size on the next start', async () => {
    app = await Desktop.start();
    const home = app.home;
    expect(await app.run('return [window.outerWidth, window.outerHeight]')).toEqual([1100, 760]);
    await fetch(`${(app as unknown as { base: string }).base}/session/${app.session}/window/rect`, {
      method: 'POST',
      body: JSON.stringify({ width: 900, height: 640 }),
    });
    await app.waitForScript('the resize', 'return window.outerWidth === 900 && window.outerHeight === 640');
    await destroy(app);
    expect(await app.exitCode()).toBe(0);
    expect(JSON.parse(readFileSync(windowStateFile(home), 'utf8'))).toMatchObject({ width: 900, height: 640 });
    await app.stop();

    app = await Desktop.start({ home });
    expect(await app.run('return [window.outerWidth, window.outerHeight]')).toEqual([900, 640]);
  });

  it('lets the page cancel a close request, and ends with code 0 when it destroys the window', async () => {
    app = await Desktop.start();
    await app.run('window.__qmHost.closeRequested = () => { window.__asked = (window.__asked || 0) + 1; return true; }; return true;');
    askToClose();
    await app.waitForScript('the close request to reach the page', 'return window.__asked === 1');
    expect(existsSync(windowStateFile(app.home))).toBe(false);
    await destroy(app);
    expect(await app.exitCode()).toBe(0);
    expect(existsSync(windowStateFile(app.home))).toBe(true);
  });

  it('closes at once when the page does not take the close request', async () => {
    app = await Desktop.start();
    // As a page does before its store has hooked the close request; the real page may have hooked
    // it by now, and would ask first while the built-in game's tab is still connecting.
    await app.run('window.__qmHost.closeRequested = () => false; return true;');
    askToClose();
    expect(await app.exitCode()).toBe(0);
  });

  it('runs its own scripts, workers and WebAssembly but blocks a foreign inline script', async () => {
    app = await Desktop.start();
    const result = await app.runAsync<Record<string, unknown>>(`
      const done = arguments[arguments.length - 1];
      const out = {};
      document.addEventListener('securitypolicyviolation', (e) => { out.violation = e.violatedDirective; });
      const inline = document.createElement('script');
      inline.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(inline);
      const image = new Image();
      image.onload = () => { out.dataImage = true; };
      image.onerror = () => { out.dataImage = false; };
      image.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
      const worker = new Worker('/__probe/probe-worker.js', { type: 'module' });
      worker.onmessage = (e) => {
        out.worker = e.data;
        setTimeout(() => { out.inlineRan = window.__inlineRan === true; done(out); }, 200);
      };
      worker.onerror = (e) => { out.worker = 'error: ' + e.message; done(out); };
      worker.postMessage(20);
    `);
    expect(result).toMatchObject({ inlineRan: false, dataImage: true, worker: { twice: 40, sum: 21 } });
    expect(String(result.violation)).toMatch(/script-src/);
  });

  it('keeps the window on its own pages and refuses to open file addresses', async () => {
    app = await Desktop.start();
    await app.run(`location.href = 'https://example.org/'; return true;`).catch(() => {});
    await new Promise((r) => setTimeout(r, 500));
    expect(await app.run('return location.origin')).toBe('quillmere://app');
    expect(await app.invoke('shell:opener.open_url', { url: 'file:///etc/passwd' })).toEqual({
      error: 'command shell:opener.open_url not allowed',
    });
    const before = await app.run<number>('return window.innerWidth');
    expect(await app.invoke('shell:webview.set_zoom', { level: 1.25 })).toEqual({ ok: null });
    await app.waitForScript('the zoom', `return Math.abs(window.innerWidth - ${before} / 1.25) < 2`);
  });
});
