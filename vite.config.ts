import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// The one VERSION file is read by the host build too, so page and host never drift.
const version = readFileSync(fileURLToPath(new URL('./VERSION', import.meta.url)), 'utf8').trim();

export default defineConfig({
  root: 'web',
  publicDir: 'static',
  base: '/',
  define: { __QM_VERSION__: JSON.stringify(version) },
  plugins: [svelte()],
  worker: { format: 'es' },
  build: {
    outDir: process.env.QM_PAGE_OUT ?? '../build/page',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 2048,
  },
});
