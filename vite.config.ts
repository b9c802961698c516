import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { licenceList } from './scripts/licences/vite-plugin.js';

// The one VERSION file is read by the host build too, so page and host never drift.
const version = readFileSync(fileURLToPath(new URL('./VERSION', import.meta.url)), 'utf8').trim();
// The desktop app's build also lists what the host compiles in and links; the package build also
// writes the package's copyright file from that list.
const copyright = process.env.QM_DEBIAN_COPYRIGHT;
const licences = licenceList({
  host: process.env.QM_LICENCES_HOST === '1',
  copyright: copyright
    ? { path: copyright, contact: process.env.QM_PACKAGE_CONTACT ?? '', program: process.env.QM_PACKAGE_PROGRAM ?? '' }
    : undefined,
});

export default defineConfig({
  root: 'web',
  publicDir: 'static',
  base: '/',
  define: { __QM_VERSION__: JSON.stringify(version) },
  plugins: [svelte(), licences.page],
  worker: { format: 'es', plugins: () => [licences.worker] },
  build: {
    outDir: process.env.QM_PAGE_OUT ?? '../build/page',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 2048,
  },
});
