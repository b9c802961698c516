// Serves a built page on loopback and drives Debian's chromium with playwright-core.
import { createServer, type Server } from 'node:http';
import { mkdtempSync, readFileSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium, type BrowserContext, type LaunchOptions, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

export const WEB_PAGE_DIR = resolve(process.env.QM_WEB_PAGE ?? 'build/web-page');

const TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
};

/** A static server for the web client's build, on 127.0.0.1 and a free port. */
export async function servePage(dir = WEB_PAGE_DIR): Promise<{ url: string; close(): Promise<void> }> {
  const root = resolve(dir);
  const server: Server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = normalize(join(root, path));
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, 'index.html');
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as { port: number };
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(() => done())) };
}

export type ServedPage = Awaited<ReturnType<typeof servePage>>;

type BrowserOptions = Parameters<typeof chromium.launchPersistentContext>[1];

/** The served page and the browser of one test file. */
export interface BrowserSession {
  readonly browser: BrowserContext;
  readonly site: ServedPage;
}

/**
 * Serves a page (the built web client unless `pageDir` answers another folder) and starts a
 * browser before the file's tests; closes both after them.
 */
export function browserSession(pageDir: () => Promise<string> | string = () => WEB_PAGE_DIR, options: BrowserOptions = {}): BrowserSession {
  let browser: BrowserContext | undefined;
  let site: ServedPage | undefined;
  beforeAll(async () => {
    site = await servePage(await pageDir());
    browser = await launchBrowser(options);
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });
  return {
    get browser() {
      return browser!;
    },
    get site() {
      return site!;
    },
  };
}

/** A fresh headless chromium profile. */
export async function launchBrowser(options: Parameters<typeof chromium.launchPersistentContext>[1] = {}): Promise<BrowserContext> {
  const launch: LaunchOptions = {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  };
  return chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'qm-chromium-')), { ...launch, ...options });
}

/**
 * Gives the page a fresh local storage holding this profiles text (none when null) for its first
 * load only, before its scripts run; a reload then finds what the page itself saved.
 */
export async function seedProfiles(page: Page, text: string | null): Promise<void> {
  await page.addInitScript((stored) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.clear();
    if (stored !== null) localStorage.setItem('quillmere.profiles', stored);
  }, text);
}
