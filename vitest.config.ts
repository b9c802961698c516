import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { svelteTesting } from '@testing-library/svelte/vite';

const version = readFileSync(new URL('./VERSION', import.meta.url), 'utf8').trim();

// Two projects: the page's core runs in Node without a DOM (and Node packages such as ws must
// resolve as in Node); component tests, and the core's few "*.dom.test.ts" that mount a view of
// the store, get Svelte's browser runtime and opt into happy-dom per file.
export default defineConfig({
  define: { __QM_VERSION__: JSON.stringify(version) },
  plugins: [svelte()],
  test: {
    environment: 'node',
    testTimeout: 20000,
    projects: [
      {
        extends: true,
        test: {
          name: 'core',
          include: ['web/core/**/*.test.ts', 'web/workers/**/*.test.ts', 'tests/fixtures/**/*.test.ts', 'scripts/**/*.test.ts'],
          exclude: ['web/core/**/*.dom.test.ts'],
        },
      },
      {
        extends: true,
        plugins: [svelteTesting()],
        test: {
          name: 'components',
          include: ['web/components/**/*.test.ts', 'web/screens/**/*.test.ts', 'web/*.test.ts', 'web/core/**/*.dom.test.ts'],
        },
      },
    ],
  },
});
