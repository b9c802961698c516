// Drives the real desktop app through WebKitWebDriver. The suite runs under
// Xvfb and a private D-Bus session (see scripts/with-session.sh).
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, chmodSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

/** WebDriver's key of an element reference, and the code points of the special keys. */
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
export const KEYS = { tab: '\uE004', escape: '\uE00C', left: '\uE012', up: '\uE013', right: '\uE014', down: '\uE015' };

export const APP = resolve(process.env.QM_APP ?? 'build/test/quillmere');

/** Starts (arguments[0] true) or stops a pixel that changes at every animation frame. */
const PAINT_NUDGE = `
  document.getElementById('qm-paint-nudge')?.remove();
  if (!arguments[0]) return true;
  const pixel = document.createElement('div');
  pixel.id = 'qm-paint-nudge';
  pixel.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0.01;pointer-events:none;z-index:2147483647';
  document.documentElement.append(pixel);
  let dark = false;
  const step = () => {
    if (!pixel.isConnected) return;
    dark = !dark;
    pixel.style.background = dark ? '#000' : '#fff';
    requestAnimationFrame(step);
  };
  step();
  return true;`;

async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
    server.on('error', fail);
  });
}

async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, ms = 15000): Promise<T> {
  const until = Date.now() + ms;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch {
      // not ready yet
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export interface DesktopOptions {
  /** The app's home folder; a fresh one when not given, so documents start empty. */
  home?: string;
  env?: Record<string, string>;
}

export class Desktop {
  readonly home: string;
  readonly configHome: string;
  private readonly exitFile: string;
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly session: string,
    home: string,
    exitFile: string,
  ) {
    this.home = home;
    this.configHome = join(home, '.config');
    this.exitFile = exitFile;
  }

  /** Starts WebKitWebDriver and, through it, the app with a fresh or given home folder. */
  static async start(options: DesktopOptions = {}): Promise<Desktop> {
    const home = options.home ?? mkdtempSync(join(tmpdir(), 'qm-home-'));
    const work = mkdtempSync(join(tmpdir(), 'qm-driver-'));
    const exitFile = join(work, 'exit-code');
    // The app's exit code is recorded by a wrapper, since WebDriver owns the process.
    const wrapper = join(work, 'app.sh');
    writeFileSync(wrapper, `#!/bin/sh\n"${APP}" "$@"\necho $? > "${exitFile}"\n`);
    chmodSync(wrapper, 0o755);
    const port = await freePort();
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), NO_AT_BRIDGE: '1', ...options.env };
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'inherit'] });
    const base = `http://127.0.0.1:${port}`;
    await waitFor('WebKitWebDriver', async () => ((await fetch(`${base}/status`)).ok ? true : undefined));
    const created = await fetch(`${base}/session`, {
      method: 'POST',
      body: JSON.stringify({
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation'] } } },
      }),
    });
    const body = (await created.json()) as { value: { sessionId?: string; message?: string } };
    if (!body.value.sessionId) {
      driver.kill();
      throw new Error(`no WebDriver session: ${body.value.message}`);
    }
    const desktop = new Desktop(driver, base, body.value.sessionId, home, exitFile);
    await desktop.waitForScript('the page', 'return document.readyState === "complete" && !!document.querySelector("#app *")');
    return desktop;
  }

  private async command(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(`${this.base}/session/${this.session}${path}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await response.json()) as { value: unknown };
    if (!response.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  /** Runs a script in the page; `return` gives its value. */
  run<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  /** Runs an async script: its last argument is the callback that gives its value. */
  runAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command('POST', '/execute/async', { script, args }) as Promise<T>;
  }

  /** Calls a host command as the page does and answers {ok} or {error}. */
  invoke(cmd: string, args: Record<string, unknown> = {}): Promise<{ ok?: unknown; error?: string }> {
    return this.runAsync(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.qm.postMessage({ cmd: arguments[0], args: arguments[1] })
         .then((ok) => done({ ok }), (e) => done({ error: typeof e === 'string' ? e : (e && e.message) || String(e) }));`,
      cmd,
      args,
    );
  }

  /** The element a script returns, as a WebDriver element id, to click and type into as a user does. */
  async element(script: string, ...args: unknown[]): Promise<string> {
    const found = (await this.run<Record<string, string> | null>(script, ...args)) ?? {};
    const id = found[ELEMENT_KEY];
    if (!id) throw new Error(`no element from: ${script}`);
    return id;
  }

  async click(element: string): Promise<void> {
    await this.command('POST', `/element/${element}/click`, {});
  }

  async clear(element: string): Promise<void> {
    await this.command('POST', `/element/${element}/clear`, {});
  }

  /** Types into the element, which takes the focus first. */
  async type(element: string, text: string): Promise<void> {
    await this.command('POST', `/element/${element}/value`, { text });
  }

  /** Presses and releases each key in turn where the focus is (see KEYS for special keys). */
  async keys(...keys: string[]): Promise<void> {
    const actions = [...keys.join('')].flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Holds the keys down in order and lets them go in reverse, as a chord such as Ctrl+Tab. */
  async chord(...keys: string[]): Promise<void> {
    const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...keys.reverse().map((value) => ({ type: 'keyUp', value }))];
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Sets the window's outer size, as a user dragging its edge does, and waits until the page has it. */
  async resize(width: number, height: number): Promise<void> {
    await this.command('POST', '/window/rect', { width, height });
    await this.waitForScript('the resize', `return window.outerWidth === ${width} && window.outerHeight === ${height}`);
  }

  waitForScript<T>(what: string, script: string, ms?: number): Promise<T> {
    return waitFor(
      what,
      async () => {
        const value = await this.run<T>(script);
        return value ? value : undefined;
      },
      ms,
    );
  }

  title(): Promise<string> {
    return this.command('GET', '/title') as Promise<string>;
  }

  /**
   * A PNG of the window's page. WebKit's screenshot waits for the view's next paint; painted
   * without compositing, a still page paints only when something on it changes, so a faint pixel
   * in a corner changes at every frame until the screenshot is taken.
   */
  async screenshot(file: string): Promise<void> {
    await this.run(PAINT_NUDGE, true);
    try {
      const b64 = (await this.command('GET', '/screenshot')) as string;
      writeFileSync(file, Buffer.from(b64, 'base64'));
    } finally {
      await this.run(PAINT_NUDGE, false);
    }
  }

  /** The app's own process (not the wrapper's or the web view's): the one started with this home. */
  pid(): number {
    for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
      try {
        if (readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0] !== APP) continue;
        if (readFileSync(`/proc/${name}/environ`, 'utf8').split('\0').includes(`HOME=${this.home}`)) return Number(name);
      } catch {
        // the process ended meanwhile
      }
    }
    throw new Error('the app process was not found');
  }

  /** Resolves with the app's exit code once it has ended. */
  exitCode(ms = 15000): Promise<number> {
    return waitFor(
      'the app to end',
      async () => (existsSync(this.exitFile) ? Number(readFileSync(this.exitFile, 'utf8').trim()) : undefined),
      ms,
    );
  }

  /** Ends the WebDriver session (which closes the app if it still runs) and the driver. */
  async stop(): Promise<void> {
    try {
      await fetch(`${this.base}/session/${this.session}`, { method: 'DELETE' });
    } catch {
      // the driver may already be gone
    }
    this.driver.kill();
  }
}
