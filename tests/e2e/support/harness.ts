// Builds a test-only page (under tests/e2e/pages/ unless told) with Vite into a fresh temp folder.
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

export async function buildHarness(name: string, pages = 'tests/e2e/pages'): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), `qm-${name}-`));
  await build({
    configFile: false,
    root: resolve(pages, name),
    base: './',
    logLevel: 'warn',
    plugins: [svelte()],
    worker: { format: 'es' },
    // The page's own build names its version; a harness that reaches that code needs it too.
    define: { __QM_VERSION__: JSON.stringify(readFileSync('VERSION', 'utf8').trim()) },
    build: { outDir, emptyOutDir: true, target: 'es2022', modulePreload: { polyfill: false } },
  });
  return outDir;
}
